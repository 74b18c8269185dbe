// Attribute helpers of typed XML nodes and the game-start loadout entry writer.
#include "zynlib/xml/xmlattribute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zynlib/assets/gamestartloadout.h"

namespace {

using ZynLib::XMLNode;

// "key=value" for every attribute, in order.
std::string Dump(const XMLNode& node) {
    std::string out;
    for (const ZynLib::XMLAttribute& a : node.attributes)
        out += std::to_string(a.key) + "=" + a.value + ";";
    return out;
}

TEST(XMLAttribute, SettingAKeyTwiceKeepsOneAttributeWithTheSecondText) {
    XMLNode node;
    node.SetAttribute(3, "first");
    node.SetAttribute(4, "other");
    node.SetAttribute(3, "second");
    node.SetAttribute(4, "");
    EXPECT_EQ(Dump(node), "3=second;4=;");  // an empty text is still an attribute
}

TEST(XMLAttribute, SetIfNotDefaultSkipsOnlyTheDefaultText) {
    struct Case {
        const char* text;
        const char* defaultText;
        const char* dump;
    } cases[] = {
        {"", "", ""},
        {"value", "", "1=value;"},
        {"same", "same", ""},
        {"Same", "same", "1=Same;"},  // compared byte for byte
        {"sam", "same", "1=sam;"},
        {"", "default", "1=;"},
    };
    for (const Case& c : cases) {
        XMLNode node;
        ZynLib::SetAttributeIfNotDefault(node, 1, c.text, c.defaultText);
        EXPECT_EQ(Dump(node), c.dump) << c.text << " / " << c.defaultText;
    }
}

TEST(XMLAttribute, SetFloatWritesThePrecisionAsked) {
    XMLNode node;
    ZynLib::SetAttributeFloat(node, 2, 2, 1.234f);
    ZynLib::SetAttributeFloat(node, 5, 0, 2.0f);
    EXPECT_EQ(Dump(node), "2=1.23;5=2;");
    ZynLib::SetAttributeFloat(node, 2, 1, 0.5f);  // replaces, as every set does
    EXPECT_EQ(Dump(node), "2=0.5;5=2;");
}

TEST(XMLAttribute, BoolsReadTheKnownWordsInAnyCaseAndElseTheDefault) {
    struct Case {
        const char* text;  // null: no attribute
        bool whenFalse;    // the answer with default false
        bool whenTrue;     // the answer with default true
    } cases[] = {
        {"1", true, true},    {"true", true, true},   {"Yes", true, true},  {"TRUE", true, true},
        {"0", false, false},  {"False", false, false}, {"no", false, false},
        {"2", false, true},   {"", false, true},       {"yes ", false, true}, {nullptr, false, true},
    };
    for (const Case& c : cases) {
        XMLNode node;
        if (c.text)
            node.SetAttribute(7, c.text);
        EXPECT_EQ(ZynLib::GetAttributeBool(node, 7, false), c.whenFalse) << (c.text ? c.text : "(none)");
        EXPECT_EQ(ZynLib::GetAttributeBool(node, 7, true), c.whenTrue) << (c.text ? c.text : "(none)");
    }
}

TEST(XMLAttribute, OnlyTheFirstAttributeWithTheKeyCounts) {
    XMLNode node;
    node.attributes.push_back(ZynLib::XMLAttribute(7, "maybe"));
    node.attributes.push_back(ZynLib::XMLAttribute(7, "yes"));
    EXPECT_FALSE(ZynLib::GetAttributeBool(node, 7, false));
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
