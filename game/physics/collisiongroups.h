// physics/collisiongroups.h
#pragma once
#include <cstddef>
#include <cstdint>

namespace ZynPhys {

// What kind of thing a body is, for the finer collision rules. The values are the physics
// layer's; the registration tables give them their names ("none", "default", ...).
enum class CollisionGroup : int32_t {
    None,  // in no mask: a body of this group is never hit through a filter
    Default, Static, Kinematic, Debris, Sensor, Player, Projectile, Ai, AiSmallship, Masstraffic,
    Octreemoving, Octreestatic, Asteroid, Trigger, Collectable, Character, ConstructionDefault,
    ConstructionCollider,
};
inline constexpr size_t CollisionGroupCount = 19;

// Which groups a body or query collides with: the index of one of the 35 group filters every
// world owns. Named by the registration tables ("none", "all", ...).
enum class CollisionMask : int32_t {
    None, All, Default, Octreeobjects, Static, Ai, ComplexDocking, Octree, Asteroid, Masstraffic, Player,
    Animatedplayerobject, SensorTrigger, HighwayTrigger, ProjectileRaycast, PlayerprojectileRaycast, Missile,
    Collectable, Bulletshield, Ships, Smallships, ConstructionDefault, ConstructionCollider, PlayerRaycast,
    PlayerRaycastNoplayer, PlayerFirstpersonCast, UiRaycast, UiRaycastNoplayer, LensflareRaycast,
    LensflareRaycastNoplayer, WhiskerRaycast, WhiskerRaycastNoplayer, CrowdagentCast, Triggeronly,
    SignalleakLineofsight,
};
inline constexpr size_t CollisionMaskCount = 35;

}  // namespace ZynPhys
