// zynlib/xml/lookupkeyname.cpp
#include "zynlib/xml/lookupkeyname.h"

#include <algorithm>
#include <cstring>

#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/tokenreader.h"

namespace ZynLib {

namespace {

// Byte order over the shorter length, the shorter name first on a tie.
int CompareNames(const char* a, size_t aLength, const char* b, size_t bLength) {
    // An empty view may carry no pointer at all, which memcmp must never see.
    const size_t common = std::min(aLength, bLength);
    const int bytes = common ? std::memcmp(a, b, common) : 0;
    if (bytes != 0)
        return bytes;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

bool IsTokenNoise(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == '/'; }

// The token rule of data files (ReadToken with ";" and blanks dropped). XML names hold none
// of its special characters, so the usual case hands the name back without a copy.
std::string_view NormaliseToken(const char* text, std::string& scratch) {
    const char* p = text;
    while (*p && !IsTokenNoise(*p))
        ++p;
    if (!*p)
        return std::string_view(text, size_t(p - text));
    return ReadToken(scratch, text, true, ';');
}

}  // namespace

LookupKeyNameBase::LookupKeyNameBase(const char* tableName, int32_t unknownId, const char* unknownName,
                                     const LookupKeySource* source, size_t count, LookupKeyEntry* storage)
    : tableName_(tableName ? tableName : ""),
      byOrder_(storage),
      byName_(storage + count),
      byId_(storage + 2 * count),
      count_(count),
      unknownId_(unknownId),
      unknownName_(unknownName ? unknownName : "") {
    LookupKeyEntry* order = storage;
    LookupKeyEntry* names = storage + count;
    LookupKeyEntry* ids = storage + 2 * count;
    for (size_t i = 0; i < count; ++i) {
        const char* name = source[i].name ? source[i].name : "";
        order[i] = {std::strlen(name), name, source[i].id};
        names[i] = order[i];
        ids[i] = order[i];
    }
    std::stable_sort(names, names + count, [](const LookupKeyEntry& a, const LookupKeyEntry& b) {
        return CompareNames(a.name, a.length, b.name, b.length) < 0;
    });
    std::stable_sort(ids, ids + count, [](const LookupKeyEntry& a, const LookupKeyEntry& b) { return a.id < b.id; });
}

int32_t LookupKeyNameBase::FindId(std::string_view name) const {
    const LookupKeyEntry* end = byName_ + count_;
    const LookupKeyEntry* found =
        std::lower_bound(byName_, end, name, [](const LookupKeyEntry& entry, std::string_view key) {
            return CompareNames(entry.name, entry.length, key.data(), key.size()) < 0;
        });
    if (found != end && found->length == name.size() &&
        (name.empty() || std::memcmp(found->name, name.data(), name.size()) == 0))
        return found->id;
    return unknownId_;
}

int32_t LookupKeyNameBase::Lookup(const char* name, const char* origin) const {
    int32_t id = unknownId_;
    if (name) {
        std::string scratch;
        id = FindId(NormaliseToken(name, scratch));
    }
    if (id == unknownId_ || id == 0) {
        ReportUnknownKey(name ? name : "", tableName_.c_str(), origin);
        return 0;
    }
    return id;
}

void LookupKeyNameBase::ReportUnknownKey(const char* name, const char* tableName, const char* origin) {
    const bool hasOrigin = origin && *origin;
    Debug::Error("LookupKeyName::LookupName(): The key name \"%s\" is not recognized in lookup %s.%s%s", name,
                 tableName, hasOrigin ? " Originated from: " : "", hasOrigin ? origin : "");
}

const char* LookupKeyNameBase::Format(int32_t id) const {
    const LookupKeyEntry* end = byId_ + count_;
    const LookupKeyEntry* found =
        std::lower_bound(byId_, end, id, [](const LookupKeyEntry& entry, int32_t key) { return entry.id < key; });
    const char* name = (found != end && found->id == id) ? found->name : unknownName_.c_str();
    if (unknownName_ == name) {
        Debug::Error("LookupKeyName::FormatXMLName(): The lookup ID %lld does not exist in '%s'",
                     static_cast<long long>(id), tableName_.c_str());
        return "";
    }
    return name;
}

int32_t LookupKeyNameBase::Parse(const char* text, int32_t defaultValue, bool numbersAllowed) const {
    if (!text)
        return defaultValue;
    if (numbersAllowed && ((*text >= '0' && *text <= '9') || *text == '-' || *text == '%'))
        return ParseInt32(text, 0, ';', nullptr, nullptr, defaultValue);
    std::string scratch;
    const int32_t id = FindId(NormaliseToken(text, scratch));
    return id == unknownId_ ? defaultValue : id;
}

const char* ReportMissingLookup() {
    Debug::Error("LookupKeyName::FormatXMLName(): Lookup does not exist");
    return "";
}

}  // namespace ZynLib
