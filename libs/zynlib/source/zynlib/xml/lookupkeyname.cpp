// zynlib/xml/lookupkeyname.cpp
#include "zynlib/xml/lookupkeyname.h"

#include <algorithm>
#include <cstdio>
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

// The first eight bytes of a name as a big-endian number, zero-padded: a shorter name
// pads with bytes below any byte a name holds, so prefix order agrees with name order.
uint64_t NamePrefix(const char* name, size_t length) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < length ? uint64_t(static_cast<unsigned char>(name[i])) : 0u);
    return prefix;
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

LookupKeyNameBase::LookupKeyNameBase(const char* tableName, int64_t unknownId, const char* unknownName,
                                     const LookupKeySource* source, size_t count, LookupKeyEntry* storage,
                                     uint64_t* prefixes, bool wide)
    : tableName_(tableName ? tableName : ""),
      byOrder_(storage),
      byName_(storage + count),
      byId_(storage + 2 * count),
      namePrefixes_(prefixes),
      count_(count),
      unknownId_(unknownId),
      unknownName_(unknownName ? unknownName : ""),
      wide_(wide) {
    LookupKeyEntry* order = storage;
    LookupKeyEntry* names = storage + count;
    LookupKeyEntry* ids = storage + 2 * count;
    for (size_t i = 0; i < count; ++i) {
        const char* name = source[i].name ? source[i].name : "";
        // A 32-bit table keeps its values as the enumeration holds them (sign and all).
        const int64_t value = wide ? source[i].id : int64_t(int32_t(source[i].id));
        order[i] = {std::strlen(name), name, value};
        positional_ = positional_ && value == int64_t(i);
        names[i] = order[i];
        ids[i] = order[i];
    }
    std::stable_sort(names, names + count, [](const LookupKeyEntry& a, const LookupKeyEntry& b) {
        return CompareNames(a.name, a.length, b.name, b.length) < 0;
    });
    std::stable_sort(ids, ids + count, [](const LookupKeyEntry& a, const LookupKeyEntry& b) { return a.id < b.id; });
    for (size_t i = 0; i < count; ++i)
        prefixes[i] = NamePrefix(names[i].name, names[i].length);
}

const LookupKeyEntry* LookupKeyNameBase::FindEntry(std::string_view name) const {
    // The lower bound by name, on the prefixes first.
    const uint64_t key = NamePrefix(name.data(), name.size());
    size_t first = 0;
    size_t length = count_;
    while (length > 0) {
        const size_t half = length / 2;
        const size_t middle = first + half;
        const uint64_t prefix = namePrefixes_[middle];
        const bool less =
            prefix < key ||
            (prefix == key &&
             CompareNames(byName_[middle].name, byName_[middle].length, name.data(), name.size()) < 0);
        if (less) {
            first = middle + 1;
            length -= half + 1;
        } else {
            length = half;
        }
    }
    if (first == count_ || namePrefixes_[first] != key)
        return nullptr;
    const LookupKeyEntry* found = byName_ + first;
    if (found->length == name.size() && (name.empty() || std::memcmp(found->name, name.data(), name.size()) == 0))
        return found;
    return nullptr;
}

int64_t LookupKeyNameBase::FindByName(std::string_view name) const {
    const LookupKeyEntry* found = FindEntry(name);
    return found ? found->id : unknownId_;
}

const char* LookupKeyNameBase::FindByValue(int64_t value) const {
    if (positional_)
        return (value >= 0 && uint64_t(value) < count_) ? byOrder_[value].name : unknownName_.c_str();
    const LookupKeyEntry* end = byId_ + count_;
    const LookupKeyEntry* found =
        std::lower_bound(byId_, end, value, [](const LookupKeyEntry& entry, int64_t key) { return entry.id < key; });
    return (found != end && found->id == value) ? found->name : unknownName_.c_str();
}

int32_t LookupKeyNameBase::Lookup(const char* name, const char* origin) const {
    int64_t id = unknownId_;
    if (name) {
        std::string scratch;
        id = FindByName(NormaliseToken(name, scratch));
    }
    if (id == unknownId_ || id == 0) {
        ReportUnknownKey(name ? name : "", tableName_.c_str(), origin);
        return 0;
    }
    return static_cast<int32_t>(id);
}

void LookupKeyNameBase::ReportUnknownKey(const char* name, const char* tableName, const char* origin) {
    const bool hasOrigin = origin && *origin;
    Debug::Error("LookupKeyName::LookupName(): The key name \"%s\" is not recognized in lookup %s.%s%s", name,
                 tableName, hasOrigin ? " Originated from: " : "", hasOrigin ? origin : "");
}

const char* LookupKeyNameBase::Format(int32_t id) const {
    const char* name = FindByValue(id);
    // The unknown name, and so also a row whose name is empty, is no name to write.
    if (unknownName_ == name) {
        Debug::Error("LookupKeyName::FormatXMLName(): The lookup ID %lld does not exist in '%s'",
                     static_cast<long long>(id), tableName_.c_str());
        return "";
    }
    return name;
}

namespace {

bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '%'; }

}  // namespace

int64_t LookupKeyNameBase::ParseValueWide(const char* text, int64_t defaultValue, bool numbersAllowed) const {
    if (!text)
        return defaultValue;
    if (numbersAllowed && StartsNumber(*text)) {
        if (wide_)
            return ParseInt64(text, 0, ';', nullptr, nullptr, defaultValue);
        return ParseInt32(text, 0, ';', nullptr, nullptr, static_cast<int32_t>(defaultValue));
    }
    std::string scratch;
    const int64_t id = FindByName(NormaliseToken(text, scratch));
    return id == unknownId_ ? defaultValue : id;
}

int32_t LookupKeyNameBase::Parse(const char* text, int32_t defaultValue, bool numbersAllowed) const {
    return static_cast<int32_t>(ParseValueWide(text, defaultValue, numbersAllowed));
}

int64_t LookupKeyNameBase::ParseFlags(const char* text, bool blanksSeparate) const {
    if (!text)
        return 0;
    if (StartsNumber(*text))
        return wide_ ? ParseInt64(text, 0, ';') : ParseInt32(text, 0, ';');
    // Names are matched as views into the text; only a piece that a dropped character
    // splits needs a copy, which data files hardly ever write.
    uint64_t bits = 0;
    std::string joined;
    const auto addPiece = [&](std::string_view piece) {
        if (piece.empty())
            return;
        if (const LookupKeyEntry* found = FindEntry(piece))
            bits |= Bits(found->id);
    };
    const char* pieceStart = text;
    bool copying = false;
    const char* p = text;
    for (;; ++p) {
        const char c = *p;
        const bool end = c == 0 || c == ';';
        const bool separator = c == '|' || (c == ' ' && blanksSeparate);
        const bool dropped = c == '\t' || c == '\n' || c == '\r' || (c == ' ' && !blanksSeparate);
        if (end || separator) {
            addPiece(copying ? std::string_view(joined) : std::string_view(pieceStart, size_t(p - pieceStart)));
            if (end)
                break;
            joined.clear();
            copying = false;
            pieceStart = p + 1;
        } else if (dropped) {
            if (!copying) {
                joined.assign(pieceStart, size_t(p - pieceStart));
                copying = true;
            }
        } else if (copying) {
            joined.push_back(c);
        }
    }
    return wide_ ? int64_t(bits) : int64_t(int32_t(uint32_t(bits)));
}

std::string LookupKeyNameBase::FormatFlags(int64_t value) const {
    const uint64_t all = Bits(value);
    uint64_t remaining = all;
    std::string text;
    for (size_t i = 0; i < count_; ++i) {
        const LookupKeyEntry& row = byOrder_[i];
        const uint64_t rowBits = Bits(row.id);
        if (all == 0 && rowBits == 0) {
            text.assign(row.name, row.length);
            break;
        }
        if (rowBits == 0 || (rowBits & ~remaining) != 0)
            continue;
        if (!text.empty())
            text.push_back('|');
        text.append(row.name, row.length);
        remaining &= ~rowBits;
        if (remaining == 0)
            break;
    }
    if (remaining != 0 || text.empty()) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(all));
        text = hex;
    }
    return text;
}

const char* ReportMissingLookup() {
    Debug::Error("LookupKeyName::FormatXMLName(): Lookup does not exist");
    return "";
}

}  // namespace ZynLib
