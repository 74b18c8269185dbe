// Input identifiers: every name and number of the enumeration and code tables both ways.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "input/inputids.h"

namespace {

using namespace ZynIn;

TEST(InputIds, EveryNameAndNumberReadsBothWays) {
    struct Table { const char* what; const InputEnumTable& table; size_t rows; uint32_t unknown; } tables[] = {
        {"ContextID", ContextTable(), 79, 77},      {"ContextRequesterID", RequesterTable(), 22, 0},
        {"ActionID", ActionTable(), 284, 0},        {"StateID", StateTable(), 124, 0},
        {"RangeID", RangeTable(), 39, 0},           {"InputFeedback", FeedbackTable(), 34, 0},
        {"SourceID", SourceTable(), 34, 32},        {"KeycodeID", KeycodeTable(), 584, 0},
        {"JoyAxisID", JoyAxisTable(), 68, 0},       {"XButtonID", XButtonTable(), 332, 73},
        {"MouseAxisID", MouseAxisTable(), 28, 6},   {"MouseButtonID", MouseButtonTable(), 56, 13},
        {"CompassInputID", CompassInputTable(), 9, 0},
    };
    for (const Table& t : tables) {
        ASSERT_EQ(t.table.RowCount(), t.rows) << t.what;
        std::set<std::string> names;
        for (size_t i = 0; i < t.table.RowCount(); ++i) {
            const ZynLib::LookupKeyEntry& row = t.table.Rows()[i];
            EXPECT_TRUE(names.insert(row.name).second) << t.what << " repeats " << row.name;
            const uint32_t value = uint32_t(row.id);
            // A name reads as its number, unless it is the table's own name for "unknown".
            if (value != t.unknown) {
                EXPECT_EQ(t.table.FromName(row.name), value) << t.what << " " << row.name;
            }
            // Where two names share a number (the VR button names), the first answers.
            EXPECT_EQ(t.table.FromName(t.table.ToName(value)), value) << t.what;
        }
        EXPECT_EQ(t.table.FromName("NO_SUCH_NAME"), t.unknown) << t.what;
    }
}

TEST(InputIds, SpotValuesAndGaps) {
    struct Case { const InputEnumTable& table; const char* name; uint32_t value; } cases[] = {
        {ContextTable(), "INPUT_CONTEXT_EMPTY", 76},
        {ContextTable(), "INPUT_CONTEXT_INVALID", 0},
        {ContextTable(), "input_context_empty", 77},   // names are case-sensitive
        {RequesterTable(), "INPUT_CONTEXT_REQUESTER_CONTROLLERMOUSE", 19},
        {ActionTable(), "INPUT_ACTION_ADDON_DETAILMONITORHELPER_PIN", 384},
        {ActionTable(), "INPUT_ACTION_TOGGLECURSOR", 6},
        {StateTable(), "INPUT_STATE_TARGETMOUSE_SELECT_AND_INTERACT", 132},
        {RangeTable(), "INPUT_RANGE_WIDGET_MOUSEWHEEL_SHIFT", 34},
        {RangeTable(), "INPUT_RANGE_COMPASSMENU_SCROLL_X", 36},
        {FeedbackTable(), "toofar", 32},
        {KeycodeTable(), "INPUT_KEYCODE_1", 2},
        {KeycodeTable(), "INPUT_KEYCODE_0_SHIFT_CONTROL", 0x30B},
        {KeycodeTable(), "INPUT_KEYCODE_MEDIASELECT", 237},
        {JoyAxisTable(), "INPUT_JOYAXIS_3RR_MOD1_MOD2", 0xC0E},
        {XButtonTable(), "INPUT_GRIP_MOD2", 0x812},
        {XButtonTable(), "INPUT_XBUTTON_DPAD_UP_LEFT", 72},
        {MouseButtonTable(), "INPUT_MOUSEBUTTON_LEFT_RIGHT", 11},
        {MouseAxisTable(), "INPUT_MOUSEAXIS_X_RAW_SHIFT", 0x104},
        {SourceTable(), "INPUT_SOURCE_JOYBUTTONS_8", 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table.FromName(c.name), c.value) << c.name;
    EXPECT_STREQ(RangeTable().ToName(35), "");   // there is no range 35
    EXPECT_STREQ(XButtonTable().ToName(18), "INPUT_XBUTTON_18");
    EXPECT_STREQ(FeedbackTable().ToName(0), "");
    EXPECT_EQ(GetInputXMLName(InputXMLKey::Sinceversion), "sinceversion");
    EXPECT_EQ(GetInputXMLName(99), "99");
}

TEST(InputIds, DataFileTokensAndNumbers) {
    EXPECT_EQ(KeycodeTable().Parse(" INPUT_KEYCODE_A ;x", 0, false), 30u);
    EXPECT_EQ(KeycodeTable().Parse("0x1E", 0, true), 30u);
    EXPECT_EQ(KeycodeTable().Parse("0x1E", 0, false), 0u);
    EXPECT_EQ(XButtonTable().Parse("bogus", 73, true), 73u);
}

}  // namespace
