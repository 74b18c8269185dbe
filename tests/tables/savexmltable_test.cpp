// The savegame name table: ids are list positions, not the alphabet, and the names the
// savegame code uses by value sit at their ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "logcapture.h"
#include "tables/savexmltable.h"

namespace {

TEST(SaveXMLTable, IsTheRegisteredTableWithItsListedIds) {
    const U::SaveXMLNameTable& table = U::GetSaveXMLTable();
    ASSERT_EQ(U::SaveXMLTable::Get(), &table);
    EXPECT_EQ(table.GetTableName(), "SaveXML");
    EXPECT_EQ(table.GetCount(), 1338u);

    struct Case { const char* name; int32_t id; } cases[] = {
        {"a", 1}, {"zonewide", 1337},
        // the keys the savegame code uses by value
        {"blocker", U::SaveKey::Blocker}, {"build", U::SaveKey::Build}, {"fleetmanager", U::SaveKey::Fleetmanager},
        {"info", U::SaveKey::Info}, {"notifications", U::SaveKey::Notifications}, {"reward", U::SaveKey::Reward},
        {"savegame", U::SaveKey::Savegame}, {"signature", U::SaveKey::Signature}, {"ui", U::SaveKey::Ui},
        {"ventures", U::SaveKey::Ventures}, {"version", U::SaveKey::Version},
        // names out of alphabetical order keep their positions
        {"praxa", 43}, {"angle", 44}, {"missiles", 657}, {"missilecapacity", 658}, {"targetspeed", 775},
        {"page", 776}, {"blocker", 110},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U::SaveXMLTable::LookupName(c.name), c.id) << c.name;
        EXPECT_STREQ(U::SaveXMLTable::FormatXMLName(c.id), c.name) << c.id;
    }
    // The second "blocker" is written under the same name and so never read back as 111.
    EXPECT_STREQ(U::SaveXMLTable::FormatXMLName(111), "blocker");
    EXPECT_STREQ(U::SaveXMLTable::FormatXMLName(112), "blue");

    // Every id has exactly its position, and every name but "blocker" reads back to its own id.
    for (int32_t id = 1; id < 1338; ++id) {
        const ZynLib::LookupKeyEntry& row = table.GetRows()[size_t(id)];
        ASSERT_EQ(row.id, id);
        ASSERT_GT(row.length, 0u) << id;
        if (id != 111) {
            ASSERT_EQ(table.FindId(row.name), id) << row.name;
        }
    }
}

TEST(SaveXMLTable, UnknownNamesAndIdZeroAreReported) {
    struct Case { const char* name; const char* message; } cases[] = {
        {"Blocker", "LookupKeyName::LookupName(): The key name \"Blocker\" is not recognized in lookup SaveXML."},
        {"block", "LookupKeyName::LookupName(): The key name \"block\" is not recognized in lookup SaveXML."},
        {"", "LookupKeyName::LookupName(): The key name \"\" is not recognized in lookup SaveXML."},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        EXPECT_EQ(U::SaveXMLTable::LookupName(c.name), 0) << c.name;
        EXPECT_TRUE(capture.Heard(c.message)) << c.name;
    }
    TestLog::Capture capture;
    EXPECT_STREQ(U::SaveXMLTable::FormatXMLName(0), "");
    EXPECT_TRUE(capture.Heard("LookupKeyName::FormatXMLName(): The lookup ID 0 does not exist in 'SaveXML'"));
    EXPECT_STREQ(U::SaveXMLTable::FormatXMLName(1338), "");
}

}  // namespace
