// physics/zynoverlapfilter.cpp
#include "physics/zynoverlapfilter.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <bit>

namespace ZynPhys {

int GroupWord(uint32_t groupId) { return groupId < CollisionGroupCount ? static_cast<int>(1u << groupId) : 0; }

uint32_t GroupIdFromWord(int word) {
    const auto bits = static_cast<uint32_t>(word);
    return std::has_single_bit(bits) ? static_cast<uint32_t>(std::countr_zero(bits)) : static_cast<uint32_t>(CollisionGroupCount);
}

void StoreBodyFilterData(btCollisionObject& object, const BodyFilterData& data) {
    object.setUserIndex(data.layer);
    object.setUserIndex2(static_cast<int>(data.filterIndex));
    object.setUserIndex3(static_cast<int>(data.subGroupId));
}

BodyFilterData ReadBodyFilterData(const btBroadphaseProxy& proxy) {
    BodyFilterData data;
    data.groupId = GroupIdFromWord(proxy.m_collisionFilterGroup);
    const auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    if (!object) {
        data.layer = ObjectLayerId::Count;
        return data;
    }
    // Bullet starts every user index at -1: an object nobody described gets a layer past the
    // table and so meets nothing.
    const int layer = object->getUserIndex();
    data.layer = layer >= 0 && layer < 0x10000 ? static_cast<ObjectLayer>(layer) : ObjectLayer(0xFFFF);
    data.filterIndex = static_cast<uint32_t>(object->getUserIndex2());
    data.subGroupId = static_cast<uint32_t>(object->getUserIndex3());
    return data;
}

bool ZynOverlapFilterCallback::ShouldCollide(const BodyFilterData& first, const BodyFilterData& second) const {
    if (!objectVsBroadPhase_.ShouldCollide(first.layer, broadphaseLayer_.GetBroadPhaseLayer(second.layer)))
        return false;
    if (!objectLayerPairs_.ShouldCollide(first.layer, second.layer))
        return false;
    const CollisionGroupIds firstGroup{first.groupId, first.subGroupId};
    const CollisionGroupIds secondGroup{second.groupId, second.subGroupId};
    if (first.filterIndex < groupFilters_.size())
        return groupFilters_[first.filterIndex].CanCollide(firstGroup, secondGroup);
    if (second.filterIndex < groupFilters_.size())
        return groupFilters_[second.filterIndex].CanCollide(secondGroup, firstGroup);
    return true;
}

bool ZynOverlapFilterCallback::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    // The group test is one-sided and Bullet hands pairs over in no set order. The body that
    // asks is the moving one; of two moving bodies (or two static ones) the older, that is
    // the one with the smaller broadphase id. So the answer for a pair never depends on which
    // tree of the broadphase found it.
    const bool static0 = object0 && object0->isStaticObject();
    const bool static1 = object1 && object1->isStaticObject();
    const bool swap = static0 != static1 ? static0 : proxy1->m_uniqueId < proxy0->m_uniqueId;
    const BodyFilterData data0 = ReadBodyFilterData(*proxy0);
    const BodyFilterData data1 = ReadBodyFilterData(*proxy1);
    return swap ? ShouldCollide(data1, data0) : ShouldCollide(data0, data1);
}

}  // namespace ZynPhys
