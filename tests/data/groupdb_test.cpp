// Group databases: the import with its two passes and messages, references, selections
// and weights in picks and collections, the component and basket kinds, and the faults a
// mod file must not cause (endless "one" groups, reference cycles, negative or huge
// weights, deep nesting, a failed re-import that reads as loaded).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/basketdb.h"
#include "data/componentgroupdbs.h"
#include "data/keyedlibraries.h"
#include "logcapture.h"
#include "universe/gamerandom.h"
#include "xmlgamefolder.h"

namespace {

using U::ShipGroupDB;

class GroupDBTest : public testing::Test {
protected:
    void SetUp() override {
        ships_ = ShipGroupDB::Create();
        U::GameRandom::State().SetState(12345);
    }
    void TearDown() override {
        ShipGroupDB::Destroy();
        U::CharacterGroupDB::Destroy();
        U::StationGroupDB::Destroy();
        U::BasketDB::Destroy();
        U::KeyedLibraries::Destroy();
    }

    // Writes `text` under a fresh name (the file layer remembers missing files) and imports it.
    template <class DB>
    bool Import(DB& db, const std::string& text) {
        const std::string name = "libraries/groups" + std::to_string(files_++);
        TestFiles::WriteFile(folder_.tree.game + name + ".xml", text);
        lastFile_ = name;
        return db.ImportDB(name.c_str());
    }
    std::vector<std::string> Collect(const std::string& key) {
        std::vector<std::string> values;
        if (const auto* item = ships_->Find(key))
            item->CollectValues(values, true, true);
        return values;
    }

    TestFiles::XMLGameFolder folder_;
    ShipGroupDB* ships_ = nullptr;
    int files_ = 0;
    std::string lastFile_;
};

TEST_F(GroupDBTest, AWrongRootFailsAndLeavesTheDatabaseEmpty) {
    ASSERT_TRUE(Import(*ships_, R"(<groups><group name="a" macro="m"/></groups>)"));
    ASSERT_TRUE(ships_->IsLoaded());
    TestLog::Capture capture;
    EXPECT_FALSE(Import(*ships_, R"(<group name="a" macro="m"/>)"));
    EXPECT_TRUE(capture.Heard("GroupDB::ImportDB(): File '" + lastFile_ + "' has an incorrect XML root node: group"));
    EXPECT_TRUE(ships_->GetItems().empty());
    EXPECT_FALSE(ships_->IsLoaded()) << "a failed import must not leave an empty database that reads as loaded";

    EXPECT_FALSE(ships_->ImportDB("libraries/nogroups"));
    EXPECT_TRUE(capture.Heard("GroupDB::ImportDB(): Error loading from XML file 'libraries/nogroups'"));
}

TEST_F(GroupDBTest, ContentRulesOfTheImport) {
    TestLog::Capture capture;
    ASSERT_TRUE(Import(*ships_, R"(<groups>
        <group name="a" macro="first_a"/>
        <group name="a" macro="second_a"/>
        <group name="forward" group="later"/>
        <group name="later" macro="m_later"/>
        <group name="both" macro="m_both"><select macro="never"/></group>
        <group name="dangling" group="nowhere"/>
        <group name="toa" group="a"/>
        <group name="dupes" selection="choose"><select macro="b"/><select macro="a"/><select macro="b"/></group>
        <group macro="m_empty_key"/>
    </groups>)"));
    size_t errors = 0;
    for (const TestLog::Message& m : capture.Messages())
        errors += m.level >= 2;
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(capture.Heard("GroupDB::ImportDB(): Duplicate definition of 'a' in file '" + lastFile_ + "'"));
    struct Case {
        const char* group;
        const char* pick;
        std::vector<std::string> collected;
    } cases[] = {
        {"a", "first_a", {"first_a"}},
        {"toa", "first_a", {"first_a"}},
        {"forward", "m_later", {"m_later"}},
        {"both", "m_both", {"m_both"}},
        {"dangling", "", {""}},
        {"dupes", "b", {"a", "b"}},
        {"", "m_empty_key", {"m_empty_key"}},
        {"unknown", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ships_->GetRandomValue(c.group), c.pick) << c.group;
        EXPECT_EQ(Collect(c.group), c.collected) << c.group;
    }
}

TEST_F(GroupDBTest, SelectionsAndWeightsDecideThePick) {
    ASSERT_TRUE(Import(*ships_, R"(<groups>
        <group name="weighted"><select macro="x" weight="0"/><select macro="y"/><select macro="z" weight="2"/></group>
        <group name="first" selection=""><select macro="late" dummy="5"/><select macro="early" dummy="-1"/><select macro="tie" dummy="-1"/></group>
        <group name="chosen" selection="choose"><select macro="one"/><select macro="two"/></group>
        <group name="unknownword" selection="7"><select macro="one"/><select macro="two"/></group>
        <group name="single"><select macro="only" weight="1"/></group>
        <group name="heavy"><select macro="only" weight="5"/></group>
        <group name="nested"><select><select macro="deep"/></select></group>
    </groups>)"));
    std::map<std::string, int> counts;
    for (int i = 0; i < 8000; ++i)
        ++counts[ships_->GetRandomValue("weighted")];
    EXPECT_NEAR(counts["x"] / 8000.0, 0.25, 0.03);
    EXPECT_NEAR(counts["y"] / 8000.0, 0.25, 0.03);
    EXPECT_NEAR(counts["z"] / 8000.0, 0.5, 0.03);

    const uint64_t before = U::GameRandom::State().GetState();
    EXPECT_EQ(ships_->GetRandomValue("first"), "early") << "lowest order key, earliest among equals";
    EXPECT_EQ(ships_->GetRandomValue("chosen"), "one");
    EXPECT_EQ(ships_->GetRandomValue("unknownword"), "one");
    EXPECT_EQ(ships_->GetRandomValue("single"), "only");
    EXPECT_EQ(U::GameRandom::State().GetState(), before) << "no draw without a choice";
    EXPECT_EQ(ships_->GetRandomValue("heavy"), "only");
    EXPECT_NE(U::GameRandom::State().GetState(), before) << "a weight of 5 still draws once";
    EXPECT_EQ(ships_->GetRandomValue("nested"), "deep");
    EXPECT_EQ(ships_->Find("weighted")->GetTotalWeight(), 4);
}

TEST_F(GroupDBTest, CharacterAndStationGroupsUseTheirOwnNames) {
    U::CharacterGroupDB* characters = U::CharacterGroupDB::Create();
    ASSERT_TRUE(Import(*characters, R"(<characters>
        <character name="crew" dummy="Shown name"><select macro="pilot"/></character>
        <character name="alias" character="crew" group="crew"/>
        <character name="grouped" group="crew"/>
    </characters>)"));
    EXPECT_EQ(characters->GetRandomValue("alias"), "pilot");
    EXPECT_EQ(characters->GetRandomValue("grouped"), "") << "\"group\" is no reference in character groups";
    EXPECT_EQ(characters->Find("crew")->GetName(), "Shown name");
    EXPECT_EQ(characters->Find("crew")->GetDescription(), "Shown name");

    U::StationGroupDB* stations = U::StationGroupDB::Create();
    ASSERT_TRUE(Import(*stations, R"(<groups>
        <group name="plans" constructionplan="outpost_plan"/>
        <group name="macro" macro="ignored"/>
    </groups>)"));
    EXPECT_EQ(stations->GetRandomValue("plans"), "outpost_plan");
    EXPECT_EQ(stations->GetRandomValue("macro"), "");
}

TEST_F(GroupDBTest, BasketsHoldOnlyWaresThatExist) {
    TestFiles::WriteFile(folder_.tree.game + "libraries/wares.xml",
                         R"(<wares><ware id="ore"/><ware id="energycells"/></wares>)");
    ASSERT_TRUE(U::KeyedLibraries::Create()->Find("wares")->Import("libraries/wares"));
    const U::DBItem* ore = U::KeyedLibraries::GetInstance()->Find("wares")->FindEntry("ore");
    U::BasketDB* baskets = U::BasketDB::Create();
    ASSERT_TRUE(Import(*baskets, R"(<baskets>
        <basket id="mixed"><wares><ware ware="ore" weight="3"/><ware ware="nothing"/><ware/></wares></basket>
        <basket id="leaf"><wares ware="ore"/></basket>
        <basket id="missingleaf"><wares ware="nothing"/></basket>
        <basket id="nowares" name="Empty"/>
        <basket id="onlybad"><wares><ware ware="nothing"/></wares></basket>
        <basket id="alias"><wares basket="leaf"/></basket>
        <basket id="one"><wares selection="one"><ware ware="ore"/></wares></basket>
    </baskets>)"));
    EXPECT_EQ(baskets->Find("mixed")->GetEntries().size(), 1u);
    EXPECT_EQ(baskets->GetRandomValue("mixed"), ore);
    EXPECT_EQ(baskets->GetRandomValue("leaf"), ore);
    EXPECT_EQ(baskets->GetRandomValue("alias"), ore);
    for (const char* none : {"missingleaf", "nowares", "onlybad", "one"}) {
        EXPECT_EQ(baskets->GetRandomValue(none), nullptr) << none;
        std::vector<U::BasketWare> values;
        baskets->Find(none)->CollectValues(values, true, true);
        EXPECT_EQ(values, std::vector<U::BasketWare>{nullptr}) << none;
    }
}

TEST_F(GroupDBTest, ModFilesCannotHangOrStarveThePicks) {
    std::string deep = "<group name=\"deep\">";
    for (int i = 0; i < 80; ++i)
        deep += "<select>";
    deep += "<select macro=\"bottom\"/>";
    for (int i = 0; i < 80; ++i)
        deep += "</select>";
    deep += "</group>";
    TestLog::Capture capture;
    ASSERT_TRUE(Import(*ships_, R"(<groups>
        <group name="one" selection="one"><select macro="a"/></group>
        <group name="self"><select group="self"/><select macro="ok"/></group>
        <group name="ping" group="pong"/>
        <group name="pong" group="ping"/>
        <group name="negative"><select macro="starved" weight="-100"/><select macro="fine" weight="1"/></group>
        <group name="huge"><select macro="first" weight="2000000000"/><select macro="second" weight="2000000000"/></group>
        )" + deep + "</groups>"));
    const auto heard = [&capture](const std::string& text) { return capture.Heard(text); };
    EXPECT_TRUE(heard("GroupDB::ImportDB(): Cyclic reference in group 'self' in file '" + lastFile_ + "'"));
    EXPECT_TRUE(heard("GroupDB::ImportDB(): Cyclic reference in group 'pong' in file '" + lastFile_ + "'"));
    EXPECT_TRUE(heard("GroupDB::ImportDB(): Negative weight -100 in group 'negative' in file '" + lastFile_ +
                      "' counts as 0"));
    EXPECT_TRUE(heard("GroupDB::ImportDB(): Selections in group 'deep' in file '" + lastFile_ +
                      "' are nested deeper than 64"));

    EXPECT_EQ(ships_->GetRandomValue("one"), "") << "a \"one\" group has no entries";
    EXPECT_TRUE(ships_->Find("one")->GetEntries().empty());
    EXPECT_EQ(Collect("self"), (std::vector<std::string>{"", "ok"}));
    for (int i = 0; i < 20; ++i) {
        const std::string self = ships_->GetRandomValue("self");
        EXPECT_TRUE(self == "" || self == "ok") << self;
    }
    EXPECT_EQ(Collect("ping").size(), 1u);
    EXPECT_EQ(ships_->GetRandomValue("ping"), "");

    std::map<std::string, int> counts;
    for (int i = 0; i < 400; ++i) {
        ++counts[ships_->GetRandomValue("negative")];
        ++counts[ships_->GetRandomValue("huge")];
    }
    EXPECT_GT(counts["starved"], 100) << "a clamped weight counts as 0, which draws like 1";
    EXPECT_GT(counts["fine"], 100);
    EXPECT_GT(counts["second"], 100) << "a total above 2^31 must not collapse onto the first entry";
    EXPECT_EQ(ships_->Find("huge")->GetTotalWeight(), 4000000000);
    EXPECT_EQ(ships_->GetRandomValue("deep"), "") << "levels below the cap are not read";
}

}  // namespace
