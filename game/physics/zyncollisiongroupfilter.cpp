// physics/zyncollisiongroupfilter.cpp
#include "physics/zyncollisiongroupfilter.h"

#include <iterator>

#include "physics/physicsmanager.h"
#include "physics/subgrouppairset.h"

namespace ZynPhys {

void ZynCollisionGroupFilter::Initialise(bool all) {
    SetEmbedded();
    mask_ = all ? AllGroups : 0;
}

void ZynCollisionGroupFilter::AddGroup(CollisionGroup group) {
    // Bit 0 stays clear: group "none" must never be hit.
    if (group != CollisionGroup::None)
        mask_ |= 1u << static_cast<uint32_t>(group);
}

void ZynCollisionGroupFilter::RemoveGroup(CollisionGroup group) { mask_ &= ~(1u << static_cast<uint32_t>(group)); }

bool ZynCollisionGroupFilter::CanCollide(const CollisionGroupIds& first, const CollisionGroupIds& second) const {
    if (!Admits(second.groupId))
        return false;
    if (first.subGroupId == second.subGroupId)
        return false;
    const PhysicsManager* manager = PhysicsManager::GetInstance();
    return !manager || !ContainsPair(first.subGroupId, second.subGroupId, manager->GetCollisionPairs());
}

void ZynCollisionGroupFilter::AddPair(uint32_t first, uint32_t second, SubGroupPairSet& set) {
    set.Add(first & SubGroupIdMask, second & SubGroupIdMask);
}

void ZynCollisionGroupFilter::RemovePair(uint32_t first, uint32_t second, SubGroupPairSet& set) {
    set.Remove(first & SubGroupIdMask, second & SubGroupIdMask);
}

bool ZynCollisionGroupFilter::ContainsPair(uint32_t first, uint32_t second, const SubGroupPairSet& set) {
    return set.Contains(first, second);
}

void ZynCollisionGroupFilter::ClearPairs(SubGroupPairSet& set) { set.Clear(); }

namespace {

using G = CollisionGroup;
using M = CollisionMask;

// Each mask starts from all groups or none and is then narrowed or widened group by group.
struct MaskRecipe {
    M mask;
    bool all;
    G change[5];  // removed from "all", added to "none"; unused places stay None
};

const MaskRecipe MaskRecipes[] = {
    {M::None, false, {}},
    {M::All, true, {}},
    {M::Default, true, {G::Character}},
    {M::Octreeobjects, false, {G::Octreemoving, G::Octreestatic}},
    {M::Static, true, {G::Static, G::Kinematic, G::Octreestatic, G::Character}},
    {M::Ai, true, {G::Character}},
    {M::ComplexDocking, true, {G::Ai, G::AiSmallship, G::Masstraffic, G::Octreemoving, G::Character}},
    {M::Octree, true, {G::Static, G::Octreestatic, G::Character}},
    {M::Asteroid, true, {G::Character}},
    {M::Masstraffic, false, {G::Default, G::Sensor, G::Player, G::Projectile, G::Trigger}},
    {M::Player, true, {G::Character}},
    {M::Animatedplayerobject, true, {}},
    {M::SensorTrigger, true, {G::Sensor, G::Trigger}},
    {M::HighwayTrigger, true, {G::Static, G::Sensor, G::Octreestatic, G::Trigger}},
    {M::ProjectileRaycast, true, {G::Sensor, G::Trigger}},
    {M::PlayerprojectileRaycast, true, {G::Sensor, G::Trigger}},
    {M::Missile, false, {G::Projectile}},
    {M::Collectable, true, {G::Sensor, G::Trigger, G::Collectable}},
    {M::Bulletshield, false, {G::Projectile}},
    {M::Ships, false, {G::Player, G::Ai, G::AiSmallship, G::Masstraffic, G::Octreemoving}},
    {M::Smallships, true, {G::AiSmallship, G::Masstraffic, G::Character}},
    {M::ConstructionDefault, false, {G::ConstructionCollider}},
    {M::ConstructionCollider, false, {G::ConstructionDefault}},
    {M::PlayerRaycast, true, {G::Sensor, G::Trigger}},
    {M::PlayerRaycastNoplayer, true, {G::Sensor, G::Player, G::Trigger}},
    {M::PlayerFirstpersonCast, true, {G::Sensor, G::Trigger, G::Character}},
    {M::UiRaycast, true, {G::Sensor, G::Projectile, G::AiSmallship, G::Trigger}},
    {M::UiRaycastNoplayer, true, {G::Sensor, G::Player, G::Projectile, G::AiSmallship, G::Trigger}},
    {M::LensflareRaycast, true, {G::Sensor, G::AiSmallship, G::Masstraffic, G::Trigger}},
    {M::LensflareRaycastNoplayer, true, {G::Sensor, G::Player, G::AiSmallship, G::Masstraffic, G::Trigger}},
    {M::WhiskerRaycast, true, {G::Sensor, G::Ai, G::AiSmallship, G::Trigger}},
    {M::WhiskerRaycastNoplayer, true, {G::Sensor, G::Player, G::Ai, G::AiSmallship, G::Trigger}},
    {M::CrowdagentCast, true, {G::Kinematic, G::Character}},
    {M::Triggeronly, false, {G::Trigger}},
    {M::SignalleakLineofsight, true, {G::Sensor, G::Trigger}},
};
static_assert(std::size(MaskRecipes) == CollisionMaskCount, "one recipe per collision mask");

}  // namespace

void InitialiseCollisionMaskFilters(std::array<ZynCollisionGroupFilter, CollisionMaskCount>& filters) {
    for (const MaskRecipe& recipe : MaskRecipes) {
        ZynCollisionGroupFilter& filter = filters[static_cast<size_t>(recipe.mask)];
        filter.Initialise(recipe.all);
        for (const G group : recipe.change) {
            if (group == G::None)
                break;
            if (recipe.all)
                filter.RemoveGroup(group);
            else
                filter.AddGroup(group);
        }
    }
}

}  // namespace ZynPhys
