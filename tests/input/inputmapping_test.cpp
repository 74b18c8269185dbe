// The input mapping: the contexts file and the profile built into context maps, the
// options, the first-pass merge with its save, and the failures that keep the old mapping.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fileiotree.h"
#include "input/inputmapping.h"
#include "logcapture.h"
#include "xmlgamefolder.h"

namespace {

using namespace ZynIn;
namespace fs = std::filesystem;

class InputMappingTest : public testing::Test {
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
    void BundledContent() {
        for (const char* name : {"contexts", "inputmap"})
            fs::copy_file(std::string(VESK_CONTENT_DIR) + "/libraries/" + name + ".xml",
                          files_->tree.game + "libraries/" + name + ".xml", fs::copy_options::overwrite_existing);
    }
    std::string PersonalProfile() const { return files_->tree.Personal() + "inputmap.xml"; }

    std::unique_ptr<TestFiles::XMLGameFolder> files_;
};

TEST_F(InputMappingTest, BundledContentBuildsTheContextsAndWritesNothingOnAFirstStart) {
    fs::create_directories(files_->tree.game + "libraries");
    BundledContent();
    InputMapping mapping;
    ASSERT_TRUE(mapping.LoadContextsAndProfile("inputmap"));
    EXPECT_TRUE(mapping.IsLoaded());
    EXPECT_EQ(mapping.GetProfileVersion(), 200u);
    EXPECT_FALSE(mapping.HasNewerProfile());
    EXPECT_FALSE(fs::exists(PersonalProfile()));
    const MappingTables& tables = mapping.GetTables();
    const InputContextMap& flight = tables.maps[16];
    const auto stop = flight.actions.find({1, 14, 0});   // Backspace
    ASSERT_NE(stop, flight.actions.end());
    EXPECT_EQ(stop->second.action, 123u);
    // Backspace is also the menus' back key: each context keeps its own.
    EXPECT_EQ(tables.maps[5].actions.at({1, 14, 0}).action, 16u);
    // Left and right click in the target-mouse context, each its own state.
    EXPECT_EQ(tables.maps[7].states.at({19, 1, 0}).id, 130u);
    EXPECT_TRUE(tables.index.ExcludedBy(16).test(19));
    EXPECT_EQ(mapping.GetActionFeedback().at(123).at(16).at(19), 101u);
    EXPECT_FLOAT_EQ(mapping.GetRangeSensitivity(13), 0.5f);
    EXPECT_EQ(tables.options.deadZone, 25u);
}

TEST_F(InputMappingTest, ContextEntriesFirstBindingWinsAndTargetMouseCombines) {
    Library("contexts", R"(<inputcontexts>
      <context id="INPUT_CONTEXT_UNKNOWN"><action id="INPUT_ACTION_STOP"/></context>
      <context><action id="INPUT_ACTION_STOP"/></context>
      <context id="INPUT_CONTEXT_EMPTY"/>
      <context id="INPUT_CONTEXT_SHIP">
        <action id="INPUT_ACTION_PAUSE"/>
        <action id="INPUT_ACTION_STOP" repeat="true"/>
        <action id="INPUT_ACTION_MUTE"/>
        <action id="INPUT_ACTION_NOPE"/>
        <state id="INPUT_STATE_TARGETMOUSE_SELECT"/>
        <state id="INPUT_STATE_TARGETMOUSE_INTERACTION_MENU"/>
        <excludedcontext id="INPUT_CONTEXT_INVALID"/>
        <wrong/>
      </context>
    </inputcontexts>)");
    Library("inputmap", R"(<inputmap>
      <config>
        <param name="sensitivity_fp_yaw" value="0"/>
        <param name="sensitivity_fp_pitch" value="1e60"/>
        <param name="sensitivity_fp_mouse_yaw" value="-1e60"/>
        <param name="deadzone" value="5000"/>
        <param name="invert_mouse_roll" value="TRUE"/>
        <param name="invert_throttle" value="yes"/>
      </config>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/>
      <action id="INPUT_ACTION_PAUSE" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/>
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_B"/>
      <state id="INPUT_STATE_TARGETMOUSE_SELECT" source="INPUT_SOURCE_MOUSEBUTTONS" code="INPUT_MOUSEBUTTON_LEFT"/>
      <state id="INPUT_STATE_TARGETMOUSE_INTERACTION_MENU" source="INPUT_SOURCE_MOUSEBUTTONS" code="INPUT_MOUSEBUTTON_LEFT"/>
    </inputmap>)");
    TestLog::Capture log;
    InputMapping mapping;
    ASSERT_TRUE(mapping.LoadContextsAndProfile("inputmap"));
    const MappingTables& tables = mapping.GetTables();
    const InputContextMap& ship = tables.maps[15];
    EXPECT_EQ(ship.actions.at({1, 30, 0}).action, 117u);   // pause is declared first
    EXPECT_EQ(ship.actions.at({1, 48, 0}).action, 123u);
    EXPECT_TRUE(ship.actions.at({1, 48, 0}).repeat);
    EXPECT_EQ(ship.states.at({19, 1, 0}).id, 132u);
    // Declared without bindings, still listed.
    EXPECT_EQ(tables.functions[15].actions, (std::vector<uint32_t>{117, 123, 219}));
    EXPECT_TRUE(tables.maps[76].actions.empty());
    for (const char* line : {"Context entry has missing or invalid ID in context data file!",
                             "Invalid action specified in context data: INPUT_ACTION_NOPE",
                             "Invalid excluded context specified in context data: INPUT_CONTEXT_INVALID",
                             "Context data file contains an invalid tag: 0",
                             "Option \"sensitivity_fp_pitch\" of input profile \"inputmap\" is not a finite number",
                             "Option \"sensitivity_fp_mouse_yaw\" of input profile \"inputmap\" is not a finite number"}) 
        EXPECT_TRUE(log.Heard(line)) << line;
    EXPECT_FLOAT_EQ(mapping.GetRangeSensitivity(13), 0.01f);
    EXPECT_FLOAT_EQ(mapping.GetRangeSensitivity(14), 0.5f);
    EXPECT_FLOAT_EQ(mapping.GetRangeSensitivity(7), 0.5f);
    EXPECT_EQ(tables.options.deadZone, 100u);
    EXPECT_TRUE(tables.options.invertMouseRoll);
    EXPECT_TRUE(mapping.IsRangeInverted(4));
    EXPECT_FALSE(mapping.IsRangeInverted(1));
}

TEST_F(InputMappingTest, FirstPassMergesSavesAndFlagsANewerProfile) {
    Library("contexts", R"(<inputcontexts><context id="INPUT_CONTEXT_SHIP">
      <action id="INPUT_ACTION_STOP"/><action id="INPUT_ACTION_PAUSE"/></context></inputcontexts>)");
    Library("inputmap", R"(<inputmap version="12">
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/>
      <action id="INPUT_ACTION_PAUSE" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_P" sinceversion="11"/>
    </inputmap>)");
    TestFiles::WriteFile(PersonalProfile(), R"(<inputmap version="200">
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/></inputmap>)");
    {
        InputMapping mapping;
        ASSERT_TRUE(mapping.LoadContextsAndProfile("inputmap"));
        EXPECT_EQ(mapping.GetProfileVersion(), 12u);
        EXPECT_TRUE(mapping.HasNewerProfile());
        EXPECT_TRUE(mapping.GetTables().maps[15].actions.count({1, 25, 0}) == 0);
    }
    const std::string saved = TestFiles::ReadFile(PersonalProfile());
    EXPECT_NE(saved.find("version=\"12\""), std::string::npos);
    EXPECT_NE(saved.find("maxversion=\"200\""), std::string::npos);

    // An older player profile takes the new binding.
    TestFiles::WriteFile(PersonalProfile(), R"(<inputmap version="10">
      <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/></inputmap>)");
    InputMapping older;
    ASSERT_TRUE(older.LoadContextsAndProfile("inputmap"));
    EXPECT_FALSE(older.HasNewerProfile());
    EXPECT_EQ(older.GetTables().maps[15].actions.at({1, 25, 0}).action, 117u);
}

TEST_F(InputMappingTest, FailedMergeSaveStillBuildsTheMergedProfile) {
    Library("contexts", R"(<inputcontexts><context id="INPUT_CONTEXT_SHIP">
      <action id="INPUT_ACTION_PAUSE"/></context></inputcontexts>)");
    Library("inputmap", R"(<inputmap version="12">
      <action id="INPUT_ACTION_PAUSE" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_P" sinceversion="11"/>
    </inputmap>)");
    // The player's profile under ".xml.gz", and a folder where the plain one would be written.
    fs::create_directories(PersonalProfile() + "/blocked");
    TestFiles::WriteFile(files_->tree.Personal() + "inputmap.xml.gz", "<inputmap version=\"10\"/>");
    TestLog::Capture log;
    InputMapping mapping;
    ASSERT_TRUE(mapping.LoadContextsAndProfile("inputmap"));
    EXPECT_TRUE(log.Heard("InputProfile::SaveFile(): Failed to write the input profile"));
    EXPECT_EQ(mapping.GetTables().maps[15].actions.at({1, 25, 0}).action, 117u);
    // The old copy stays, since nothing replaced it.
    EXPECT_TRUE(fs::exists(files_->tree.Personal() + "inputmap.xml.gz"));
}

TEST_F(InputMappingTest, MissingFilesFailAndKeepTheMappingInForce) {
    Library("contexts", R"(<inputcontexts><context id="INPUT_CONTEXT_SHIP">
      <action id="INPUT_ACTION_PAUSE"/></context></inputcontexts>)");
    Library("inputmap", R"(<inputmap><action id="INPUT_ACTION_PAUSE" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_P"/></inputmap>)");
    InputMapping mapping;
    ASSERT_TRUE(mapping.LoadContextsAndProfile("inputmap"));
    TestLog::Capture log;
    Library("contexts", "<inputmap/>");
    EXPECT_FALSE(mapping.LoadContextsAndProfile("inputmap"));
    EXPECT_TRUE(log.Heard("Context data file has an incorrect XML root node: inputmap"));
    EXPECT_FALSE(mapping.LoadContextsAndProfile("nosuchprofile"));
    EXPECT_TRUE(log.Heard("InputMapping::LoadContextsAndProfile(): Error loading the file \"nosuchprofile\"."));
    EXPECT_EQ(mapping.GetTables().maps[15].actions.at({1, 25, 0}).action, 117u);
}

TEST(InputMappingUpgrade, LegacyProfileGetsTargetMouseAndToggledMatchSpeed) {
    InputProfile profile;
    profile.version = 150;
    profile.states.emplace(91, InputBinding{1, 30, 0, 0});
    profile.states.emplace(132, InputBinding{1, 31, 0, 0});
    profile.SetParam("mousehudmode", "2");
    EXPECT_TRUE(InputMapping::UpgradeLegacyProfile(profile));
    EXPECT_EQ(profile.states.find(91)->second.toggle, 1);
    EXPECT_EQ(profile.states.count(132), 0u);
    EXPECT_EQ(profile.states.find(130)->second, (InputBinding{19, 1, 0, 0}));
    EXPECT_EQ(profile.states.find(131)->second, (InputBinding{19, 2, 0, 0}));
    EXPECT_EQ(profile.GetParam("mousehudmode"), "");
    profile.version = 200;
    EXPECT_FALSE(InputMapping::UpgradeLegacyProfile(profile));
}

}  // namespace
