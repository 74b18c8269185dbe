// physics/zynoverlapfilter.h
#pragma once
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <array>
#include <cstdint>

#include "physics/collisiongroups.h"
#include "physics/objectlayers.h"
#include "physics/zyncollisiongroupfilter.h"

class btCollisionObject;

namespace ZynPhys {

// A body without a group filter: the other body's filter decides alone.
inline constexpr uint32_t NoGroupFilter = 0xFFFFFFFF;

// What the world's filters know of a body. Bullet carries it: the group as a bit in the
// broadphase group word, the filter's admitted groups in the broadphase mask word, and the
// object layer, filter index and sub-group in the collision object's three user indices.
struct BodyFilterData {
    ObjectLayer layer = ObjectLayerId::Static;
    uint32_t groupId = 0;
    uint32_t filterIndex = NoGroupFilter;
    uint32_t subGroupId = InvalidSubGroup;
};

// Bullet's broadphase group word for a group id: its bit; 0 (admitted by no mask) for an id
// outside 0-18.
int GroupWord(uint32_t groupId);
// The group id of a group word; an id outside 0-18 for a word that holds no single group.
uint32_t GroupIdFromWord(int word);

// Writes the layer, filter index and sub-group into the object's user indices.
void StoreBodyFilterData(btCollisionObject& object, const BodyFilterData& data);
// Reads a body back from its broadphase proxy. An object that was never given filter data
// reads as an invalid layer, which collides with nothing.
BodyFilterData ReadBodyFilterData(const btBroadphaseProxy& proxy);

// The world's broadphase filter: Bullet asks it for every new pair of overlapping boxes. It
// applies the object layer rules and then the group filter of the body that asks.
class ZynOverlapFilterCallback : public btOverlapFilterCallback {
public:
    using GroupFilters = std::array<ZynCollisionGroupFilter, CollisionMaskCount>;

    ZynOverlapFilterCallback(const ZynBroadphaseLayer& broadphaseLayer,
                             const ZynObjectVsBroadPhaseLayerFilter& objectVsBroadPhase,
                             const ZynObjectLayerPairFilter& objectLayerPairs, const GroupFilters& groupFilters)
        : broadphaseLayer_(broadphaseLayer),
          objectVsBroadPhase_(objectVsBroadPhase),
          objectLayerPairs_(objectLayerPairs),
          groupFilters_(groupFilters) {}

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

    // The test for a pair in which `first` asks: its layer is tested against the other's
    // broad-phase layer and layer, and its group filter (or the other's, when it has none)
    // against the other's group.
    bool ShouldCollide(const BodyFilterData& first, const BodyFilterData& second) const;

private:
    const ZynBroadphaseLayer& broadphaseLayer_;
    const ZynObjectVsBroadPhaseLayerFilter& objectVsBroadPhase_;
    const ZynObjectLayerPairFilter& objectLayerPairs_;
    const GroupFilters& groupFilters_;
};

}  // namespace ZynPhys
