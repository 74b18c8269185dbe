// gamelib/textconversion.cpp
#include "gamelib/textconversion.h"

#include <array>
#include <cstring>

#include "zynlib/core/debuglog.h"
#include "zynlib/text/textencoding.h"

namespace {

constexpr const char* kVariantFunction = "ConvertVariantString";
constexpr const char* kTextFunction = "ConvertTextDBString";

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// What the conversion of one text has reported: markup messages come from the first pass
// only, and the drops of bad bytes once per text however many variants show them.
struct ConversionReport {
    bool markup = true;
    bool nulReported = false;
    bool utf8Reported = false;
    bool newlineReported = false;
};

// The bytes a scan stops at; every other byte is copied as it is, in runs, since most
// texts hold little markup.
using ByteSet = std::array<bool, 256>;
constexpr ByteSet MakeByteSet(std::string_view bytes) {
    ByteSet set{};
    for (const char c : bytes)
        set[uint8_t(c)] = true;
    return set;
}
constexpr ByteSet kMarkupBytes = MakeByteSet(std::string_view("\\\n(){\0", 6));   // escapes and comments
constexpr ByteSet kSectionBytes = MakeByteSet("\\[|]");                            // variant sections

size_t PlainRunLength(std::string_view raw, size_t at, const ByteSet& stops) {
    size_t end = at;
    while (end < raw.size() && !stops[uint8_t(raw[end])])
        ++end;
    return end - at;
}

// Drops the bytes that start no well-formed UTF-8 character. Octal escapes can produce any
// byte, and the renderer and the UI expect valid text.
void DropInvalidUTF8(std::string& text, uint32_t pageId, uint32_t textId, ConversionReport& report) {
    size_t i = 0;
    while (i < text.size() && uint8_t(text[i]) < 0x80)
        ++i;
    if (i == text.size())
        return;
    size_t dropped = 0;
    size_t kept = i;
    const char* end = text.data() + text.size();
    while (i < text.size()) {
        uint32_t codePoint = 0;
        const size_t length = ZynLib::WellFormedUTF8Length(text.data() + i, end, codePoint);
        if (length == 0) {
            ++dropped;
            ++i;
            continue;
        }
        for (size_t b = 0; b < length; ++b)
            text[kept++] = text[i++];
    }
    text.resize(kept);
    if (dropped && !report.utf8Reported) {
        report.utf8Reported = true;
        Debug::Error("[%s] Dropped %zu bytes that form no UTF-8 character in text: %u-%u", kTextFunction, dropped,
                     pageId, textId);
    }
}

std::string ConvertText(std::string_view raw, uint32_t pageId, uint32_t textId, bool voicePage, bool fallback,
                        ConversionReport& report) {
    std::string out;
    out.reserve(raw.size());
    uint32_t depth = 0;
    bool nulDropped = false;
    const size_t n = raw.size();
    for (size_t i = 0; i < n;) {
        const size_t run = PlainRunLength(raw, i, kMarkupBytes);
        if (run > 0) {
            if (depth == 0)
                out.append(raw.substr(i, run));
            i += run;
            continue;
        }
        const char c = raw[i];
        if (c == '\\') {
            if (i + 1 >= n)
                break;   // a trailing backslash ends the text
            const char escaped = raw[i + 1];
            if (IsOctal(escaped)) {
                // Reduced per digit, so a long run of digits cannot overflow.
                uint32_t value = 0;
                size_t j = i + 1;
                for (; j < n && IsOctal(raw[j]); ++j)
                    value = (value * 8 + uint32_t(raw[j] - '0')) & 0xFF;
                i = j;
                if (depth > 0)
                    continue;
                // A NUL would end the text for every reader that takes it as a C string.
                if (value == 0)
                    nulDropped = true;
                else
                    out += char(value);
                continue;
            }
            i += 2;
            if (depth > 0)
                continue;
            switch (escaped) {
            case '-': out += "\xC2\xAD"; break;   // soft hyphen
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case '\0': nulDropped = true; break;
            default: out += escaped; break;
            }
            continue;
        }
        ++i;
        switch (c) {
        case '\n':
            if (report.markup && !report.newlineReported) {
                report.newlineReported = true;
                Debug::Error("[%s] Found newline in text: %u-%u", kTextFunction, pageId, textId);
            }
            if (depth == 0)
                out += ' ';
            continue;
        case '(':
            ++depth;
            continue;
        case ')':
            if (depth > 0)
                --depth;
            else if (report.markup)
                Debug::Error("[%s] Warning: Found unmatched closing comment bracket in text: %u-%u", kTextFunction,
                             pageId, textId);
            continue;
        case '\0':
            nulDropped = true;
            continue;
        default:
            break;
        }
        if (depth > 0)
            continue;
        if (c == '{' && i < n && raw[i] == ',' && !voicePage && report.markup)
            Debug::Error("[%s] Warning: Found possible text reference in %u-%u that is only supported for voice",
                         kTextFunction, pageId, textId);
        out += c;
    }
    if (depth > 0 && report.markup)
        Debug::Error("[%s] Warning: Found unmatched opening comment bracket in text: %u-%u", kTextFunction, pageId,
                     textId);
    if (nulDropped && !report.nulReported) {
        report.nulReported = true;
        Debug::Error("[%s] Dropped a NUL byte in text: %u-%u", kTextFunction, pageId, textId);
    }
    DropInvalidUTF8(out, pageId, textId, report);
    const TextDB* db = TextDB::GetInstance();
    if (fallback && db && db->highlightFallbackText)
        out = "\033M" + out + "\033X";
    return out;
}

// The variants an alternative of a variant section covers, one bit per variant index.
using VariantMask = uint32_t;
constexpr VariantMask kAllVariants = 0xFFFF;

// The variants whose person `bit` is female.
VariantMask FemaleVariants(uint32_t bit) {
    VariantMask mask = 0;
    for (uint32_t k = 0; k < TextVariantBit::Count; ++k)
        if (k & (1u << bit))
            mask |= 1u << k;
    return mask;
}

constexpr char kPersonLetters[] = "psrt";

// The tags naming variant k as far as the covered variants around it tell them apart.
std::string TagText(uint32_t k, const std::array<bool, 16>& covered) {
    std::string tags;
    for (uint32_t bit = 0; bit < 4; ++bit)
        if (covered[k ^ (1u << bit)]) {
            tags += (k & (1u << bit)) ? 'f' : 'm';
            tags += kPersonLetters[bit];
            tags += ':';
        }
    return tags;
}

// Collects the characters of one variant of a text with variant sections.
class VariantCollector {
public:
    VariantCollector(std::string_view raw, uint32_t pageId, uint32_t textId, bool diagnostics)
        : raw_(raw), pageId_(pageId), textId_(textId), diagnostics_(diagnostics) {}

    std::string Collect(uint32_t variant) {
        std::string out;
        bool inSection = false;
        bool covers = false;
        const size_t n = raw_.size();
        size_t pos = 0;
        while (pos < n) {
            const size_t run = PlainRunLength(raw_, pos, kSectionBytes);
            if (run > 0) {
                if (!inSection || covers)
                    out.append(raw_.substr(pos, run));
                pos += run;
                continue;
            }
            const char c = raw_[pos];
            if (c == '\\') {
                // An escape travels as one unit, so an escaped "[", "|" or "]" is never markup.
                if (!inSection || covers)
                    out.append(raw_.substr(pos, 2));
                pos += 2;
                continue;
            }
            if (!inSection) {
                if (c == '[' && n - pos - 1 >= 3) {
                    uint32_t groups = 0;
                    VariantMask mask = 0;
                    const size_t after = ReadTags(pos + 1, groups, mask);
                    if (groups > 0) {
                        inSection = true;
                        covered_.fill(false);
                        covers = mask & (1u << variant);
                        MarkCovered(mask);
                        pos = after;
                        continue;
                    }
                }
                out += c;
                ++pos;
                continue;
            }
            if (c == '|' && n - pos - 1 >= 3) {
                uint32_t groups = 0;
                VariantMask mask = 0;
                pos = ReadTags(pos + 1, groups, mask);
                covers = mask & (1u << variant);
                MarkCovered(mask);
                continue;
            }
            if (c == ']') {
                inSection = false;
                ReportMissing();
                ++pos;
                continue;
            }
            if (covers)
                out += c;
            ++pos;
        }
        if (inSection && diagnostics_)
            Debug::Error("[%s] Missing closing ']' in variant section in text: %u-%u", kVariantFunction, pageId_,
                         textId_);
        return out;
    }

private:
    // Reads the tag groups from `at` on; an alternative without a group covers every variant.
    size_t ReadTags(size_t at, uint32_t& groups, VariantMask& mask) const {
        mask = kAllVariants;
        while (at + 3 <= raw_.size() && IsLower(raw_[at]) && IsLower(raw_[at + 1]) && raw_[at + 2] == ':') {
            const char gender = raw_[at];
            const char person = raw_[at + 1];
            const char* letter = std::strchr(kPersonLetters, person);
            if ((gender == 'f' || gender == 'm') && letter) {
                const VariantMask female = FemaleVariants(uint32_t(letter - kPersonLetters));
                mask &= gender == 'f' ? female : ~female & kAllVariants;
            } else if (diagnostics_) {
                Debug::Error("[%s] Invalid variant tag '%c%c' in variant section in text: %u-%u", kVariantFunction,
                             gender, person, pageId_, textId_);
            }
            ++groups;
            at += 3;
        }
        return at;
    }

    void MarkCovered(VariantMask mask) {
        if (!diagnostics_)
            return;
        for (uint32_t k = 0; k < TextVariantBit::Count; ++k) {
            if (!(mask & (1u << k)))
                continue;
            if (covered_[k])
                Debug::Error("[%s] Overlapping variant tag '%s' in variant section in text: %u-%u", kVariantFunction,
                             TagText(k, covered_).c_str(), pageId_, textId_);
            covered_[k] = true;
        }
    }

    void ReportMissing() const {
        if (!diagnostics_)
            return;
        for (uint32_t k = 0; k < TextVariantBit::Count; ++k)
            if (!covered_[k]) {
                Debug::Error("[%s] Missing variant tag '%s' in variant section in text: %u-%u", kVariantFunction,
                             TagText(k, covered_).c_str(), pageId_, textId_);
                return;
            }
    }

    std::string_view raw_;
    uint32_t pageId_;
    uint32_t textId_;
    bool diagnostics_;
    std::array<bool, 16> covered_{};
};

// "[" followed by two lower-case letters and ":" anywhere; escapes are not looked at here.
bool HasVariantSections(std::string_view raw) {
    for (size_t p = raw.find('['); p != std::string_view::npos && p + 3 < raw.size(); p = raw.find('[', p + 1))
        if (IsLower(raw[p + 1]) && IsLower(raw[p + 2]) && raw[p + 3] == ':')
            return true;
    return false;
}

}  // namespace

void ConvertVariantString(TextEntry& entry, uint32_t pageId, uint32_t textId, std::string_view raw, bool voicePage,
                          bool fallback) {
    entry.clear();
    ConversionReport report;
    if (!HasVariantSections(raw)) {
        entry.emplace_back().text = ConvertText(raw, pageId, textId, voicePage, fallback, report);
        return;
    }
    entry.reserve(TextVariantBit::Count);
    for (uint32_t variant = 0; variant < TextVariantBit::Count; ++variant) {
        report.markup = variant == 0;
        VariantCollector collector(raw, pageId, textId, variant == 0);
        entry.emplace_back().text =
            ConvertText(collector.Collect(variant), pageId, textId, voicePage, fallback, report);
    }
}

std::string ConvertTextDBString(std::string_view raw, uint32_t pageId, uint32_t textId, bool voicePage,
                                bool fallback) {
    ConversionReport report;
    return ConvertText(raw, pageId, textId, voicePage, fallback, report);
}

namespace ZynLib {

std::string ConvertLiteralText(std::string_view raw) { return ConvertTextDBString(raw, 0, 0, false, false); }

}  // namespace ZynLib
