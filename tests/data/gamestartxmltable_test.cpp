// The game start format's name table: its size, the ids stored files rely on, and the key
// constants agreeing with it.
#include <gtest/gtest.h>

#include "tables/gamestartxmltable.h"

namespace {

TEST(GameStartXMLTable, NamesKeepTheirIds) {
    const U::GameStartXMLNameTable& table = U::GetGameStartXMLTable();
    EXPECT_EQ(table.GetCount(), 240u);
    EXPECT_EQ(U::GameStartXMLTable::Get(), &table);
    namespace K = U::GameStartKey;
    struct Case {
        const char* name;
        int32_t id;
    } cases[] = {
        {"accesslicence", K::Accesslicence}, {"factions", 56},   {"faction", 57},      {"introvoice", 83},
        {"interior", 84},                    {"pilot", 136},     {"percent", 137},     {"kairon", K::Kairon},
        {"weaponmode", K::WeaponMode},       {"zone", 239},      {"gamestarts", K::Gamestarts},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.FindId(c.name), c.id) << c.name;
        EXPECT_STREQ(table.FindName(U::GameStartXML(c.id)), c.name) << c.id;
    }
    EXPECT_EQ(table.FindId("no_such_name"), 0);
    EXPECT_STREQ(table.FindName(U::GameStartXML(240)), "");
    // Every row's id is its position.
    for (size_t i = 0; i < table.GetRows().size(); ++i)
        EXPECT_EQ(table.GetRows()[i].id, int32_t(i)) << table.GetRows()[i].name;
}

}  // namespace
