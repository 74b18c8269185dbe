// Game start definitions: the import of "libraries/gamestarts" with its merge rules and
// messages, the player data it reads, the well-known flags and the bundled library.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/gamestartdb.h"
#include "fileiotree.h"
#include "logcapture.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/containers/hashednamemap.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

using U::GameStart;
using U::GameStartDB;
using U::GameStartFlag;

// A game folder with the file layer and the XML manager running on it, and a fresh game
// start database and tag map for every test.
class GameStartDBTest : public testing::Test {
protected:
    void SetUp() override {
        tree_ = std::make_unique<TestFiles::Tree>();
        CryptoSession::Create();
        tree_->Start();
        XMLManager::Create();
        db_ = GameStartDB::Create();
    }
    void TearDown() override {
        GameStartDB::Destroy();
        ZynLib::HashedNameMap::Destroy();
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        tree_.reset();
    }

    void Import(const std::string& text) {
        TestFiles::WriteFile(tree_->game + "libraries/gamestarts.xml", text);
        db_->Import();
    }
    const GameStart& Only(const char* id) {
        const GameStart* found = db_->Find(id);
        EXPECT_NE(found, nullptr) << id;
        static GameStart none;
        return found ? *found : none;
    }

    std::unique_ptr<TestFiles::Tree> tree_;
    GameStartDB* db_ = nullptr;
};

TEST_F(GameStartDBTest, ReadsTheDefinitionAndItsDefaults) {
    Import(R"(<?xml version="1.0" encoding="UTF-8"?>
<gamestarts>
  <groups><group group="2" name="Tutorials"/><group name="Free play"/></groups>
  <defaults><player><featureunlocks><entry feature="map" unlock="true"/></featureunlocks></player></defaults>
  <gamestart id="full" name="Full" description="All of it" image="full_image" group="2" tags="tutorial  nosave"
             cutscene="cs" cutscenevoice="csv" loadingscreentime="5">
    <extension id="ext" personal="yes"><source type="web" value="link"/><source type="" value="x"/></extension>
    <info requirement="Needs nothing" startyear="3001" startmonth="11">
      <item name="Ship" value="Scout"/><item name="Money" value="Some"/>
    </info>
    <intro ref="intro_1" voice="v1" length="12.5"/>
    <type name="Story" description="A story" recommendation="3"/>
    <loadingscreen ref="ls" text="Loading"><text text="t1"/><info text="i1"/><text text="t2"/></loadingscreen>
    <options><option id="b" default="true"/><option id="a" default="1"/><option id="c"/><option id="b" default="yes"/></options>
    <location galaxy="vesk_galaxy_macro" sector="sector_1" faction="player"/>
    <player female="1" name="Ada" money="250000"><featureunlocks><entry feature="trade"/></featureunlocks></player>
    <universe seed="vesk" visitors="false">
      <jobs enabled="false"/><god enabled="0"/><masstraffic enabled="no"/>
      <stories><story ref="story_b" state="2"/><story ref="story_a"/></stories>
    </universe>
  </gamestart>
  <gamestart id="bare"/>
</gamestarts>)");

    ASSERT_EQ(db_->GetGameStarts().size(), 2u);
    EXPECT_EQ(db_->GetIds(), (std::vector<std::string>{"full", "bare"}));
    ASSERT_EQ(db_->GetGroups().size(), 2u);
    EXPECT_EQ(db_->GetGroups()[0].key, 2);
    EXPECT_EQ(db_->GetGroups()[1].name, "Free play");

    const GameStart& full = Only("full");
    EXPECT_EQ(full.name, "Full");
    EXPECT_EQ(full.description, "All of it");
    EXPECT_EQ(full.image, "full_image");
    EXPECT_EQ(full.groupKey, 2);
    EXPECT_EQ(full.sequenceNumber, 1);
    EXPECT_TRUE(full.HasFlag(GameStartFlag::Tutorial));
    EXPECT_TRUE(full.HasFlag(GameStartFlag::NoSave));
    EXPECT_FALSE(full.HasFlag(GameStartFlag::Budget));
    EXPECT_EQ(full.tags.size(), 2u);
    EXPECT_EQ(full.cutscene, "cs");
    EXPECT_EQ(full.cutsceneVoice, "csv");
    EXPECT_EQ(full.extensionId, "ext");
    EXPECT_TRUE(full.extensionPersonal);
    EXPECT_EQ(full.extensionSources, (std::map<std::string, std::string, std::less<>>{{"web", "link"}}));
    EXPECT_EQ(full.requirement, "Needs nothing");
    ASSERT_EQ(full.infoItems.size(), 2u);
    EXPECT_EQ(full.infoItems[1].value, "Some");
    EXPECT_EQ(full.startYear, 3001);
    EXPECT_EQ(full.startMonth, 11);
    EXPECT_EQ(full.startDay, 8);
    EXPECT_EQ(full.intro, "intro_1");
    EXPECT_FLOAT_EQ(full.introLength, 12.5f);
    EXPECT_FLOAT_EQ(full.introFadeOut, 2.0f);
    EXPECT_EQ(full.typeName, "Story");
    EXPECT_EQ(full.recommendation, 3);
    // The child wins over the attributes: the attribute time is not read.
    EXPECT_EQ(full.loadingScreen, "ls");
    EXPECT_EQ(full.loadingScreenText, "Loading");
    EXPECT_FLOAT_EQ(full.loadingScreenTime, 0.0f);
    EXPECT_EQ(full.loadingScreenTexts, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(full.loadingScreenInfos, (std::vector<std::string>{"i1"}));
    EXPECT_FALSE(full.IsCustom());
    EXPECT_FALSE(full.CountsAsModified());
    EXPECT_TRUE(full.CustomValuesWithinLimits());

    const U::GameStartPlayerData& player = full.playerData;
    EXPECT_EQ(player.galaxyMacro, "vesk_galaxy_macro");
    EXPECT_EQ(player.sector, "sector_1");
    EXPECT_TRUE(player.docked);   // a faction alone makes the start docked
    EXPECT_TRUE(player.playerFemale);
    EXPECT_EQ(player.playerName, "Ada");
    EXPECT_EQ(player.playerMacro, "player");
    EXPECT_EQ(player.playerMoney, 25000000);
    ASSERT_EQ(player.featureUnlocks.size(), 2u);
    EXPECT_EQ(player.featureUnlocks[0].feature, "map");
    EXPECT_TRUE(player.featureUnlocks[0].unlock);
    EXPECT_EQ(player.featureUnlocks[1].feature, "trade");
    EXPECT_FALSE(player.featureUnlocks[1].unlock);
    EXPECT_EQ(player.seed, "vesk");
    EXPECT_FALSE(player.visitors);
    EXPECT_FALSE(player.jobsEnabled);
    EXPECT_FALSE(player.godEnabled);
    EXPECT_FALSE(player.massTrafficEnabled);
    ASSERT_EQ(player.storyStates.size(), 2u);
    EXPECT_EQ(player.storyStates[0].ref, "story_b");
    EXPECT_EQ(player.storyStates[0].state, 2);
    EXPECT_EQ(player.storyStates[1].ref, "story_a");
    EXPECT_EQ(player.storyStates[1].state, 0);
    EXPECT_EQ(player.selectedOptions, (std::vector<std::string>{"a", "b"}));

    const GameStart& bare = Only("bare");
    EXPECT_EQ(bare.sequenceNumber, 2);
    EXPECT_EQ(bare.image, "gamestart_default");
    EXPECT_FLOAT_EQ(bare.introLength, 30.0f);
    EXPECT_FLOAT_EQ(bare.introFadeOut, 2.0f);
    EXPECT_EQ(bare.startDay, 8);
    EXPECT_EQ(bare.startMonth, 2);
    EXPECT_EQ(bare.startYear, 2995);
    EXPECT_EQ(bare.playerData.galaxyMacro, "");
    EXPECT_EQ(bare.playerData.playerMoney, 10000000);
    EXPECT_TRUE(bare.playerData.jobsEnabled);
    EXPECT_TRUE(bare.playerData.godEnabled);
    EXPECT_TRUE(bare.playerData.featureUnlocks.empty());   // defaults join only with a "player" element
}

TEST_F(GameStartDBTest, DebugElementsAreSkippedAndIdlessElementsMergeIntoEmptyRecords) {
    Import(R"(<gamestarts>
  <gamestart id="hidden" debug="true" name="Hidden"/>
  <gamestart id="real" name="Real"/>
  <gamestart name="No id" image="img"/>
</gamestarts>)");
    ASSERT_EQ(db_->GetGameStarts().size(), 3u);
    EXPECT_EQ(db_->Find("hidden"), nullptr);
    EXPECT_EQ(db_->GetIds(), (std::vector<std::string>{"", "real", ""}));
    // The id-less element fills the first earlier record without an id: the skipped one.
    const GameStart& merged = db_->GetGameStarts()[0];
    EXPECT_EQ(merged.name, "");   // a merge keeps the name the record had
    EXPECT_EQ(merged.image, "img");
    EXPECT_EQ(merged.sequenceNumber, 0);
    EXPECT_EQ(db_->GetGameStarts()[2].image, "gamestart_default");
    EXPECT_EQ(Only("real").sequenceNumber, 1);
}

TEST_F(GameStartDBTest, RepeatedIdMergesIntoTheFirstRecord) {
    TestLog::Capture capture;
    Import(R"(<gamestarts>
  <gamestart id="twice" name="First" description="one" image="kept" tags="budget">
    <intro ref="intro_1" length="9"/>
    <universe seed="s1"><stories><story ref="a" state="1"/></stories></universe>
  </gamestart>
  <gamestart id="twice" name="Second" description="two">
    <universe><stories><story ref="b" state="2"/></stories></universe>
  </gamestart>
</gamestarts>)");
    EXPECT_TRUE(capture.Heard("Gamestart 'twice' has multiple copies with mismatched names: 'First' vs 'Second'"));
    ASSERT_EQ(db_->GetGameStarts().size(), 2u);
    EXPECT_EQ(db_->GetIds(), (std::vector<std::string>{"twice", ""}));
    EXPECT_EQ(db_->GetGameStarts()[1].id, "");
    const GameStart& merged = Only("twice");
    EXPECT_EQ(merged.name, "First");
    EXPECT_EQ(merged.description, "two");
    EXPECT_EQ(merged.image, "kept");
    EXPECT_EQ(merged.intro, "intro_1");
    EXPECT_FLOAT_EQ(merged.introLength, 9.0f);
    EXPECT_EQ(merged.sequenceNumber, 2);
    EXPECT_TRUE(merged.HasFlag(GameStartFlag::Budget));   // no "tags" attribute: the tags stay
    // A "universe" element without "seed" empties it; lists accumulate.
    EXPECT_EQ(merged.playerData.seed, "");
    ASSERT_EQ(merged.playerData.storyStates.size(), 2u);
    EXPECT_EQ(merged.playerData.storyStates[1].ref, "b");
}

TEST_F(GameStartDBTest, UngroupedBaseStartsTakeTheirGroupKeyFromTheRequirementText) {
    struct Case {
        const char* attributes;
        int32_t key;
    } cases[] = {
        {R"(requirement="{1001,42}")", -2752512},
        {R"(requirement="  { 1001 , 42 }")", -2752512},
        {R"(requirement="{0,42}")", 0},
        {R"(requirement="{1001,-1}")", 0},
        {R"(requirement="Finish the tutorial")", 0},
        {R"(requirement="")", 0},
    };
    for (const Case& c : cases) {
        Import(std::string(R"(<gamestarts><gamestart id="g"><info )") + c.attributes + "/></gamestart>" +
               R"(<gamestart id="grouped" group="5"><info requirement="{1001,42}"/></gamestart></gamestarts>)");
        EXPECT_EQ(Only("g").groupKey, c.key) << c.attributes;
        EXPECT_EQ(Only("grouped").groupKey, 5) << c.attributes;
    }
}

TEST_F(GameStartDBTest, FailedLoadsAreLoggedAndKeepTheDatabase) {
    Import(R"(<gamestarts><gamestart id="kept"/></gamestarts>)");
    ASSERT_NE(db_->Find("kept"), nullptr);
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"<library><gamestart id=\"other\"/></library>",
         "GameStartDB::Import(): File 'libraries/gamestarts' is an invalid gamestart XML file"},
        {"<gamestarts><gamestart id=\"broken\"></gamestarts>", "GameStartDB::Import(): "},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        Import(c.text);
        EXPECT_TRUE(capture.Heard(c.message)) << c.text;
        EXPECT_NE(db_->Find("kept"), nullptr) << c.text;
    }
    TestLog::Capture capture;
    std::filesystem::remove(tree_->game + "libraries/gamestarts.xml");
    db_->Import();
    EXPECT_TRUE(capture.Heard("GameStartDB::Import(): "));
    EXPECT_NE(db_->Find("kept"), nullptr);
}

TEST_F(GameStartDBTest, ASecondImportReplacesTheFirst) {
    const char* library = R"(<gamestarts><groups><group name="g"/></groups>
  <gamestart id="one"><universe><stories><story ref="s"/></stories></universe></gamestart></gamestarts>)";
    Import(library);
    Import(library);
    EXPECT_EQ(db_->GetGroups().size(), 1u);
    EXPECT_EQ(Only("one").playerData.storyStates.size(), 1u);
    EXPECT_EQ(Only("one").sequenceNumber, 1);
}

TEST_F(GameStartDBTest, FlagsAreRegisteredFirstInTheirOrder) {
    Import(R"(<gamestarts><gamestart id="g" tags="mine personalventure"/></gamestarts>)");
    ZynLib::HashedNameMap* tags = ZynLib::HashedNameMap::GetInstance();
    ASSERT_NE(tags, nullptr);
    for (int32_t i = 0; i < int32_t(GameStartFlag::Count); ++i) {
        const auto flag = GameStartFlag(i);
        EXPECT_EQ(U::GetGameStartFlagId(flag), uint32_t(i + 1));
        EXPECT_EQ(tags->GetName(U::GetGameStartFlagId(flag)), U::GetGameStartFlagName(flag));
    }
    const GameStart& g = Only("g");
    EXPECT_TRUE(g.HasFlag(GameStartFlag::PersonalVenture));
    EXPECT_TRUE(g.HasTag(tags->Find("mine")));
    EXPECT_FALSE(g.HasFlag(GameStartFlag::Tutorial));
}

TEST_F(GameStartDBTest, RecommendedIsTheFirstGreatestAboveZero) {
    Import(R"(<gamestarts><gamestart id="a"><type recommendation="0"/></gamestart></gamestarts>)");
    EXPECT_EQ(db_->GetRecommended(), nullptr);
    Import(R"(<gamestarts>
  <gamestart id="a"><type recommendation="2"/></gamestart>
  <gamestart id="b"><type recommendation="5"/></gamestart>
  <gamestart id="c"><type recommendation="5"/></gamestart>
</gamestarts>)");
    ASSERT_NE(db_->GetRecommended(), nullptr);
    EXPECT_EQ(db_->GetRecommended()->id, "b");
}

TEST_F(GameStartDBTest, BundledLibraryLoadsClean) {
    const std::filesystem::path bundled = std::filesystem::path(VESK_CONTENT_DIR) / "libraries/gamestarts.xml";
    TestLog::Capture capture;
    Import(TestFiles::ReadFile(bundled.string()));
    for (const TestLog::Message& m : capture.Messages())
        EXPECT_NE(m.level, Debug::LevelError) << m.text;
    ASSERT_GE(db_->GetGameStarts().size(), 2u);
    for (const std::string& id : db_->GetIds())
        EXPECT_FALSE(id.empty());

    const GameStart& start = Only("vesk_default");
    EXPECT_FALSE(start.name.empty());
    const U::GameStartPlayerData& player = start.playerData;
    EXPECT_EQ(player.galaxyMacro, "vesk_galaxy_macro");
    EXPECT_EQ(player.seed, "vesk");
    EXPECT_FALSE(player.playerFemale);
    EXPECT_EQ(player.storyStates.size(), 2u);
    EXPECT_FALSE(player.jobsEnabled);
    EXPECT_FALSE(player.godEnabled);
    EXPECT_EQ(db_->GetRecommended(), &start);

    const GameStart& numbered = Only("vesk_seeded");
    EXPECT_EQ(numbered.playerData.seed, "20261217");
    EXPECT_EQ(numbered.playerData.galaxyMacro, "vesk_galaxy_macro");
}

}  // namespace
