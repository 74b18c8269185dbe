// The game-start loadout entry writer: which attributes it sets, in which order.
#include "tables/gamestartloadout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZynLib::XMLNode;

// "key=value" for every attribute, in order.
std::string Dump(const XMLNode& node) {
    std::string out;
    for (const ZynLib::XMLAttribute& a : node.attributes)
        out += std::to_string(a.key) + "=" + a.value + ";";
    return out;
}

const char* WeaponModeName(int32_t mode) {
    switch (mode) {
        case 1: return "defend";
        case 2: return "attackenemies";
        default: return nullptr;
    }
}

TEST(GameStartLoadoutEntry, WritesItsAttributesInFileOrder) {
    namespace K = U::GameStartKey;
    const std::vector<std::string> groups = {"group_primary", "group_secondary"};
    const U::LoadoutNames names{groups, &WeaponModeName};
    auto at = [](int32_t key, const char* value) { return std::to_string(key) + "=" + value + ";"; };
    const std::string macro = at(K::Macro, "weapon_gen_s_laser_01_mk1");

    struct Case {
        const char* what;
        const char* path;
        uint32_t group;
        int32_t minimum, maximum;
        bool percent, optional;
        const char* ammunition;
        int32_t weaponMode;
        std::string dump;
    } cases[] = {
        {"counts of one write no amount", "../con_weapon_01", 0, 1, 1, false, false, "", 0,
         macro + at(K::Path, "../con_weapon_01") + at(K::Group, "group_primary")},
        {"equal counts write exact; a path of .. is left out", "..", 1, 4, 4, false, false, "", 0,
         macro + at(K::Group, "group_secondary") + at(K::Exact, "4")},
        {"minimum 2 and maximum 1 write min only", "", U::kInvalidLoadoutGroup, 2, 1, false, false, "", 0,
         macro + at(K::Path, "") + at(K::Group, "") + at(K::Min, "2")},
        {"minimum 1 and maximum 4 write max only; a group beyond the list is empty", "", 2, 1, 4, true, true,
         "ammo_gen_s_mine_01_mk1", 2,
         macro + at(K::Path, "") + at(K::Group, "") + at(K::Max, "4") + at(K::Percent, "1") + at(K::Optional, "1") +
             at(K::Ammunition, "ammo_gen_s_mine_01_mk1") + at(K::WeaponMode, "attackenemies")},
        {"a weapon mode without a name is written as its number", "..", U::kInvalidLoadoutGroup, 3, 5, false, false,
         "", 9, macro + at(K::Group, "") + at(K::Min, "3") + at(K::Max, "5") + at(K::WeaponMode, "9")},
    };
    for (const Case& c : cases) {
        U::GameStartLoadoutEntry entry;
        entry.macro = "weapon_gen_s_laser_01_mk1";
        entry.path = c.path;
        entry.group = c.group;
        entry.minimum = c.minimum;
        entry.maximum = c.maximum;
        entry.percent = c.percent;
        entry.optional = c.optional;
        entry.ammunition = c.ammunition;
        entry.weaponMode = c.weaponMode;
        XMLNode node;
        entry.WriteAttributes(node, names);
        EXPECT_EQ(Dump(node), c.dump) << c.what;
    }
}

}  // namespace
