// Input profiles: the entry rules of a plain load, the merge (sinceversion window, match,
// removal, copyfrom, conflict guard), the fallback from a broken personal file, and the
// saved form.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fileiotree.h"
#include "input/inputprofile.h"
#include "logcapture.h"
#include "xmlgamefolder.h"

namespace {

using namespace ZynIn;
namespace fs = std::filesystem;

class InputProfileTest : public testing::Test {
protected:
    void SetUp() override {
        files_ = std::make_unique<TestFiles::XMLGameFolder>();
    }
    void TearDown() override {
        files_.reset();
    }
    void Library(const std::string& name, const std::string& body) {
        TestFiles::WriteFile(files_->tree.game + "libraries/" + name + ".xml", body);
    }
    void Personal(const std::string& file, const std::string& body) {
        TestFiles::WriteFile(files_->tree.Personal() + file, body);
    }
    static std::vector<InputBinding> Bindings(const BindingMap& map, uint32_t id) {
        std::vector<InputBinding> found;
        auto [first, last] = map.equal_range(id);
        for (auto at = first; at != last; ++at)
            found.push_back(at->second);
        return found;
    }
    static InputBinding Key(uint32_t code, uint8_t toggle = 0) { return {1, code, 0, toggle}; }

    std::unique_ptr<TestFiles::XMLGameFolder> files_;
};

constexpr uint32_t kStop = 123;          // INPUT_ACTION_STOP
constexpr uint32_t kPause = 117;         // INPUT_ACTION_PAUSE
constexpr uint32_t kMatchSpeed = 91;     // INPUT_STATE_MATCH_SPEED
constexpr uint32_t kBoost = 17;          // INPUT_STATE_BOOST
constexpr uint32_t kYaw = 1;             // INPUT_RANGE_STEERING_YAW
constexpr uint32_t kA = 30, kB = 48, kC = 46, kD = 32;   // INPUT_KEYCODE_A, _B, _C, _D

TEST_F(InputProfileTest, PlainLoadAppliesTheEntryRules) {
    Library("inputmap", R"(<inputmap version="5" id="3">
      <config><param name="deadzone" value="30"/></config>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_B" removed="true"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_C" sdl="false"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_JOYAXES" code="INPUT_JOYAXIS_X"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_JOYAXES" code="INPUT_JOYAXIS_Y" sgn="-1"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="0x20"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_NOPE"/>
      <state id="INPUT_STATE_BOOST" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A_SHIFT" toggle="YES"/>
      <state id="INPUT_STATE_BOOST" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_B" toggle="on"/>
      <range id="INPUT_RANGE_STEERING_YAW" source="INPUT_SOURCE_JOYAXES" code="INPUT_JOYAXIS_RX" sgn="-1"/>
      <range id="INPUT_RANGE_STEERING_YAW" source="INPUT_SOURCE_MOUSEAXES" code="INPUT_MOUSEAXIS_X_RAW_SHIFT"/>
      <range id="INPUT_RANGE_STEERING_YAW" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_C"/>
      <bogus id="x" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_C"/>
      <bogus id="nosource"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_UNKNOWN" code="INPUT_KEYCODE_C"/>
    </inputmap>)");
    TestLog::Capture log;
    InputProfile profile;
    ASSERT_TRUE(profile.LoadFile("inputmap", true, false));
    EXPECT_EQ(profile.version, 5u);
    EXPECT_EQ(profile.maxversion, 5u);
    EXPECT_EQ(profile.id, 3u);
    EXPECT_EQ(profile.GetParamInt("deadzone", 25), 30);
    // Loaded once although listed twice; removed, non-SDL, sgn-less axis and unknown codes dropped.
    const std::vector<InputBinding> stop = {Key(kA), {2, 2, -1, 0}, Key(kD)};
    EXPECT_EQ(Bindings(profile.actions, kStop), stop);
    const std::vector<InputBinding> boost = {Key(0x11E, 1), Key(kB, 0)};
    EXPECT_EQ(Bindings(profile.states, kBoost), boost);
    // A range keeps its axes whole; the raw mouse axis reads as the plain one without modifiers.
    const std::vector<InputBinding> yaw = {{2, 4, 0, 0}, {18, 1, 0, 0}};
    EXPECT_EQ(Bindings(profile.ranges, kYaw), yaw);
    EXPECT_TRUE(log.Heard("Input mapping profile contains an invalid tag: 0"));
    EXPECT_TRUE(log.Heard("Input mapping profile contains an invalid input source ID: nosource"));
    EXPECT_TRUE(log.Heard("Input mapping profile contains an invalid input source ID: INPUT_ACTION_STOP"));
}

TEST_F(InputProfileTest, MergeTakesNewerEntriesOnly) {
    Personal("inputmap.xml", R"(<inputmap version="5">
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_B"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_C"/>
      <action id="INPUT_ACTION_PAUSE" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_D"/>
      <state id="INPUT_STATE_MATCH_SPEED" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_D" toggle="1"/>
    </inputmap>)");
    Library("inputmap", R"(<inputmap version="7">
      <state id="INPUT_STATE_BOOST" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_X" sinceversion="5"/>
      <state id="INPUT_STATE_BOOST" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_Y" sinceversion="6"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" match="INPUT_KEYCODE_B" removed="1" sinceversion="6"/>
      <action id="INPUT_ACTION_PAUSE" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_P" match="INPUT_KEYCODE_D" sinceversion="6"/>
      <action id="INPUT_ACTION_PAUSE" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_Q" match="INPUT_KEYCODE_Z" sinceversion="6"/>
      <state id="INPUT_STATE_BOOST" source="INPUT_SOURCE_KEYBOARD" copyfrom="INPUT_STATE_MATCH_SPEED" code="1" sinceversion="7"/>
      <state id="INPUT_STATE_BOOST" source="INPUT_SOURCE_MOUSEBUTTONS" copyfrom="INPUT_STATE_MATCH_SPEED" code="1" sinceversion="7"/>
    </inputmap>)");
    InputProfile profile;
    ASSERT_TRUE(profile.LoadFile("inputmap", true, false));
    ASSERT_TRUE(profile.LoadFile("inputmap", false, true));
    EXPECT_EQ(profile.version, 7u);
    // The removal names B: A and C stay.
    EXPECT_EQ(Bindings(profile.actions, kStop), (std::vector<InputBinding>{Key(kA), Key(kC)}));
    // D was replaced by P; the match on Z (not the player's any more) adds nothing.
    EXPECT_EQ(Bindings(profile.actions, kPause), (std::vector<InputBinding>{Key(25)}));
    // Y from version 6; X from 5 is old; copyfrom takes the player's key and its toggle
    // in place of the element's own code, and finds no mouse binding to copy.
    EXPECT_EQ(Bindings(profile.states, kBoost), (std::vector<InputBinding>{Key(21), Key(kD, 1)}));

    // Merging the same default again changes nothing.
    const InputProfile before(profile);
    ASSERT_TRUE(profile.LoadFile("inputmap", false, true));
    EXPECT_EQ(profile.actions, before.actions);
    EXPECT_EQ(profile.states, before.states);
}

TEST_F(InputProfileTest, MergeFromANewerProfileTakesTheDefaultVersion) {
    Personal("inputmap.xml", R"(<inputmap version="20"/>)");
    Library("inputmap", R"(<inputmap version="12">
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A" sinceversion="11"/>
    </inputmap>)");
    InputProfile profile;
    ASSERT_TRUE(profile.LoadFile("inputmap", true, false));
    ASSERT_TRUE(profile.LoadFile("inputmap", false, true));
    EXPECT_EQ(profile.version, 12u);
    EXPECT_TRUE(profile.actions.empty());
}

TEST_F(InputProfileTest, ConflictGuardHonoursExcludedContextsAndForce) {
    Personal("inputmap.xml", R"(<inputmap version="1">
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/>
    </inputmap>)");
    Library("inputmap", R"(<inputmap version="2">
      <action id="INPUT_ACTION_PAUSE" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A" sinceversion="2"/>
      <state id="INPUT_STATE_BOOST" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A" sinceversion="2"/>
      <state id="INPUT_STATE_MATCH_SPEED" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A" sinceversion="2" force="1"/>
    </inputmap>)");
    ContextFunctionIndex contexts;
    contexts.Declare(FunctionKind::Action, kStop, 15);   // SHIP
    contexts.Declare(FunctionKind::Action, kPause, 15);  // the same context: a clash
    contexts.Declare(FunctionKind::State, kBoost, 19);   // MAP, which excludes SHIP
    contexts.Exclude(19, 15);
    contexts.Declare(FunctionKind::State, kMatchSpeed, 15);
    InputProfile profile;
    ASSERT_TRUE(profile.LoadFile("inputmap", true, false));
    ASSERT_TRUE(profile.LoadFile("inputmap", false, true, &contexts));
    EXPECT_TRUE(Bindings(profile.actions, kPause).empty());
    EXPECT_EQ(Bindings(profile.states, kBoost).size(), 1u);
    EXPECT_EQ(Bindings(profile.states, kMatchSpeed).size(), 1u);
}

TEST_F(InputProfileTest, BrokenPersonalProfileIsKeptAndTheLibraryOneRead) {
    Personal("inputmap.xml", "<config/>");
    Library("inputmap", R"(<inputmap version="4"/>)");
    TestLog::Capture log;
    InputProfile profile;
    ASSERT_TRUE(profile.LoadFile("inputmap", true, false));
    EXPECT_EQ(profile.version, 4u);
    EXPECT_TRUE(log.Heard("Input mapping profile has an incorrect XML root node name: config - Trying to use "
                          "default inputmap ..."));
    EXPECT_TRUE(log.Heard("was kept as \"inputmap_unreadable_"));
    EXPECT_FALSE(fs::exists(files_->tree.Personal() + "inputmap.xml"));
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(files_->tree.Personal()))
        kept |= entry.path().filename().string().starts_with("inputmap_unreadable_");
    EXPECT_TRUE(kept);

    // No library file either: the load fails.
    fs::remove(files_->tree.game + "libraries/inputmap.xml");
    EXPECT_FALSE(InputProfile().LoadFile("inputmap", true, false));
}

TEST_F(InputProfileTest, SavedProfileReadsBackAndReplacesTheCompressedCopy) {
    InputProfile profile;
    profile.version = 9;
    profile.maxversion = 11;
    profile.id = 12;
    profile.actions.emplace(kStop, Key(kA | 0x100));
    profile.actions.emplace(kStop, InputBinding{11, 0x404, 0, 0});
    profile.states.emplace(kBoost, Key(kB, 1));
    profile.ranges.emplace(kYaw, InputBinding{2, 1, 0, 0});
    profile.states.emplace(kMatchSpeed, InputBinding{2, 2, -1, 0});
    profile.SetParam("invert_mouse_roll", "false");
    TestFiles::WriteFile(files_->tree.Personal() + "inputmap.xml.gz", "old");
    ASSERT_TRUE(profile.SaveFile("inputmap"));
    EXPECT_FALSE(fs::exists(files_->tree.Personal() + "inputmap.xml.gz"));
    const std::string text = TestFiles::ReadFile(files_->tree.Personal() + "inputmap.xml");
    EXPECT_NE(text.find("<!-- input actions -->"), std::string::npos);
    EXPECT_NE(text.find("code=\"INPUT_KEYCODE_A_SHIFT\""), std::string::npos);
    EXPECT_NE(text.find("code=\"INPUT_XBUTTON_Y_MOD1\""), std::string::npos);

    InputProfile back;
    ASSERT_TRUE(back.LoadFile("inputmap", true, false));
    EXPECT_EQ(back.version, 9u);
    EXPECT_EQ(back.maxversion, 11u);
    EXPECT_EQ(back.id, 12u);
    EXPECT_EQ(back.actions, profile.actions);
    EXPECT_EQ(back.states, profile.states);
    EXPECT_EQ(back.ranges, profile.ranges);
    EXPECT_FALSE(back.GetParamBool("invert_mouse_roll", true));
}

TEST_F(InputProfileTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    // A folder where the file should go: the finished temporary file cannot replace it.
    fs::create_directories(files_->tree.Personal() + "inputmap.xml/inner");
    TestLog::Capture log;
    InputProfile profile;
    EXPECT_FALSE(profile.SaveFile("inputmap"));
    EXPECT_TRUE(log.Heard("InputProfile::SaveFile(): Failed to write the input profile \"inputmap.xml\""));
    EXPECT_TRUE(fs::is_directory(files_->tree.Personal() + "inputmap.xml/inner"));
}

TEST_F(InputProfileTest, CustomModifiersRoundTripAndDefaultsLeaveNoParam) {
    const std::vector<InputBinding> shiftDefaults = {Key(42), Key(54)};
    InputProfile profile;
    StoreCustomModifier(profile, 0, shiftDefaults, shiftDefaults);
    EXPECT_EQ(profile.GetParam("custom_modifier_shift"), "");
    EXPECT_EQ(GetConfigModifierButtons(profile, 0, "inputmap", shiftDefaults), shiftDefaults);
    const std::vector<InputBinding> custom = {Key(kA)};
    StoreCustomModifier(profile, 0, custom, shiftDefaults);
    EXPECT_EQ(GetConfigModifierButtons(profile, 0, "inputmap", shiftDefaults), custom);
    const std::vector<InputBinding> pad = {{10, 5, 0, 0}, {1, 5, 0, 0}};
    StoreCustomModifier(profile, 2, pad, {});
    EXPECT_EQ(GetConfigModifierButtons(profile, 2, "inputmap", {}), (std::vector<InputBinding>{{10, 5, 0, 0}}));
}

TEST(InputProfileParams, BooleansAcceptTheUsualWordsInAnyCase) {
    InputProfile profile;
    struct Case { const char* text; bool defaultValue; bool expected; } cases[] = {
        {"TRUE", false, true}, {"Yes", false, true}, {"1", false, true}, {"no", true, false},
        {"FALSE", true, false}, {"maybe", true, true}, {"", true, true},
    };
    for (const Case& c : cases) {
        profile.SetParam("p", c.text);
        EXPECT_EQ(profile.GetParamBool("p", c.defaultValue), c.expected) << c.text;
    }
}

}  // namespace
