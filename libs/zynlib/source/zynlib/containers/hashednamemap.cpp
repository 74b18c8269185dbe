// zynlib/containers/hashednamemap.cpp
#include "zynlib/containers/hashednamemap.h"

#include <algorithm>

#include "zynlib/containers/hashstring.h"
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
    const auto [at, added] = ids_.try_emplace(FNV1Hash32(name), uint32_t(names_.size()));
    if (added)
        names_.emplace_back(name);
    return at->second;
}

const std::string& HashedNameMap::GetName(uint32_t id) const {
    return id < names_.size() ? names_[id] : names_[InvalidId];
}

void HashedNameMap::ParseIdList(NameIdList& ids, std::string_view text) {
    StringTokenizer tokens(text, ' ', true);
    std::string_view token;
    while (tokens.Next(token))
        InsertSorted(ids, Find(token));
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
