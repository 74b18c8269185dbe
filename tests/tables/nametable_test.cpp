// Name tables: the tie-breaks and misses of both lookup directions, on small tables made
// to show each rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "logcapture.h"
#include "tables/nametable.h"

namespace {

using Tables::NameTable;
using ZynLib::LookupKeySource;

// Aliases share a value, two rows share a name, names differ only in length or case, and
// the end record carries an "_ENUMSIZE" name.
enum class TestButton : int32_t {};
const LookupKeySource kButtonRows[] = {
    {"", 0},          {"match", 1},   {"match_build", 2}, {"BUTTON_12", 3}, {"THUMBREST", 3},
    {"dup", 5},       {"dup", 6},     {"Cr", 7},          {"abs", 8},       {"", 9},
    {"TEST_BUTTON_ENUMSIZE", 10},
};
const NameTable<TestButton, 10> kButtons("TestButton", TestButton{0}, "", kButtonRows);

// No unnamed row, and the invalid value is that of a named row far past the others.
enum class TestWake : int32_t {};
const LookupKeySource kWakeRows[] = {{"timer", 1}, {"signal", 2}, {"invalid", 65535}, {"", 0}};
const NameTable<TestWake, 3> kWake("TestWake", TestWake{65535}, "", kWakeRows);

// The invalid name is a row's own name, as in the collision tables.
enum class TestGroup : int32_t {};
const LookupKeySource kGroupRows[] = {{"none", 0}, {"ai", 1}, {"ai_smallship", 2}, {"", 3}};
const NameTable<TestGroup, 3> kGroups("TestGroup", TestGroup{0}, "none", kGroupRows);

TEST(NameTable, NamesAnswerExactlyWithTheFirstRowOnTies) {
    struct Case {
        const char* name;
        int32_t value;
    } cases[] = {
        {"match", 1}, {"match_build", 2},                      // shorter first in name order, both found
        {"matc", 0},  {"match_buil", 0},  {"match_builds", 0},  // no prefix matches
        {"dup", 5},                                            // a shared name reads as its first row
        {"", 0},                                               // the first of two unnamed rows
        {"Cr", 7},    {"abs", 8},         {"cr", 0}, {"ABS", 0}, // case-sensitive, upper case sorts first
        {"TEST_BUTTON_ENUMSIZE", 0},                           // the end record is not a row
        {"THUMBREST", 3}, {"BUTTON_12", 3},
    };
    TestLog::Capture capture;
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int32_t>(kButtons.FindValue(c.name)), c.value) << c.name;
    EXPECT_EQ(static_cast<int32_t>(kButtons.FindValue(static_cast<const char*>(nullptr))), 0);
    EXPECT_TRUE(capture.Messages().empty()) << "quiet lookups never report";
}

TEST(NameTable, ValuesAnswerWithTheFirstRowOrTheInvalidName) {
    struct Case {
        int32_t value;
        const char* name;
    } cases[] = {
        {3, "BUTTON_12"},   // aliases: the row first in the list names the value
        {6, "dup"}, {5, "dup"},
        {0, ""}, {9, ""},
        {4, ""},            // between rows
        {10, ""},           // the end record's value is not a row
        {-1, ""}, {INT32_MAX, ""},
    };
    TestLog::Capture capture;
    for (const Case& c : cases)
        EXPECT_STREQ(kButtons.FindName(TestButton{c.value}), c.name) << c.value;
    EXPECT_TRUE(capture.Messages().empty()) << "quiet lookups never report";
}

TEST(NameTable, InvalidValueAndNameAreThoseTheTableWasGiven) {
    // Without an unnamed row the empty name is simply unknown.
    EXPECT_EQ(kWake.FindValue(""), TestWake{65535});
    EXPECT_EQ(kWake.FindValue("sleep"), TestWake{65535});
    EXPECT_EQ(kWake.FindValue("timer"), TestWake{1});
    EXPECT_STREQ(kWake.FindName(TestWake{65535}), "invalid");
    EXPECT_STREQ(kWake.FindName(TestWake{0}), "");

    // Where the invalid name is a row's name, a miss and that row read alike.
    EXPECT_EQ(kGroups.FindValue("ai"), TestGroup{1});
    EXPECT_EQ(kGroups.FindValue("a"), TestGroup{0});
    EXPECT_STREQ(kGroups.FindName(TestGroup{7}), "none");
    EXPECT_STREQ(kGroups.FindName(TestGroup{0}), "none");
    EXPECT_STREQ(kGroups.GetInvalidName(), "none");
    EXPECT_EQ(kGroups.GetInvalidValue(), TestGroup{0});
}

TEST(NameTable, RowsKeepListOrderAndTheTableIsItsTypesOne) {
    const auto rows = kButtons.GetRows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_STREQ(rows[3].name, "BUTTON_12");
    EXPECT_STREQ(rows[4].name, "THUMBREST");
    EXPECT_EQ(rows[2].length, 11u);
    EXPECT_EQ(kButtons.GetTableName(), "TestButton");
    EXPECT_EQ((ZynLib::LookupKeyName<TestButton, 10>::Get()), &kButtons);
}

}  // namespace
