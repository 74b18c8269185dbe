// Flag tables: names joined by "|" both ways, numbers, unnamed bits, and the one 64-bit set.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "logcapture.h"
#include "tables/factiontables.h"
#include "tables/weapontables.h"

namespace {

using U::WeaponSystem;

TEST(FlagTables, WeaponSystemsReadFromNamesAndNumbers) {
    struct Case {
        const char* text;
        bool blanksSeparate;
        int32_t value;
    } cases[] = {
        {"drone|bomb", false, 3},
        {"bomb|drone", false, 3},
        {"drone bomb", true, 3},
        {"drone bomb", false, 0},          // the blank is dropped: "dronebomb" names nothing
        {"drone||bomb|", false, 3},        // empty pieces are skipped
        {"drone|laser|bomb", false, 3},    // an unknown piece is ignored
        {"drone;bomb", false, 1},          // ";" ends the text
        {" drone\t|\nbomb ", false, 3},    // tabs and line breaks never separate
        {"default", false, 4096},
        {"all", false, 0},
        {"Drone", false, 0},
        {"", false, 0},
        {"12", false, 12},
        {"-1", false, -1},
        {"%101", false, 5},
        {"0x4001", false, 0x4001},
    };
    TestLog::Capture capture;
    for (const Case& c : cases)
        EXPECT_EQ(int32_t(U::GetWeaponSystemTable().ParseFlags(c.text, c.blanksSeparate)), c.value)
            << '"' << c.text << '"' << (c.blanksSeparate ? " blanks separate" : "");
    EXPECT_EQ(int32_t(U::GetWeaponSystemTable().ParseFlags(nullptr)), 0);
    EXPECT_TRUE(capture.Messages().empty()) << "unknown flag names are ignored without a report";
}

TEST(FlagTables, WeaponSystemsPrintTheirNamedBitsOrTheWholeValueInHex) {
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "all"},
        {3, "drone|bomb"},
        {1 | 8192, "drone|tug"},
        {16385, "0x4001"},        // drone plus a bit without a name: the whole value
        {16384, "0x4000"},
        {-1, "0xffffffff"},       // a 32-bit table prints 32 bits
    };
    for (const Case& c : cases) {
        const std::string text = U::GetWeaponSystemTable().FormatFlags(WeaponSystem(c.value));
        EXPECT_EQ(text, c.text) << c.value;
        // Whatever is printed reads back as the value.
        EXPECT_EQ(int32_t(U::GetWeaponSystemTable().ParseFlags(text.c_str())), c.value) << text;
    }
}

TEST(FlagTables, DiplomacyExclusionFlagsUseAllSixtyFourBits) {
    const U::DiplomacyExclusionFlagTable& table = U::GetDiplomacyExclusionFlagTable();
    EXPECT_EQ(table.GetRows().size(), 65u);
    EXPECT_EQ(int64_t(table.FindValue("dlc1_1")), int64_t(1) << 20);
    EXPECT_EQ(int64_t(table.FindValue("dlc2_1")), int64_t(1) << 24);
    EXPECT_EQ(int64_t(table.FindValue("base_20")), 524288);

    const int64_t both = int64_t(U::DiplomacyExclusionFlag::Base1) | int64_t(U::DiplomacyExclusionFlag::Dlc11_4);
    EXPECT_LT(both, 0) << "the top bit makes the value negative";
    const std::string text = table.FormatFlags(U::DiplomacyExclusionFlag(both));
    EXPECT_EQ(text, "base_1|dlc11_4");
    EXPECT_EQ(int64_t(table.ParseFlags(text.c_str())), both);
    EXPECT_EQ(int64_t(table.ParseFlags("base_1 dlc11_4", true)), both);
    EXPECT_EQ(table.FormatFlags(U::DiplomacyExclusionFlag::None), "none");

    // Numbers are read and printed at 64 bits.
    EXPECT_EQ(int64_t(table.ParseFlags("1099511627776")), int64_t(1) << 40);
    EXPECT_EQ(int64_t(table.ParseFlags("0x8000000000000001")), both);
    EXPECT_EQ(table.FormatFlags(U::DiplomacyExclusionFlag(int64_t(1) << 40)), "dlc6_1");
    EXPECT_STREQ(table.FindName(U::DiplomacyExclusionFlag(INT64_MIN)), "dlc11_4");
    EXPECT_EQ(int64_t(table.ParseValue("4294967296", true, U::DiplomacyExclusionFlag::None)), int64_t(1) << 32);
}

TEST(FlagTables, FightRuleSettingMissesReadAsAValueNoRowHas) {
    const U::FightRuleSettingTable& table = U::GetFightRuleSettingTable();
    EXPECT_EQ(table.FindValue("hold"), U::FightRuleSetting::Hold);
    EXPECT_EQ(int32_t(table.FindValue("retreat")), 3);
    EXPECT_STREQ(table.FindName(U::FightRuleSetting(3)), "");
    EXPECT_EQ(table.ParseValue("retreat", false, U::FightRuleSetting::Hold), U::FightRuleSetting::Hold);
    EXPECT_EQ(table.ParseValue("engage;x", false, U::FightRuleSetting::Hold), U::FightRuleSetting::Engage);
}

}  // namespace
