// tables/weapontables.h
#pragma once
#include <cstdint>

#include "tables/nametable.h"

namespace U {

// The weapon systems an object may use, a flag set, one list of ROW(enumerator, name,
// value). Written as names joined by "|" (FormatFlags), read back with ParseFlags.
#define VESK_WEAPON_SYSTEMS(ROW)                                                                            \
    ROW(All, "all", 0) ROW(Drone, "drone", 1) ROW(Bomb, "bomb", 2) ROW(WeaponRepair, "weapon_repair", 4)     \
    ROW(WeaponStandard, "weapon_standard", 8) ROW(WeaponMining, "weapon_mining", 16)                         \
    ROW(MissileDumbfire, "missile_dumbfire", 32) ROW(MissileGuided, "missile_guided", 64)                    \
    ROW(Torpedo, "torpedo", 128) ROW(TurretShortrange, "turret_shortrange", 256)                             \
    ROW(TurretMidrange, "turret_midrange", 512) ROW(TurretLongrange, "turret_longrange", 1024)               \
    ROW(TurretMissile, "turret_missile", 2048) ROW(Default, "default", 4096) ROW(Tug, "tug", 8192)
enum class WeaponSystem : int32_t { VESK_WEAPON_SYSTEMS(VESK_TABLE_VALUED_ENUMERATOR) };
inline constexpr size_t WeaponSystemCount = 0 VESK_WEAPON_SYSTEMS(VESK_TABLE_VALUED_COUNT);

using WeaponSystemTable = Tables::NameTable<WeaponSystem, WeaponSystemCount>;

// The table, built on first use (and before the game's main work starts).
const WeaponSystemTable& GetWeaponSystemTable();

// This file's start-up initialiser.
void InitWeaponTables();

}  // namespace U
