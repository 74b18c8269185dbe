// tables/weapontables.cpp
#include "tables/weapontables.h"

namespace U {

namespace {

VESK_TABLE_VALUED_ENUM_SOURCE(kWeaponSystemRows, WeaponSystem, VESK_WEAPON_SYSTEMS)

}  // namespace

const WeaponSystemTable& GetWeaponSystemTable() {
    static const WeaponSystemTable table("WeaponSystem", WeaponSystem::All, "", kWeaponSystemRows);
    return table;
}

void InitWeaponTables() { GetWeaponSystemTable(); }

}  // namespace U
