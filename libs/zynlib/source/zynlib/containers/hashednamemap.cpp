// zynlib/containers/hashednamemap.cpp
#include "zynlib/containers/hashednamemap.h"

#include <algorithm>

#include "zynlib/containers/hashstring.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"

namespace ZynLib {

HashedNameMap::HashedNameMap() {
    // Room for the engine's own vocabulary and the first libraries without a regrowth.
    names_.reserve(512);
    names_.emplace_back();
}

uint32_t HashedNameMap::Find(std::string_view name) {
    if (name.empty())
        return InvalidId;
    const uint64_t hash = FNV1Hash32(name);
    if (ids_.count(hash))
        return Match(hash, name, "Find");
    const auto id = uint32_t(names_.size());
    ids_.emplace(hash, id);
    names_.emplace_back(name);
    return id;
}

uint32_t HashedNameMap::FindExisting(std::string_view name) const {
    return name.empty() ? InvalidId : Match(FNV1Hash32(name), name, "FindExisting");
}

uint32_t HashedNameMap::Match(uint64_t hash, std::string_view name, const char* operation) const {
    const auto at = ids_.find(hash);
    if (at == ids_.end())
        return InvalidId;
    const std::string& known = names_[at->second];
    if (known == name)
        return at->second;
    Debug::Error("HashedNameMap::%s(): name '%.*s' has the same hash as '%s' and is not taken as that name", operation,
                 int(name.size()), name.data(), known.c_str());
    return InvalidId;
}

const std::string& HashedNameMap::GetName(uint32_t id) const {
    return id < names_.size() ? names_[id] : names_[InvalidId];
}

void HashedNameMap::ParseIdList(NameIdList& ids, std::string_view text) {
    StringTokenizer tokens(text, ' ', true);
    std::string_view token;
    while (tokens.Next(token))
        if (const uint32_t id = Find(token); id != InvalidId)
            InsertSorted(ids, id);
}

size_t HashedNameMap::ParseExistingIdList(NameIdList& ids, std::string_view text) const {
    size_t unknown = 0;
    StringTokenizer tokens(text, ' ', true);
    std::string_view token;
    while (tokens.Next(token)) {
        if (const uint32_t id = FindExisting(token); id != InvalidId)
            InsertSorted(ids, id);
        else
            ++unknown;
    }
    return unknown;
}

void HashedNameMap::InsertSorted(NameIdList& ids, uint32_t id) {
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id)
        ids.emplace(size_t(at - ids.begin()), id);
}

bool HashedNameMap::Contains(const NameIdList& ids, uint32_t id) {
    return std::binary_search(ids.begin(), ids.end(), id);
}

}  // namespace ZynLib
