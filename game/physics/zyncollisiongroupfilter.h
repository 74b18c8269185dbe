// physics/zyncollisiongroupfilter.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "physics/collisiongroups.h"

namespace ZynPhys {

class SubGroupPairSet;

// The sub-group of a query that belongs to no component: equal to no body's sub-group and
// in no pair.
inline constexpr uint32_t InvalidSubGroup = 0xFFFFFFFF;
// Sub-group ids are component slots: the low 25 bits of a universe id.
inline constexpr uint32_t SubGroupIdMask = (1u << 25) - 1;

// The group and sub-group that a body or query carries into the group test.
struct CollisionGroupIds {
    uint32_t groupId = 0;
    uint32_t subGroupId = InvalidSubGroup;
};

// One of the 35 collision-mask filters of a world: the set of collision groups a body or
// query with this filter collides with. Bullet keeps the same set in the broadphase mask
// word of every body that uses the filter. The filters live inside their world and are
// counted but never freed through their count.
class ZynCollisionGroupFilter {
public:
    // A bit per group id 0-18; bit 0 ("none") is never set.
    using Mask = uint32_t;
    static constexpr Mask AllGroups = ((1u << CollisionGroupCount) - 1) & ~1u;
    // Added to the count of an embedded filter, so that releasing references never reaches 0.
    static constexpr uint32_t EmbeddedMarker = 0x0EBEDDED;

    ZynCollisionGroupFilter() = default;
    ZynCollisionGroupFilter(const ZynCollisionGroupFilter&) = delete;
    ZynCollisionGroupFilter& operator=(const ZynCollisionGroupFilter&) = delete;

    // Marks the filter embedded and admits groups 1-18 (`all`) or none.
    void Initialise(bool all);
    void AddGroup(CollisionGroup group);
    void RemoveGroup(CollisionGroup group);

    Mask GetMask() const { return mask_; }
    // Group ids outside 0-18 are never admitted.
    bool Admits(uint32_t groupId) const { return groupId < CollisionGroupCount && (mask_ >> groupId) & 1u; }

    // The test of the filter that belongs to `first`: only the second group is looked up in
    // the mask. The bodies of one component (equal sub-groups) never collide, nor do two
    // components recorded in the manager's collision pair set.
    bool CanCollide(const CollisionGroupIds& first, const CollisionGroupIds& second) const;

    // References of the bodies that use the filter.
    void AddRef() { refCount_.fetch_add(1, std::memory_order_relaxed); }
    // Returns the count left. An embedded filter is never freed; it stays usable.
    uint32_t Release() { return refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    void SetEmbedded() { refCount_.fetch_add(EmbeddedMarker, std::memory_order_relaxed); }
    bool IsEmbedded() const { return refCount_.load(std::memory_order_relaxed) >= EmbeddedMarker; }
    uint32_t GetRefCount() const { return refCount_.load(std::memory_order_relaxed); }

    // Pairs of components that must not collide. The ids are cut to 25 bits, so ids that
    // differ only in their generation name the same pair.
    static void AddPair(uint32_t first, uint32_t second, SubGroupPairSet& set);
    static void RemovePair(uint32_t first, uint32_t second, SubGroupPairSet& set);
    // The ids are used unchanged: callers pass 25-bit ids or InvalidSubGroup.
    static bool ContainsPair(uint32_t first, uint32_t second, const SubGroupPairSet& set);
    static void ClearPairs(SubGroupPairSet& set);

private:
    std::atomic<uint32_t> refCount_{0};
    Mask mask_ = 0;
};

// Sets each of a world's filters, indexed by CollisionMask, to its admitted groups.
void InitialiseCollisionMaskFilters(std::array<ZynCollisionGroupFilter, CollisionMaskCount>& filters);

}  // namespace ZynPhys
