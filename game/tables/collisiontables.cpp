// tables/collisiontables.cpp
#include "tables/collisiontables.h"

#include <string_view>

namespace ZynPhys {

namespace {

using Tables::Row;
using G = CollisionGroup;
using M = CollisionMask;

constexpr ZynLib::LookupKeySource kCollisionGroupRows[] = {
    Row("none", G::None), Row("default", G::Default), Row("static", G::Static), Row("kinematic", G::Kinematic),
    Row("debris", G::Debris), Row("sensor", G::Sensor), Row("player", G::Player), Row("projectile", G::Projectile),
    Row("ai", G::Ai), Row("ai_smallship", G::AiSmallship), Row("masstraffic", G::Masstraffic),
    Row("octreemoving", G::Octreemoving), Row("octreestatic", G::Octreestatic), Row("asteroid", G::Asteroid),
    Row("trigger", G::Trigger), Row("collectable", G::Collectable), Row("character", G::Character),
    Row("construction_default", G::ConstructionDefault), Row("construction_collider", G::ConstructionCollider),
    {"", int32_t(CollisionGroupCount)},   // end record
};

constexpr ZynLib::LookupKeySource kCollisionMaskRows[] = {
    Row("none", M::None), Row("all", M::All), Row("default", M::Default), Row("octreeobjects", M::Octreeobjects),
    Row("static", M::Static), Row("ai", M::Ai), Row("complex_docking", M::ComplexDocking), Row("octree", M::Octree),
    Row("asteroid", M::Asteroid), Row("masstraffic", M::Masstraffic), Row("player", M::Player),
    Row("animatedplayerobject", M::Animatedplayerobject), Row("sensor_trigger", M::SensorTrigger),
    Row("highway_trigger", M::HighwayTrigger), Row("projectile_raycast", M::ProjectileRaycast),
    Row("playerprojectile_raycast", M::PlayerprojectileRaycast), Row("missile", M::Missile),
    Row("collectable", M::Collectable), Row("bulletshield", M::Bulletshield), Row("ships", M::Ships),
    Row("smallships", M::Smallships), Row("construction_default", M::ConstructionDefault),
    Row("construction_collider", M::ConstructionCollider), Row("player_raycast", M::PlayerRaycast),
    Row("player_raycast_noplayer", M::PlayerRaycastNoplayer), Row("player_firstperson_cast", M::PlayerFirstpersonCast),
    Row("ui_raycast", M::UiRaycast), Row("ui_raycast_noplayer", M::UiRaycastNoplayer),
    Row("lensflare_raycast", M::LensflareRaycast), Row("lensflare_raycast_noplayer", M::LensflareRaycastNoplayer),
    Row("whisker_raycast", M::WhiskerRaycast), Row("whisker_raycast_noplayer", M::WhiskerRaycastNoplayer),
    Row("crowdagent_cast", M::CrowdagentCast), Row("triggeronly", M::Triggeronly),
    Row("signalleak_lineofsight", M::SignalleakLineofsight),
    {"", int32_t(CollisionMaskCount)},   // end record
};

}  // namespace

const CollisionGroupTable& GetCollisionGroupTable() {
    // Function-local, so a caller in another file's static initialiser finds it built.
    static const CollisionGroupTable table("CollisionGroup", G::None, "none", kCollisionGroupRows);
    return table;
}

const CollisionMaskTable& GetCollisionMaskTable() {
    static const CollisionMaskTable table("CollisionMask", M::None, "none", kCollisionMaskRows);
    return table;
}

CollisionMask SensorCollisionMaskFromText(const char* text) {
    const CollisionMask mask = GetCollisionMaskTable().FindValue(text);
    return mask == M::None ? M::SensorTrigger : mask;
}

std::string SensorCollisionMaskToText(CollisionMask mask) {
    const CollisionMaskTable& table = GetCollisionMaskTable();
    const char* name = table.FindName(mask);
    // By text: row 0 is named "none" too, and it must be written as a number as well.
    if (std::string_view(name) == table.GetInvalidName())
        return std::to_string(static_cast<int32_t>(mask));
    return name;
}

void InitCollisionTables() {
    GetCollisionGroupTable();
    GetCollisionMaskTable();
}

}  // namespace ZynPhys
