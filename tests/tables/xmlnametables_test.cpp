// The XML name tables of the game's formats: every key a writer can use reads back as
// itself, a name listed twice is declared as such, and misses are reported with their file.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "logcapture.h"
#include "tables/componentdbxmltables.h"
#include "tables/componenttables.h"
#include "tables/componentxmltable.h"
#include "tables/gamestartxmltable.h"
#include "tables/logtables.h"
#include "tables/savexmltable.h"
#include "tables/unlockxmltable.h"

namespace {

// One format behind one interface: what its writer and reader call, its key constants and
// the rows that repeat an earlier name.
struct Format {
    const char* name;
    const char* (*format)(int32_t);
    int32_t (*lookup)(const char*, const char*);
    std::span<const int32_t> keys;
    const ZynLib::LookupKeyNameBase& table;
    std::vector<int32_t> repeatedRows;
};

template <typename Table, size_t K>
Format Describe(const char* name, const Table& table, const int32_t (&keys)[K], std::vector<int32_t> repeated = {}) {
    using Base = typename Table::LookupKeyName;
    return {name, &Base::FormatXMLName, &Base::LookupName, std::span<const int32_t>(keys), table, repeated};
}

std::vector<Format> AllFormats() {
    return {
        Describe("SaveXML", U::GetSaveXMLTable(), U::SaveKey::kAll, {111}),
        Describe("ComponentXML", U::GetComponentXMLTable(), U::ComponentKey::kAll),
        Describe("GameStartXML", U::GetGameStartXMLTable(), U::GameStartKey::kAll),
        Describe("ComponentDBXML", U::GetComponentDBXMLTable(), U::ComponentDBKey::kAll),
        Describe("ComponentGroupDBXML", U::GetComponentGroupDBXMLTable(), U::ComponentGroupDBKey::kAll),
        Describe("UnlockDBXML", U::GetUnlockDBXMLTable(), U::UnlockDBKey::kAll),
        Describe("LibraryDBXML", U::GetLibraryDBXMLTable(), U::LibraryKey::kAll),
        Describe("ScenarioConfigXML", U::GetScenarioConfigXMLTable(), U::ScenarioConfigKey::kAll),
    };
}

// Whatever a writer writes under a key constant must be read back as that constant; the
// second "blocker" (row 111) is the one row that could not, so its constant is 110.
TEST(XMLNameTables, EveryKeyAWriterUsesSurvivesAWriteAndARead) {
    TestLog::Capture capture;
    for (const Format& f : AllFormats()) {
        ASSERT_EQ(f.keys.size() + 1, f.table.GetCount()) << f.name << ": one constant per named row";
        for (const int32_t key : f.keys) {
            const char* written = f.format(key);
            ASSERT_STRNE(written, "") << f.name << " key " << key;
            EXPECT_EQ(f.lookup(written, ""), key) << f.name << " \"" << written << "\"";
        }
    }
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(U::SaveKey::Blocker, 110);
    EXPECT_EQ(U::SaveKey::BlockerAgain, 110);
    EXPECT_EQ(U::SaveKey::order::BlockerAgain, 111);
    EXPECT_EQ(U::SaveKey::Blue, 112) << "the repeated row keeps its place: the names after it keep their ids";
}

// A row that repeats an earlier name cannot be read back as itself; each one is declared,
// so that no new duplicate slips into a list unnoticed.
TEST(XMLNameTables, OnlyDeclaredRowsRepeatAName) {
    for (const Format& f : AllFormats()) {
        std::vector<int32_t> repeated;
        for (size_t id = 1; id < f.table.GetCount(); ++id)
            if (f.table.FindId(f.table.GetEntries()[id].name) != int32_t(id))
                repeated.push_back(int32_t(id));
        EXPECT_EQ(repeated, f.repeatedRows) << f.name;
    }
    // The repeated row still prints its name, and the name reads as the first row.
    EXPECT_STREQ(U::SaveXMLTable::FormatXMLName(111), "blocker");
    EXPECT_EQ(U::SaveXMLTable::LookupName("blocker"), 110);
}

TEST(XMLNameTables, IdsWithoutANameAndUnknownNamesAreReportedWithTheirTable) {
    for (const Format& f : AllFormats()) {
        const int32_t count = int32_t(f.table.GetCount());
        for (const int32_t id : {0, count, -1}) {
            TestLog::Capture capture;
            EXPECT_STREQ(f.format(id), "") << f.name << " " << id;
            EXPECT_TRUE(capture.Heard("LookupKeyName::FormatXMLName(): The lookup ID " + std::to_string(id) +
                                      " does not exist in '" + f.name + "'"))
                << f.name << " " << id;
        }
        TestLog::Capture capture;
        EXPECT_EQ(f.lookup("no_such_name", "libraries/unlocks.xml"), 0) << f.name;
        EXPECT_TRUE(capture.Heard(std::string("LookupKeyName::LookupName(): The key name \"no_such_name\" is not "
                                              "recognized in lookup ") +
                                  f.name + ". Originated from: libraries/unlocks.xml"))
            << f.name;
    }
}

}  // namespace
