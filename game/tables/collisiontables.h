// tables/collisiontables.h
#pragma once
#include <string>

#include "physics/collisiongroups.h"
#include "tables/nametable.h"

namespace ZynPhys {

using CollisionGroupTable = Tables::NameTable<CollisionGroup, CollisionGroupCount>;
using CollisionMaskTable = Tables::NameTable<CollisionMask, CollisionMaskCount>;

// The tables, built on first use; both answer "none" (value 0) for what they do not know.
const CollisionGroupTable& GetCollisionGroupTable();
const CollisionMaskTable& GetCollisionMaskTable();

// A sensor's mask from its saved "collisionmask" text. An unknown name, a null text and
// "none" itself give "sensor_trigger", the mask every sensor has by default.
CollisionMask SensorCollisionMaskFromText(const char* text);
// The saved form of a sensor's mask: its name, or its decimal value when it has no name
// of its own ("none", or a value past the table), so the file still shows what it held.
std::string SensorCollisionMaskToText(CollisionMask mask);

// This file's start-up initialiser: builds its tables in their fixed order.
void InitCollisionTables();

}  // namespace ZynPhys
