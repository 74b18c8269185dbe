// physics/subgrouppairset.cpp
#include "physics/subgrouppairset.h"

#include <algorithm>
#include <utility>

namespace ZynPhys {

namespace {

// Bracket of a write: no reader may be inside while the lists move.
class ExclusiveUse {
public:
    explicit ExclusiveUse(ZynLib::UsageCounter& usage) : usage_(usage) { usage_.BeginExclusive(); }
    ~ExclusiveUse() {
        usage_.EndExclusive();
        usage_.Release();
    }
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

private:
    ZynLib::UsageCounter& usage_;
};

}  // namespace

void SubGroupPairSet::Add(uint32_t first, uint32_t second) {
    const auto [key, value] = std::minmax(first, second);
    ExclusiveUse exclusive(usage_);
    IdList& list = pairs_.try_emplace(key).first->second;
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at != list.end() && *at == value)
        return;
    const size_t place = static_cast<size_t>(at - list.begin());
    list.push_back(value);
    std::rotate(list.begin() + place, list.end() - 1, list.end());
}

void SubGroupPairSet::Remove(uint32_t first, uint32_t second) {
    const auto [key, value] = std::minmax(first, second);
    ExclusiveUse exclusive(usage_);
    const auto node = pairs_.find(key);
    if (node == pairs_.end())
        return;
    IdList& list = node->second;
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at == list.end() || *at != value)
        return;
    list.erase(static_cast<size_t>(at - list.begin()));
    if (list.empty())
        pairs_.erase(node);
}

bool SubGroupPairSet::Contains(uint32_t first, uint32_t second) const {
    const auto [key, value] = std::minmax(first, second);
    usage_.Acquire();
    bool found = false;
    const auto node = pairs_.find(key);
    if (node != pairs_.end())
        found = std::binary_search(node->second.begin(), node->second.end(), value);
    usage_.Release();
    return found;
}

void SubGroupPairSet::Clear() {
    // Swapped with an empty map so that every node block goes, not only the nodes.
    ZynTL::poolmap<uint32_t, IdList> empty;
    pairs_.swap(empty);
}

size_t SubGroupPairSet::GetPairCount() const {
    usage_.Acquire();
    size_t count = 0;
    for (const auto& [key, list] : pairs_)
        count += list.size();
    usage_.Release();
    return count;
}

}  // namespace ZynPhys
