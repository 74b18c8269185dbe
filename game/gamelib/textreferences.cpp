// gamelib/textreferences.cpp
// Reading texts with their {page,id} references resolved, the small readers of reference
// syntax that scripts and the UI share, and the expansion of spoken lines by references.
#include <chrono>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "gamelib/textdb.h"
#include "gamelib/textvoice.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/math/random.h"
#include "zynlib/text/numbertext.h"

namespace {

// The calling thread's generator for random text choices, so readers on several threads
// never share a state. Not the game's own generator: showing a text must not move the
// sequence a seeded game reproduces. Threads started in the same tick differ by identity.
ZynLib::Random& ThreadRandom() {
    thread_local ZynLib::Random state(
        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ULL ^
        uint64_t(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    return state;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal number that must fill the field (blanks around it allowed) and fit `T`. Ids
// come from data: a number beyond 32 bits must not wrap onto another, valid, id.
template <class T>
bool ReadId(std::string_view field, T& value) {
    int64_t number = 0;
    if (!ZynLib::ReadNumber(TrimBlanks(field), number) || number < int64_t(std::numeric_limits<T>::min()) ||
        number > int64_t(std::numeric_limits<T>::max()))
        return false;
    value = T(number);
    return true;
}

int32_t ReadTextId(std::string_view field) {
    int32_t id = -1;
    return ReadId(field, id) ? id : -1;
}

// What the log shows of a text: enough to find it, never the whole of a huge one.
constexpr int kQuotedTextLimit = 256;
int QuotedLength(std::string_view text) { return int(std::min<size_t>(text.size(), kQuotedTextLimit)); }

}  // namespace

// The output of one top-level resolution with its budget. Every level appends to the one
// output, so the bounds hold for the whole result and no level builds a string of its own.
struct TextDB::Resolution {
    std::string out;
    uint32_t substitutions = 0;
    bool cut = false;
    std::string_view topText;
    const char* topSourceName = nullptr;
    uint64_t topSourceValue = 0;

    // Appends up to the size bound; the piece that crosses it is cut at a character start.
    // False once the result is cut.
    bool Append(const TextDB& db, std::string_view piece) {
        if (cut)
            return false;
        if (out.size() + piece.size() <= kMaxResolvedBytes) {
            out.append(piece);
            return true;
        }
        size_t take = kMaxResolvedBytes - out.size();
        while (take > 0 && (uint8_t(piece[take]) & 0xC0) == 0x80)
            --take;
        out.append(piece.substr(0, take));
        Cut(db);
        return false;
    }

    void Cut(const TextDB& db) {
        cut = true;
        if (db.cutOnce_.exchange(false))
            Debug::Error("TextDB::ResolveReferences(): Resolved text cut at %zu bytes after %u substitutions: '%.*s'%s",
                         out.size(), substitutions, QuotedLength(topText), topText.data(),
                         MakeSourceSuffix(topSourceName, topSourceValue, 0, nullptr).c_str());
    }
};

std::string TextDB::ResolveReferences(std::string_view text, const char* sourceName, uint64_t sourceValue, bool quiet,
                                      uint32_t variantIndex, uint32_t depth) const {
    Resolution resolution;
    resolution.topText = text;
    resolution.topSourceName = sourceName;
    resolution.topSourceValue = sourceValue;
    ResolveInto(resolution, text, sourceName, sourceValue, quiet, variantIndex, depth);
    return std::move(resolution.out);
}

void TextDB::ResolveInto(Resolution& resolution, std::string_view text, const char* sourceName, uint64_t sourceValue,
                         bool quiet, uint32_t variantIndex, uint32_t depth) const {
    size_t position = 0;
    for (;;) {
        const size_t open = text.find('{', position);
        if (open == std::string_view::npos)
            break;
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos)
            break;
        if (!resolution.Append(*this, text.substr(position, open - position)))
            return;
        const std::string_view pair = text.substr(open, close + 1 - open);
        const std::string_view inner = text.substr(open + 1, close - open - 1);
        position = close + 1;

        const size_t comma = inner.find(',');
        uint32_t pageId = 0;
        if (comma == std::string_view::npos || inner.empty() || !IsDigit(inner[0]) ||
            !ReadId(inner.substr(0, comma), pageId) || pageId == 0) {
            if (!resolution.Append(*this, pair))
                return;
            continue;
        }
        std::string_view fallback;
        bool hasFallback = false;
        int32_t textId = -1;
        const size_t hash = inner.size() - comma >= 5 && inner.back() == '\'' ? inner.find(",#'", comma + 1)
                                                                              : std::string_view::npos;
        if (hash != std::string_view::npos && inner.size() - 1 >= hash + 3) {
            hasFallback = true;
            fallback = inner.substr(hash + 3, inner.size() - 1 - (hash + 3));
            textId = ParseTextIDChoice(inner.substr(comma + 1), ',');
        } else {
            textId = ParseTextIDChoice(inner.substr(comma + 1), '}');
        }
        if (textId < 0) {
            if (!resolution.Append(*this, pair))
                return;
            continue;
        }
        if (depth >= kMaxDepth) {
            if (recursionOnce_.exchange(false)) {
                const std::string message =
                    fmt::format("Aborting recursive text lookup for '{}'{}", text.substr(0, kQuotedTextLimit),
                                MakeSourceSuffix(sourceName, sourceValue, 0, nullptr));
                Debug::ReportAssertion(message.c_str(), "gamelib/textdb", __LINE__);
            }
            if (!resolution.Append(*this, pair))
                return;
            continue;
        }
        if (resolution.substitutions >= kMaxSubstitutions) {
            resolution.Cut(*this);
            return;
        }
        ++resolution.substitutions;
        ReadResolvedInto(resolution, pageId, uint32_t(textId), sourceName, sourceValue, quiet, variantIndex,
                         fallback.size(), hasFallback ? fallback.data() : nullptr, depth + 1);
        if (resolution.cut)
            return;
    }
    resolution.Append(*this, text.substr(position));
}

bool TextDB::ReadResolvedInto(Resolution& resolution, uint32_t pageId, uint32_t textId, const char* sourceName,
                              uint64_t sourceValue, bool quiet, uint32_t variantIndex, size_t fallbackLength,
                              const char* fallbackText, uint32_t depth) const {
    const bool useFallback = fallbackText && useFallbackText;
    const bool lookupQuiet = useFallback ? !warnOnFallbackText : quiet;
    if (const TextVariant* variant = GetText(pageId, textId, sourceName, sourceValue, lookupQuiet, variantIndex,
                                             fallbackLength, fallbackText)) {
        // Missing texts inside are always reported, naming the text that holds them.
        ResolveInto(resolution, variant->text, nullptr, (uint64_t(textId) << 32) | pageId, false, variantIndex, depth);
        return true;
    }
    if (useFallback) {
        const std::string_view text(fallbackText, fallbackLength);
        if (highlightFallbackText)
            resolution.Append(*this, "\033M") && resolution.Append(*this, text) && resolution.Append(*this, "\033X");
        else
            resolution.Append(*this, text);
        return false;
    }
    resolution.Append(*this, fmt::format("=ReadText{}-{}=", pageId, textId));
    return false;
}

std::string TextDB::ReadResolvedText(uint32_t pageId, uint32_t textId, const char* sourceName, uint64_t sourceValue,
                                     bool quiet, uint32_t variantIndex, size_t fallbackLength,
                                     const char* fallbackText, uint32_t depth) const {
    const std::string reference = fmt::format("{{{},{}}}", pageId, textId);
    Resolution resolution;
    resolution.topText = reference;
    resolution.topSourceName = sourceName;
    resolution.topSourceValue = sourceValue;
    ReadResolvedInto(resolution, pageId, textId, sourceName, sourceValue, quiet, variantIndex, fallbackLength,
                     fallbackText, depth);
    return std::move(resolution.out);
}

bool TextDB::ReadResolvedTextInto(std::string& out, uint32_t pageId, uint32_t textId, uint32_t variantIndex,
                                  size_t fallbackLength, const char* fallbackText) const {
    const bool useFallback = fallbackText && useFallbackText;
    Resolution resolution;
    const bool found = ReadResolvedInto(resolution, pageId, textId, nullptr, 0, !useFallback || !warnOnFallbackText,
                                        variantIndex, fallbackLength, fallbackText, 0);
    out = std::move(resolution.out);
    if (found)
        return true;
    return useFallback && !warnOnFallbackText;
}

int32_t ParseTextIDChoice(std::string_view characters, char stop) {
    const size_t end = characters.find(stop);
    const std::string_view field = characters.substr(0, end);
    size_t choices = 0;
    size_t last = 0;
    for (size_t i = 0; i < field.size(); ++i)
        if (field[i] == '|') {
            ++choices;
            last = i;
        }
    if (choices == 0)
        return ReadTextId(field);
    const size_t chosen = ThreadRandom().NextBelow(choices + 1);
    if (chosen == choices)
        return ReadTextId(field.substr(last + 1));
    size_t start = 0;
    for (size_t skipped = 0; skipped < chosen; ++skipped)
        start = field.find('|', start) + 1;
    return ReadTextId(field.substr(start, field.find('|', start) - start));
}

bool ParseTextReference(std::string_view text, uint32_t& pageId, uint32_t& textId) {
    pageId = 0;
    textId = 0;
    size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at + 1 >= text.size() || text[at] != '{' || !IsDigit(text[at + 1]))
        return false;
    const size_t close = text.find('}', at);
    const size_t comma = text.find(',', at);
    if (close == std::string_view::npos || comma == std::string_view::npos || comma + 1 >= close ||
        !IsDigit(text[close - 1]))
        return false;
    for (size_t i = close + 1; i < text.size(); ++i)
        if (text[i] != ' ')
            return false;
    uint32_t page = 0;
    if (!ReadId(text.substr(at + 1, comma - at - 1), page) || page == 0)
        return false;
    const int32_t id = ParseTextIDChoice(text.substr(comma + 1, close - comma - 1), '}');
    if (id < 0)
        return false;
    pageId = page;
    textId = uint32_t(id);
    return true;
}

std::string ReadHashField(std::string_view text, size_t end, size_t& position) {
    std::string field;
    end = std::min(end, text.size());
    while (position < end) {
        const char c = text[position];
        if (c == '#') {
            ++position;
            return field;
        }
        if (c == '\\' && position + 1 < end) {
            const char next = text[position + 1];
            position += 2;
            if (next == '#')
                return field;
            field += next == 'h' ? '#' : next;
            continue;
        }
        if (c != '\\')
            field += c;
        ++position;
    }
    return field;
}

namespace {

constexpr uint32_t kMaxVoiceRounds = 16;

bool HasReferencePair(std::string_view text) {
    const size_t open = text.find('{');
    return open != std::string_view::npos && text.find('}', open + 1) != std::string_view::npos;
}

bool IsBlankOrNothing(std::string_view text) {
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            return false;
    return true;
}

// The references of one voice line's text, in order, and what else expansion needs to know.
struct VoiceReferences {
    struct Target {
        uint32_t pageId, textId;
    };
    std::vector<Target> targets;
    size_t arguments = 0;          // the largest n of the {n} references used
    size_t afterLastPair = 0;      // where the text goes on after the last "}"
};

VoiceReferences ReadVoiceReferences(const TextDB& db, const std::vector<VoiceItem>& items, size_t at,
                                    std::string_view text) {
    const VoiceItem& item = items[at];
    VoiceReferences found;
    for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos)
            break;
        const std::string_view inner = text.substr(open + 1, close - open - 1);
        found.afterLastPair = close + 1;
        const size_t comma = inner.find(',');
        bool valid = false;
        VoiceReferences::Target target{};
        if (comma != std::string_view::npos) {
            uint32_t pageId = item.pageId;
            const bool ownPage = comma == 0;
            if (ownPage || (IsDigit(inner[0]) && ReadId(inner.substr(0, comma), pageId) && pageId > 0)) {
                const int32_t textId = ParseTextIDChoice(inner.substr(comma + 1), '}');
                valid = textId >= 0;
                target = {pageId, uint32_t(textId)};
            }
        } else {
            int32_t n = 0;
            if (ReadId(inner, n) && n > 0 && at + size_t(n) < items.size()) {
                valid = true;
                target = {items[at + n].pageId, items[at + n].textId};
                found.arguments = std::max(found.arguments, size_t(n));
            }
        }
        if (valid) {
            found.targets.push_back(target);
        } else if (db.ClaimVoiceInvalidReferenceMessage()) {
            Debug::Error("ConvertFormatVoiceVector() Invalid reference in TextDB text %d-%d: '%.*s'", int32_t(item.pageId),
                         int32_t(item.textId), QuotedLength(text), text.data());
        }
        open = close;
    }
    return found;
}

}  // namespace

void ConvertFormatVoiceVector(const TextDB& db, std::vector<VoiceItem>& items, uint32_t variantIndex,
                              const VoiceTimingDistribution& distribute) {
    // The range of lines that the latest expansion produced, and the data moved off the line
    // that started it; the data goes to the range once its last line has settled.
    size_t rangeStart = 0, rangeEnd = 0;
    VoiceAttachedData aside;
    uint32_t rounds = 0;
    for (size_t j = 0; j < items.size();) {
        VoiceItem& item = items[j];
        const TextVariant* text = nullptr;
        if (item.textOffset == 0) {
            text = db.GetText(item.pageId, item.textId, nullptr, 0, true, variantIndex);
            if (!text && item.pageId != VoiceItem::kPausePage && db.ClaimVoiceMissingEntryMessage())
                Debug::Error("ConvertFormatVoiceVector() Referenced TextDB entry %d-%d does not exist!",
                             int32_t(item.pageId), int32_t(item.textId));
        }
        VoiceReferences references;
        if (text && HasReferencePair(text->text))
            references = ReadVoiceReferences(db, items, j, text->text);
        if (references.targets.empty()) {
            // A settled line; the last one of the range receives the range's data.
            if (rangeEnd > rangeStart && j + 1 == rangeEnd) {
                if (distribute)
                    distribute(items, rangeStart, rangeEnd - rangeStart, aside, variantIndex);
                else
                    items[rangeStart].data = std::move(aside);
                aside = {};
                rangeStart = rangeEnd = 0;
                rounds = 0;
            }
            ++j;
            continue;
        }

        const std::string_view rest = std::string_view(text->text).substr(references.afterLastPair);
        const bool restIsSpoken = !IsBlankOrNothing(rest);
        const VoiceItem own{item.pageId, item.textId, {}, uint64_t(references.afterLastPair)};
        const bool inRange = rangeEnd > rangeStart && j >= rangeStart && j < rangeEnd;
        if (!inRange) {
            aside = std::move(item.data);
            item.data = {};
            rangeStart = j;
            rangeEnd = j + 1;
        }
        item.pageId = references.targets[0].pageId;
        item.textId = references.targets[0].textId;
        item.textOffset = 0;
        std::vector<VoiceItem> produced;
        for (size_t r = 1; r < references.targets.size(); ++r)
            produced.push_back({references.targets[r].pageId, references.targets[r].textId, {}, 0});
        if (restIsSpoken)
            produced.push_back(own);
        items.insert(items.begin() + std::ptrdiff_t(j + 1), produced.begin(), produced.end());
        rangeEnd += produced.size();
        // The positional arguments were used up by the references to them.
        const size_t firstArgument = j + 1 + produced.size();
        const size_t lastArgument = std::min(items.size(), firstArgument + references.arguments);
        if (lastArgument > firstArgument) {
            const size_t insideRange = rangeEnd > firstArgument ? std::min(rangeEnd, lastArgument) - firstArgument : 0;
            items.erase(items.begin() + std::ptrdiff_t(firstArgument), items.begin() + std::ptrdiff_t(lastArgument));
            rangeEnd -= insideRange;
        }
        if (++rounds > kMaxVoiceRounds) {
            Debug::Error("ConvertFormatVoiceVector() Aborting to prevent infinite loop. Current entry: %d-%d '%.*s'",
                         int32_t(own.pageId), int32_t(own.textId), QuotedLength(text->text), text->text.data());
            return;
        }
    }
}
