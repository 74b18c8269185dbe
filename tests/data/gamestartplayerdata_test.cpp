// Game start player data: properties and their ids, universe densities and the entries
// that are not stored, owned subtrees and their copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/gamestartplayerdata.h"
#include "logcapture.h"
#include "tables/gamestartxmltable.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

using U::GameStartPlayerData;

class GameStartPlayerDataTest : public testing::Test {
protected:
    void SetUp() override { XMLManager::Create(); }
    void TearDown() override {
        ZynLib::HashedNameMap::Destroy();
        XMLManager::Destroy();
    }

    // Reads a "gamestart" element into `data`, the file's default unlocks given or not.
    void Read(GameStartPlayerData& data, const char* text,
              const std::vector<U::GameStartFeatureUnlock>* unlocks = nullptr,
              const GameStartPlayerData::IdSet* excluded = nullptr) {
        U::GameStartXMLDoc doc;
        ASSERT_TRUE(doc.LoadFromMemory(text, int32_t(std::strlen(text)))) << doc.GetErrorText();
        ASSERT_NE(doc.GetRoot(), nullptr);
        data.Read(*doc.GetRoot(), "test_start", unlocks, excluded);
    }
};

TEST_F(GameStartPlayerDataTest, LocationDefaults) {
    struct Case {
        const char* text;
        const char* galaxy;
        bool docked;
    } cases[] = {
        {"<gamestart/>", "", false},
        {"<gamestart><location/></gamestart>", "qv_ep2_universe_macro", false},
        {R"(<gamestart><location galaxy="g" sector="s"/></gamestart>)", "g", false},
        {R"(<gamestart><location galaxy="g" station="st"/></gamestart>)", "g", true},
        {R"(<gamestart><location galaxy="g" faction="f" docked="false"/></gamestart>)", "g", false},
        {R"(<gamestart><location galaxy="g" docked="1"/></gamestart>)", "g", true},
    };
    for (const Case& c : cases) {
        GameStartPlayerData data;
        Read(data, c.text);
        EXPECT_EQ(data.galaxyMacro, c.galaxy) << c.text;
        EXPECT_EQ(data.docked, c.docked) << c.text;
    }
}

TEST_F(GameStartPlayerDataTest, PropertyIdsCountUpAndDuplicatesAreLoggedButKept) {
    TestLog::Capture capture;
    GameStartPlayerData data;
    Read(data, R"(<gamestart><player><property>
  <ship macro="m1"><location station="st"/></ship>
  <ship macro="m2" create="before" count="3" commander="2"/>
  <ship id="playership"/>
  <ship id="2"/>
  <ship debug="true" id="skipped"/>
  <station id="hq" macro="station_m"><construction debug="1"/><manager name="Mira"/></station>
  <object id="beacon"><location sector="s"/></object>
  <unknown id="x"/>
</property></player></gamestart>)");
    ASSERT_EQ(data.playerProperties.size(), 6u);
    EXPECT_EQ(data.playerProperties[0].id, "2");
    EXPECT_TRUE(data.playerProperties[0].docked);
    EXPECT_EQ(data.playerProperties[1].id, "3");
    EXPECT_FALSE(data.playerProperties[1].docked);
    EXPECT_EQ(data.playerProperties[1].create, U::GameStartPlayerProperty::Create::Before);
    EXPECT_EQ(data.playerProperties[1].count, 3u);
    EXPECT_EQ(data.playerProperties[1].commander, "2");
    EXPECT_EQ(data.playerProperties[2].id, "playership");
    EXPECT_EQ(data.playerProperties[3].id, "2");
    EXPECT_EQ(data.playerProperties[4].kind, U::GameStartPlayerProperty::Kind::Station);
    EXPECT_FALSE(data.playerProperties[4].construction);
    EXPECT_EQ(data.playerProperties[4].person.name, "Mira");
    EXPECT_EQ(data.playerProperties[5].kind, U::GameStartPlayerProperty::Kind::Object);
    EXPECT_EQ(data.playerProperties[5].sector, "s");
    EXPECT_TRUE(capture.Heard("Duplicate or reserved gamestart player property id 'playership' in gamestart "
                              "'test_start'."));
    EXPECT_TRUE(capture.Heard("Duplicate or reserved gamestart player property id '2' in gamestart 'test_start'."));
}

TEST_F(GameStartPlayerDataTest, EntriesWithoutEffectAreNotStored) {
    GameStartPlayerData data;
    Read(data, R"(<gamestart><universe>
  <regions><object><density>
    <component class="ship_s" factor="1.00005"/><component class="ship_s" factor="1.5"/>
    <component class="no_such_class" factor="2"/><component factor="2"/>
  </density></object>
  <yield><density><ware ref="ore" factor="2"/><ware ref="gas"/><ware factor="3"/></density></yield></regions>
  <jobs><quotas><quota factor="2"/><quota tag="pirate" factor="0.5"/></quotas></jobs>
  <factions>
    <police><faction faction="a" policefaction="b"/><faction policefaction="b"/></police>
    <relations><relation faction="a" otherfaction="b" relation="-0.5"/><relation otherfaction="b"/></relations>
  </factions>
</universe></gamestart>)");
    ASSERT_EQ(data.objectDensities.size(), 1u);
    EXPECT_EQ(data.objectDensities[0].componentClass, U::ComponentClassID::ShipS);
    EXPECT_FLOAT_EQ(data.objectDensities[0].factor, 1.5f);
    ASSERT_EQ(data.yieldDensities.size(), 1u);
    EXPECT_EQ(data.yieldDensities[0].ware, "ore");
    ASSERT_EQ(data.jobQuotaFactors.size(), 1u);
    EXPECT_EQ(data.jobQuotaFactors[0].tag, "pirate");
    EXPECT_EQ(data.factionPolice.size(), 1u);
    ASSERT_EQ(data.factionRelations.size(), 1u);
    EXPECT_FLOAT_EQ(data.factionRelations[0].relation, -0.5f);
}

TEST_F(GameStartPlayerDataTest, ExcludedWaresAndDebugEntriesAreSkipped) {
    const GameStartPlayerData::IdSet excluded = {"secret"};
    GameStartPlayerData data;
    Read(data, R"(<gamestart><player>
  <inventory><ware ware="food" amount="3"/><ware ware="secret"/><ware ware="junk" debug="yes"/></inventory>
  <blueprints station="false"><ware ware="secret"/><ware ware="hull" cycle="2"/></blueprints>
</player></gamestart>)", nullptr, &excluded);
    ASSERT_EQ(data.inventory.size(), 1u);
    EXPECT_EQ(data.inventory[0].amount, 3);
    ASSERT_EQ(data.blueprints.size(), 1u);
    EXPECT_DOUBLE_EQ(data.blueprints[0].cycle, 2.0);
    EXPECT_DOUBLE_EQ(data.blueprints[0].method, 1.0);
    EXPECT_FALSE(data.stationBlueprints);
}

TEST_F(GameStartPlayerDataTest, MoneyIsKeptInHundredthsAndOverflowIsRefused) {
    TestLog::Capture capture;
    GameStartPlayerData data;
    Read(data, R"(<gamestart><player money="250000"/></gamestart>)");
    EXPECT_EQ(data.playerMoney, 25000000);
    Read(data, R"(<gamestart><player/></gamestart>)");
    EXPECT_EQ(data.playerMoney, 25000000);
    Read(data, R"(<gamestart><player money="9000000000000000000"/></gamestart>)");
    EXPECT_EQ(data.playerMoney, 25000000);
    EXPECT_TRUE(capture.Heard("GameStartPlayerData::Read(): Money '9000000000000000000' of gamestart 'test_start' "
                              "is out of range"));
}

TEST_F(GameStartPlayerDataTest, FirstNonDebugLoadoutIsOwnedAndCopiedDeep) {
    GameStartPlayerData data;
    Read(data, R"(<gamestart><player><ship macro="ship_a">
  <loadout debug="true" macro="first"/><loadout macro="second"/>
  <pilot name="Ori" tags="veteran calm"><page id="7"/></pilot>
</ship></player></gamestart>)");
    ASSERT_TRUE(data.shipLoadout);
    EXPECT_STREQ(data.shipLoadout.Get()->FindAttributeValue(U::GameStartKey::Macro), "second");
    EXPECT_EQ(data.shipPilot.tags.size(), 2u);
    EXPECT_EQ(data.shipPilot.pageId, 7u);

    const GameStartPlayerData copy = data.Copy();
    ASSERT_TRUE(copy.shipLoadout);
    EXPECT_NE(copy.shipLoadout.Get(), data.shipLoadout.Get());
    EXPECT_STREQ(copy.shipLoadout.Get()->FindAttributeValue(U::GameStartKey::Macro), "second");
    EXPECT_EQ(copy.shipPilot.tags.size(), 2u);
    EXPECT_EQ(copy.shipMacro, "ship_a");
}

TEST_F(GameStartPlayerDataTest, DefaultFeatureUnlocksReplaceTheListBeforeTheOwnEntries) {
    const std::vector<U::GameStartFeatureUnlock> defaults = {{"map", true}};
    GameStartPlayerData data;
    const char* text = R"(<gamestart><player><featureunlocks><entry feature="own"/></featureunlocks></player></gamestart>)";
    Read(data, text, &defaults);
    Read(data, text, &defaults);
    ASSERT_EQ(data.featureUnlocks.size(), 2u);
    EXPECT_EQ(data.featureUnlocks[0].feature, "map");
    EXPECT_EQ(data.featureUnlocks[1].feature, "own");
}

}  // namespace
