// gamelib/textdb.cpp
// The lookups of the text database; reference resolution is in textreferences.cpp.
#include "gamelib/textdb.h"

#include <fmt/format.h>

#include "zynlib/core/debuglog.h"

namespace {

// Page of the localised punctuation and units.
constexpr uint32_t kPunctuationPage = 1001;

}  // namespace

std::string TextDB::MakeSourceSuffix(const char* sourceName, uint64_t sourceValue, size_t fallbackLength,
                                     const char* fallbackText) {
    std::string suffix;
    if (fallbackText) {
        suffix += " Fallback text would be: \"";
        suffix.append(fallbackText, fallbackLength);
        suffix += '"';
    }
    const uint32_t low = uint32_t(sourceValue);
    if (sourceName) {
        suffix += " Source: ";
        suffix += sourceName;
        if (low != 0)
            suffix += fmt::format(" line {}", int32_t(low));
    } else if (sourceValue != 0) {
        suffix += fmt::format(" Source: pageid={} textid={}", low, uint32_t(sourceValue >> 32));
    }
    return suffix;
}

const TextPageTable* TextDB::GetTextPage(uint32_t pageId, const char* sourceName, uint64_t sourceValue, bool quiet,
                                         size_t fallbackLength, const char* fallbackText) const {
    const auto page = pages.find(pageId);
    if (page != pages.end())
        return &page->second;
    if (!quiet)
        Debug::Error("GetTextPage() TextPageTable for page %u not found!%s", pageId,
                     MakeSourceSuffix(sourceName, sourceValue, fallbackLength, fallbackText).c_str());
    return nullptr;
}

const TextVariant* TextDB::GetText(uint32_t pageId, uint32_t textId, const char* sourceName, uint64_t sourceValue,
                                   bool quiet, uint32_t variantIndex, size_t fallbackLength,
                                   const char* fallbackText) const {
    const TextPageTable* page = GetTextPage(pageId, sourceName, sourceValue, quiet, fallbackLength, fallbackText);
    if (!page)
        return nullptr;
    const auto entry = page->texts.find(textId);
    if (entry == page->texts.end()) {
        if (!quiet)
            Debug::Error("GetText(pageid=%u, textid=%u) TextID not found!%s", pageId, textId,
                         MakeSourceSuffix(sourceName, sourceValue, fallbackLength, fallbackText).c_str());
        return nullptr;
    }
    const TextEntry& variants = entry->second;
    if (variants.empty())
        return nullptr;
    const uint32_t index = variantIndex | GetVariantBits();
    return index < variants.size() ? &variants[index] : &variants[0];
}

std::string_view TextDB::GetTextView(uint32_t pageId, uint32_t textId) const {
    const TextVariant* variant = GetText(pageId, textId);
    return variant ? std::string_view(variant->text) : std::string_view();
}

bool TextDB::GetTextIDsInRange(std::vector<uint32_t>& ids, uint32_t pageId, uint32_t firstId, uint32_t lastId,
                               uint32_t step, const char* sourceName, bool quiet, bool clear) const {
    if (clear)
        ids.clear();
    const TextPageTable* page = GetTextPage(pageId, sourceName, 0, quiet);
    if (!page)
        return false;
    if (firstId > lastId)
        return true;
    for (auto it = page->texts.lower_bound(firstId); it != page->texts.end() && it->first <= lastId; ++it)
        if (step < 2 || it->first % step == 0)
            ids.push_back(it->first);
    return true;
}

std::string TextDB::GetTextSingleLine(uint32_t pageId, uint32_t textId, size_t offset, uint32_t variantIndex) const {
    const TextVariant* variant = FindText(pageId, textId, variantIndex);
    if (!variant || offset >= variant->text.size())
        return {};
    std::string_view text(variant->text);
    text.remove_prefix(offset);
    while (!text.empty() && text.front() == '\n')
        text.remove_prefix(1);
    std::string line(text);
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    return line;
}

const char* TextDB::GetPunctuation(uint32_t textId, const char* fallback) const {
    const TextVariant* variant = FindText(kPunctuationPage, textId);
    return variant ? variant->text.c_str() : fallback;
}

const char* TextDB::GetDecimalSeparator() const { return GetPunctuation(105, "."); }
const char* TextDB::GetThousandsSeparator() const { return GetPunctuation(106, ","); }
const char* TextDB::GetColonText() const { return GetPunctuation(120, ":"); }
