// physics/subgrouppairset.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "zynlib/containers/poolmap.h"
#include "zynlib/containers/smallvector.h"
#include "zynlib/core/usagecounter.h"

namespace ZynPhys {

// Unordered pairs of collision sub-group ids (component slots) that must not collide. Each
// pair is stored once, under its smaller id, in a sorted list of the larger ids. Readers
// (the collision test, on many threads at once) enter through the usage counter; writers
// take its gate and wait until no reader is left.
class SubGroupPairSet {
public:
    // `usage` is shared by the manager's sets and outlives this one.
    explicit SubGroupPairSet(ZynLib::UsageCounter& usage) : usage_(usage) {}
    SubGroupPairSet(const SubGroupPairSet&) = delete;
    SubGroupPairSet& operator=(const SubGroupPairSet&) = delete;

    // Adding a pair that is present changes nothing. The ids are stored as given.
    void Add(uint32_t first, uint32_t second);
    // Nothing when the pair is absent.
    void Remove(uint32_t first, uint32_t second);
    // In either order.
    bool Contains(uint32_t first, uint32_t second) const;
    // Empties the set. Takes no lock: only for a game reset, while no world steps.
    void Clear();

    size_t GetPairCount() const;

private:
    using IdList = ZynLib::SmallVector<uint32_t, 2>;

    ZynTL::poolmap<uint32_t, IdList> pairs_;
    ZynLib::UsageCounter& usage_;
};

}  // namespace ZynPhys
