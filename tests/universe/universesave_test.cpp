// The universe section of saved games: the bundled galaxy written and read back into a
// fresh universe, the parameters, the saved identifiers, and broken sections refused
// without anything left behind.
#include <gtest/gtest.h>

#include <libxml/xmlwriter.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "logcapture.h"
#include "tables/savexmltable.h"
#include "universe/componentclass.h"
#include "universe/galaxy.h"
#include "universe/importidmap.h"
#include "universe/templatecomponent.h"
#include "universe/universeclass.h"
#include "universefixture.h"

namespace {

using C = U::ComponentClassID;
using ZynLib::XMLNode;

int32_t Key(const char* name) { return U::GetSaveXMLTable().FindId(name); }

std::vector<U::Component*> Descendants(U::Component* root) {
    std::vector<U::Component*> all;
    std::function<void(U::Component*)> walk = [&](U::Component* at) {
        all.push_back(at);
        for (const auto& child : at->GetChildren())
            walk(child.Get());
    };
    walk(root);
    return all;
}

// Keys, attributes and children of a saved tree, with the identifiers left out.
std::string Shape(const XMLNode& node) {
    std::string out = U::GetSaveXMLTable().Format(node.key);
    for (const ZynLib::XMLAttribute& a : node.attributes)
        if (a.key != Key("id"))
            out += std::string(" ") + U::GetSaveXMLTable().Format(a.key) + "=" + a.value;
    if (!node.children.empty()) {
        out += "[";
        for (const XMLNode::Ptr& child : node.children)
            out += Shape(*child) + ";";
        out += "]";
    }
    return out;
}

class UniverseSave : public UniverseContentTest {
protected:
    void TearDown() override {
        U::ImportIDMap::Destroy();
        UniverseContentTest::TearDown();
    }

    // The section as the saver writes it (an open streamed "universe" element), parsed back
    // as the load hands it over.
    XMLNode::Ptr Export(const U::UniverseClass& universe) { return Parse(ExportText(universe)); }
    // The text the saver writes for the section.
    std::string ExportText(const U::UniverseClass& universe) {
        xmlBufferPtr buffer = xmlBufferCreate();
        {
            U::SaveXMLDoc doc;
            EXPECT_TRUE(doc.StartWriting(xmlNewTextWriterMemory(buffer, 0), false));
            XMLNode section(U::SaveXMLFormat::FormatFlags, Key("universe"));
            EXPECT_TRUE(doc.StartStreamed(section));
            EXPECT_TRUE(universe.Export(doc));
            EXPECT_TRUE(doc.WriteTree(section));
            EXPECT_TRUE(doc.FinishWriting());
        }
        const std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                               size_t(xmlBufferLength(buffer)));
        xmlBufferFree(buffer);
        return text;
    }
    static XMLNode::Ptr Parse(const std::string& text) {
        U::SaveXMLDoc doc;
        EXPECT_TRUE(doc.LoadFromMemory(text.data(), int32_t(text.size()))) << doc.GetErrorText();
        return doc.TakeRoot();
    }
    static bool Import(U::UniverseClass& universe, const XMLNode& section) {
        return universe.Import(section, 0) && universe.Import(section, 1);
    }

    // The bundled galaxy in a universe, as a new game leaves it.
    static void CreateBundledGalaxy(U::UniverseClass& universe) {
        auto galaxy = U::Component::CreateFromMacro(&universe, nullptr, nullptr, nullptr, nullptr,
                                                    U::Macro::Find("vesk_galaxy_macro"));
        ASSERT_TRUE(galaxy);
        universe.SetGalaxy(static_cast<U::Galaxy*>(galaxy.Get()));
        galaxy->SetInUniverse(true);
    }

    static U::Component* Loaded(uint64_t savedID) {
        return U::FindComponentByID(U::ResolveBracketedHexID(U::FormatBracketedHexID(savedID)));
    }
};

TEST_F(UniverseSave, TheBundledGalaxyComesBackWhole) {
    U::UniverseClass saved;
    CreateBundledGalaxy(saved);
    std::vector<U::Component*> before = Descendants(saved.GetGalaxy());
    // A zone taken off its sector leaves its macro connection vacated; a zone hung on a
    // template connection at run time has no macro connection.
    U::Component* sector = before[2];
    U::Component* zone = before[3];
    zone->Disconnect(U::KillMethodNone);
    zone = nullptr;
    const U::TemplateConnection* zones = sector->GetTemplate()->FindConnection(ZynLib::FNV1Hash32("zones"));
    const U::Macro* tempZoneMacro = saved.GetTempZoneMacro();
    ASSERT_NE(tempZoneMacro, nullptr);
    auto tempZone = U::Component::CreateFromMacro(&saved, sector, zones, nullptr, tempZoneMacro->GetDefaultConnection(),
                                                  tempZoneMacro);
    ASSERT_EQ(tempZone->GetParent(), sector);
    before = Descendants(saved.GetGalaxy());

    const XMLNode::Ptr section = Export(saved);
    ASSERT_TRUE(section);
    ASSERT_EQ(section->children.size(), 2u);
    EXPECT_EQ(Shape(*section->children[0]), "parameters");
    const XMLNode& galaxyElement = *section->children[1];
    // Children in the galaxy macro's connection order, each under the macro connection it
    // hangs on, or under the template connection when it has none.
    EXPECT_EQ(Shape(galaxyElement),
              "component class=galaxy macro=vesk_galaxy_macro[connections["
              "connection connection=cluster_02_connection["
              "component class=cluster macro=vesk_cluster_02_macro connection=space[connections["
              "connection connection=sector_01_connection["
              "component class=sector macro=vesk_cluster_02_sector_01_macro connection=space["
              "removed[connection macro=zone_01_connection;];"
              "connections[connection connection=zones[component class=zone macro=tempzone connection=space;];];"
              "];];];];];"
              "connection connection=cluster_01_connection["
              "component class=cluster macro=vesk_cluster_01_macro connection=space[connections["
              "connection connection=sector_01_connection["
              "component class=sector macro=vesk_cluster_01_sector_01_macro connection=space[connections["
              "connection connection=zone_01_connection["
              "component class=zone macro=vesk_cluster_01_sector_01_zone_01_macro connection=space;];"
              "];];];];];];"
              "];]");
    EXPECT_EQ(galaxyElement.attributes.back().key, Key("id")) << "the identifier is the last attribute";
    EXPECT_EQ(galaxyElement.attributes.back().value, U::FormatBracketedHexID(saved.GetGalaxy()->GetID()));

    U::UniverseClass loaded;
    ASSERT_TRUE(loaded.Import(*section, 0));
    ASSERT_NE(loaded.GetGalaxy(), nullptr);
    const std::vector<U::Component*> after = Descendants(loaded.GetGalaxy());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const U::Component* was = before[i];
        const U::Component* is = after[i];
        SCOPED_TRACE(was->GetMacro()->GetName());
        EXPECT_NE(is, was);
        EXPECT_EQ(is->GetMacro(), was->GetMacro());
        EXPECT_EQ(is->GetRealClassID(), was->GetRealClassID());
        EXPECT_EQ(is->GetState(), was->GetState());
        EXPECT_EQ(is->GetParentConnection(), was->GetParentConnection());
        EXPECT_EQ(is->GetMacroConnection(), was->GetMacroConnection());
        EXPECT_EQ(is->GetOwnConnection(), was->GetOwnConnection());
        EXPECT_EQ(is->GetVacatedMacroConnections(), was->GetVacatedMacroConnections());
        if (i > 0) {
            EXPECT_EQ(is->GetParent()->GetMacro(), was->GetParent()->GetMacro());
        }
        EXPECT_TRUE(is->IsInUniverse());
        EXPECT_FALSE(is->IsCreated()) << "complete only after the second pass";
        EXPECT_FALSE(is->IsImported());
        EXPECT_EQ(Loaded(was->GetID()), is) << "the saved identifier resolves to the loaded component";
    }
    ASSERT_TRUE(loaded.Import(*section, 1));
    for (const U::Component* is : after) {
        EXPECT_TRUE(is->IsCreated());
        EXPECT_TRUE(is->IsImported());
    }

    // Saving the loaded universe again gives the same section but for the identifiers.
    EXPECT_EQ(Shape(*Export(loaded)), Shape(*section));

    // The loaded tree goes with its universe.
    std::vector<uint64_t> ids;
    for (const U::Component* is : after)
        ids.push_back(is->GetID());
    loaded.Shutdown();
    for (uint64_t id : ids)
        EXPECT_EQ(U::FindComponentByID(id), nullptr);
}

TEST_F(UniverseSave, AUniverseWithoutAGalaxyFailsItsSaveAndDoesNotLoad) {
    U::UniverseClass empty;
    TestLog::Capture log;
    xmlBufferPtr buffer = xmlBufferCreate();
    {
        U::SaveXMLDoc doc;
        ASSERT_TRUE(doc.StartWriting(xmlNewTextWriterMemory(buffer, 0), false));
        XMLNode open(U::SaveXMLFormat::FormatFlags, Key("universe"));
        ASSERT_TRUE(doc.StartStreamed(open));
        EXPECT_FALSE(empty.Export(doc));
    }
    xmlBufferFree(buffer);
    EXPECT_TRUE(log.Heard("UniverseClass::Export(): No galaxy. Saving failed."));

    const XMLNode::Ptr section = Parse("<universe/>");
    ASSERT_TRUE(section);
    U::UniverseClass loaded;
    EXPECT_FALSE(loaded.Import(*section, 0));
    EXPECT_TRUE(log.Heard("UniverseClass::Import(): Invalid savegame. Galaxy not found."));
}

TEST_F(UniverseSave, ChangedParametersSurviveExactlyAndNeutralOnesAreNotWritten) {
    U::UniverseSettings settings;
    settings.ringHighways = false;
    settings.regionDamageFactor = 0.5f;
    settings.hiddenObjectStationFactor = 2.0f;
    // Near 1 and with more digits than six: written so that they read back equal.
    settings.hiddenObjectRegionFactor = 1.00005f;
    settings.objectDensities = {{int32_t(C::ShipS), 0.25f}, {int32_t(C::Station), 1.0f / 3.0f}, {int32_t(C::Zone), 1.0f}};
    U::UniverseClass saved(settings);
    CreateBundledGalaxy(saved);
    const XMLNode::Ptr section = Export(saved);
    ASSERT_TRUE(section);
    ASSERT_FALSE(section->children.empty());
    EXPECT_EQ(Shape(*section->children[0]),
              "parameters[highways ring=1;regions[damage damage=0.5;object[density[component factor=0.25 "
              "class=ship_s;component factor=0.33333334 class=station;];];];hiddenobjects region=1.00005 station=2;]");

    // The universe that reads them starts from a new game's other parameters.
    U::UniverseSettings other;
    other.linearHighways = false;
    other.regionDamageFactor = 3.0f;
    other.objectDensities = {{int32_t(C::Zone), 0.5f}};
    U::UniverseClass loaded(other);
    ASSERT_TRUE(Import(loaded, *section));
    EXPECT_TRUE(loaded.AreRingHighwaysOff());
    EXPECT_FALSE(loaded.AreLinearHighwaysOff());
    EXPECT_FLOAT_EQ(loaded.GetRegionDamageFactor(), 0.5f);
    EXPECT_FLOAT_EQ(loaded.GetHiddenObjectStationFactor(), 2.0f);
    EXPECT_EQ(loaded.GetHiddenObjectRegionFactor(), 1.00005f);
    EXPECT_EQ(loaded.GetObjectDensities(),
              (std::map<int32_t, float>{{int32_t(C::ShipS), 0.25f}, {int32_t(C::Station), 1.0f / 3.0f}}));

    // All neutral: an empty "parameters".
    U::UniverseClass neutral;
    CreateBundledGalaxy(neutral);
    const XMLNode::Ptr neutralSection = Export(neutral);
    ASSERT_FALSE(neutralSection->children.empty());
    EXPECT_EQ(Shape(*neutralSection->children[0]), "parameters");
}

TEST_F(UniverseSave, DensityEntriesKeepOnlyKnownClassesAndRealFactors) {
    const XMLNode::Ptr section = Parse(R"(<universe>
      <component class="galaxy" macro="vesk_galaxy_macro" id="[0x1]"/>
      <parameters>
        <regions>
          <damage damage="-5"/>
          <object><density>
            <component class="ship_m" factor="1.0002"/>
            <component class="ship_l" factor="1.00005"/>
            <component class="98" factor="0.5"/>
            <component class="zone" factor="inf"/>
            <component class="sector" factor="-0.5"/>
            <component class="nosuchclass" factor="0.5"/>
            <component factor="0.5"/>
            <ware ref="energycells" factor="0.5"/>
            <ware ref="ore" factor="nan"/>
            <ware factor="2"/>
          </density></object>
          <yield><density><ware ref="ore" factor="3"/><ware ref="silicon" factor="1"/></density></yield>
          <replenish><time><ware ref="ice" factor="0.25"/></time></replenish>
        </regions>
        <hiddenobjects region="-4" station="nan"/>
      </parameters>
    </universe>)");
    TestLog::Capture log;
    U::UniverseClass loaded;
    ASSERT_TRUE(Import(loaded, *section));
    EXPECT_EQ(loaded.GetObjectDensities(),
              (std::map<int32_t, float>{
                  {int32_t(C::ShipM), 1.0002f}, {int32_t(C::ShipL), 1.00005f}, {int32_t(C::Station), 0.5f}}));
    EXPECT_EQ(loaded.GetObjectYieldDensities(), (std::map<std::string, float>{{"energycells", 0.5f}}));
    EXPECT_EQ(loaded.GetYieldDensities(), (std::map<std::string, float>{{"ore", 3.0f}}));
    EXPECT_EQ(loaded.GetYieldReplenishTimes(), (std::map<std::string, float>{{"ice", 0.25f}}));
    for (const char* message : {
             "UniverseClass::Import(): Unknown component class 'nosuchclass' attempting to load object density "
             "parameter data.",
             "UniverseClass::Import(): Unknown component class '' attempting to load object density parameter data.",
             "UniverseClass::Import(): Unknown ware '' attempting to load object yield density parameter data.",
             "UniverseClass::Import(): Invalid factor 'inf' attempting to load object density parameter data.",
             "UniverseClass::Import(): Invalid factor '-0.5' attempting to load object density parameter data.",
             "UniverseClass::Import(): Invalid factor 'nan' attempting to load object yield density parameter data.",
             "UniverseClass::Import(): Invalid factor '-5' attempting to load region damage parameter data.",
             "UniverseClass::Import(): Invalid factor '-4' attempting to load hidden object region parameter data.",
             "UniverseClass::Import(): Invalid factor 'nan' attempting to load hidden object station parameter data.",
         })
        EXPECT_TRUE(log.Heard(message)) << message;
    // Factors no game start can make are never taken: the neutral ones stay.
    EXPECT_FLOAT_EQ(loaded.GetRegionDamageFactor(), 1.0f);
    EXPECT_FLOAT_EQ(loaded.GetHiddenObjectRegionFactor(), 1.0f);
    EXPECT_FLOAT_EQ(loaded.GetHiddenObjectStationFactor(), 1.0f);

    // The ware factors go out again as they came, beside the class densities.
    EXPECT_EQ(Shape(*Export(loaded)->children[0]),
              "parameters[regions[object[density[component factor=1.0002 class=ship_m;component factor=1.00005 "
              "class=ship_l;component factor=0.5 "
              "class=station;ware ref=energycells factor=0.5;];];yield[density[ware ref=ore factor=3;];];"
              "replenish[time[ware ref=ice factor=0.25;];];];]");
}

TEST_F(UniverseSave, SectionsOfLaterSystemsComeBackByteForByte) {
    // Sections whose systems are not part of the game yet, in an order of their own, with
    // nested elements, texts and escaped values; "stats" is no universe section at all.
    // "[0x1]" names the saved galaxy, "[0x77]" nothing that was loaded.
    const char* const kept =
        R"(<factions><faction id="argon" name="A &amp; B &lt;c&gt; &quot;d&quot;"><relations>)"
        R"(<relation faction="boron" relation="0.25"/></relations></faction></factions>)"
        R"(<blacklists><blacklist id="7" type="sectortravel" owner="player" name="No &apos;go&apos;">)"
        R"(<macros whitelist="1"><macro ref="ship_s_macro"/></macros></blacklist></blacklists>)"
        R"(<jobs enabled="0" masstraffic="1"><job id="j1">text of the job</job></jobs>)"
        R"(<cameras><camera component="[0x77]" mode="3"/><playercamera mode="1"/></cameras>)"
        R"(<god><entry id="g1"/></god><cameraanchor cameraanchor="[0x1]"/>)"
        R"(<uianchorhelper id="[0x78]"/><uianchorhelper_cutscene id="[0x78]"/>)";
    const XMLNode::Ptr section = Parse(std::string(R"(<universe><component class="galaxy" macro="vesk_galaxy_macro")"
                                                   R"( id="[0x1]"/><parameters/>)") +
                                       kept + "<stats><stat id=\"x\"/></stats></universe>");
    ASSERT_TRUE(section);

    U::UniverseClass first;
    ASSERT_TRUE(Import(first, *section));
    ASSERT_EQ(first.GetKeptSections().size(), 8u) << "both anchor helpers read back";
    const std::string firstSave = ExportText(first);
    const std::string firstGalaxy = U::FormatBracketedHexID(first.GetGalaxy()->GetID());
    U::ImportIDMap::Destroy();

    U::UniverseClass second;
    ASSERT_TRUE(Import(second, *Parse(firstSave)));
    const std::string secondSave = ExportText(second);
    const std::string secondGalaxy = U::FormatBracketedHexID(second.GetGalaxy()->GetID());

    // The kept sections follow the galaxy's tree. A load gives the galaxy a new identifier,
    // and the anchor that names it follows; every other byte stays.
    const auto tail = [](const std::string& text, const std::string& galaxy) {
        const size_t at = text.find("<factions");
        if (at == std::string::npos)
            return std::string();
        std::string rest = text.substr(at);
        const size_t anchor = rest.find("cameraanchor=\"" + galaxy + "\"");
        if (anchor != std::string::npos)
            rest.replace(anchor, 14 + galaxy.size() + 1, "cameraanchor=\"GALAXY\"");
        return rest;
    };
    ASSERT_NE(secondGalaxy, firstGalaxy);
    EXPECT_NE(tail(firstSave, firstGalaxy).find("cameraanchor=\"GALAXY\""), std::string::npos) << firstSave;
    EXPECT_NE(tail(firstSave, firstGalaxy).find("component=\"[0x77]\""), std::string::npos) << firstSave;
    EXPECT_EQ(tail(secondSave, secondGalaxy), tail(firstSave, firstGalaxy));
    // And they are what the save held, in its order, "stats" left out.
    const XMLNode::Ptr saved = Parse(firstSave);
    ASSERT_EQ(saved->children.size(), section->children.size() - 1);
    for (size_t i = 2; i + 1 < saved->children.size(); ++i)
        EXPECT_EQ(Shape(*saved->children[i]), Shape(*section->children[i]));
    EXPECT_EQ(saved->children[4]->children[0]->text.value_or(""), "text of the job");
}

TEST_F(UniverseSave, BlacklistIdsThatDoNotFitAreDroppedNotWrapped) {
    // 4294967303 would wrap onto 7, the id of the blacklist before it.
    const XMLNode::Ptr section = Parse(R"(<universe>
      <component class="galaxy" macro="vesk_galaxy_macro" id="[0x1]"/>
      <blacklists>
        <blacklist id="7" type="sectortravel" owner="player"/>
        <blacklist id="4294967303" type="sectortravel" owner="player"/>
        <blacklist id="-2147483649" type="objectactivity" owner="player"/>
        <blacklist id="seven" type="objectactivity" owner="player"/>
        <blacklist type="sectoractivity" owner="player"/>
        <blacklist id="2147483647" type="sectoractivity" owner="player"/>
      </blacklists>
    </universe>)");
    TestLog::Capture log;
    U::UniverseClass loaded;
    ASSERT_TRUE(Import(loaded, *section));
    ASSERT_EQ(loaded.GetKeptSections().size(), 1u);
    std::vector<std::string> ids;
    for (const XMLNode::Ptr& blacklist : loaded.GetKeptSections()[0]->children)
        ids.push_back(blacklist->FindAttributeValue(Key("id"), "none"));
    EXPECT_EQ(ids, (std::vector<std::string>{"7", "none", "2147483647"}));
    for (const char* id : {"4294967303", "-2147483649", "seven"})
        EXPECT_TRUE(log.Heard(std::string("BlacklistData::Import(): Invalid blacklist ID '") + id +
                              "'. Blacklist skipped."))
            << id;
}

TEST_F(UniverseSave, ASectionCutShortFailsTheLoadAndDropsTheGalaxy) {
    // What the streamed reader leaves of a truncated save: the element it was reading, and
    // those above it, marked as not read whole.
    for (const char* failing : {"factions", "universe"}) {
        SCOPED_TRACE(failing);
        const XMLNode::Ptr section = Parse(R"(<universe>
          <component class="galaxy" macro="vesk_galaxy_macro" id="[0x1]"/>
          <parameters><hiddenobjects region="2"/></parameters>
          <factions><faction id="argon"/></factions>
        </universe>)");
        ASSERT_TRUE(section);
        XMLNode& cut = std::string(failing) == "universe" ? *section : *section->children.back();
        cut.flags |= ZynLib::XMLNodeFlag::Failed;
        TestLog::Capture log;
        U::UniverseClass loaded;
        EXPECT_FALSE(loaded.Import(*section, 0));
        EXPECT_TRUE(log.Heard(std::string("UniverseClass::Import(): Invalid savegame. Read error in '") + failing +
                              "'."));
        EXPECT_EQ(loaded.GetGalaxy(), nullptr) << "no half-read game stays behind";
        EXPECT_TRUE(loaded.GetKeptSections().empty());
        EXPECT_EQ(Loaded(1), nullptr);
        U::ImportIDMap::Destroy();
    }
}

TEST_F(UniverseSave, BrokenSectionsAreRefusedAndLeaveNothingBehind) {
    struct Case {
        const char* name;
        const char* section;
        std::vector<const char*> messages;
    } cases[] = {
        {"unknown galaxy macro",
         R"(<universe><component class="galaxy" macro="nosuch_macro" id="[0x1]">
              <connections><connection connection="cluster_01_connection">
                <component class="cluster" macro="vesk_cluster_01_macro" connection="space" id="[0x2]"/>
              </connection></connections></component></universe>)",
         {"Macro 'nosuch_macro' in savegame does not exist. Skipping component(s).",
          "UniverseClass::Import(): Invalid savegame. Failed creating galaxy."}},
        {"no macro at all",
         R"(<universe><component class="galaxy" id="[0x1]"/></universe>)",
         {"Macro '' in savegame does not exist. Skipping component(s).",
          "UniverseClass::Import(): Invalid savegame. Failed creating galaxy."}},
        {"a cluster where the galaxy belongs",
         R"(<universe><component class="galaxy" macro="vesk_cluster_01_macro" id="[0x1]">
              <connections><connection connection="sector_01_connection">
                <component class="sector" macro="vesk_cluster_01_sector_01_macro" connection="space" id="[0x2]"/>
              </connection></connections></component></universe>)",
         {"UniverseClass::Import(): Invalid savegame. Failed creating galaxy."}},
        {"an invalid id below the galaxy",
         R"(<universe><component class="galaxy" macro="vesk_galaxy_macro" id="[0x1]">
              <connections><connection connection="clusters">
                <component class="cluster" macro="vesk_cluster_02_macro" connection="space" id="[g1]"/>
              </connection></connections></component></universe>)",
         {"Invalid ID found during import: [g1]", "UniverseClass::Import(): Invalid savegame. Failed creating galaxy."}},
        {"a duplicate id below the galaxy",
         R"(<universe><component class="galaxy" macro="vesk_galaxy_macro" id="[0x1]">
              <connections><connection connection="clusters">
                <component class="cluster" macro="vesk_cluster_02_macro" connection="space" id="[0x2]"/>
                <component class="cluster" macro="vesk_cluster_02_macro" connection="space" id="[2]"/>
              </connection></connections></component></universe>)",
         {"Duplicate ID found during import: [2]", "UniverseClass::Import(): Invalid savegame. Failed creating galaxy."}},
        {"an id of seventeen digits",
         R"(<universe><component class="galaxy" macro="vesk_galaxy_macro" id="[0x00000000000000001]"/></universe>)",
         {"Invalid ID found during import: [0x00000000000000001]"}},
        {"cut off before the galaxy",
         R"(<universe><parameters><hiddenobjects region="2"/></parameters></universe>)",
         {"UniverseClass::Import(): Invalid savegame. Galaxy not found."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XMLNode::Ptr section = Parse(c.section);
        ASSERT_TRUE(section);
        TestLog::Capture log;
        U::UniverseClass loaded;
        EXPECT_FALSE(loaded.Import(*section, 0));
        for (const char* message : c.messages)
            EXPECT_TRUE(log.Heard(message)) << message;
        EXPECT_EQ(loaded.GetGalaxy(), nullptr);
        // What was created for the refused tree is gone again.
        EXPECT_EQ(Loaded(1), nullptr);
        EXPECT_EQ(Loaded(2), nullptr);
        U::ImportIDMap::Destroy();
    }
}

TEST_F(UniverseSave, FaultsBelowTheGalaxyDropOnlyTheirOwnSubtree) {
    const XMLNode::Ptr section = Parse(R"(<universe><component class="galaxy" macro="vesk_galaxy_macro" id="[0x1]">
      <connections>
        <connection connection="cluster_01_connection">
          <component class="cluster" connection="space" id="[0x10]">
            <connections><connection connection="sectors">
              <component class="sector" macro="nosuch_sector_macro" connection="space" id="[0x11]">
                <connections><connection connection="zone_01_connection">
                  <component class="zone" macro="vesk_cluster_01_sector_01_zone_01_macro" id="[0x12]"/>
                </connection></connections>
              </component>
            </connection></connections>
          </component>
        </connection>
        <connection connection="nosuch_connection">
          <component class="cluster" macro="vesk_cluster_02_macro" connection="space" id="[0x20]"/>
        </connection>
        <connection connection="clusters">
          <component class="cluster" macro="vesk_cluster_02_macro" connection="space" state="wreck" id="[0x40]"/>
        </connection>
        <connection connection="clusters">
          <component class="galaxy" macro="blackgalaxy_macro" connection="space" id="[0x30]">
            <connections><connection connection="cluster_black_connection">
              <component class="cluster" macro="cluster_black_macro" connection="space" id="[0x31]"/>
            </connection></connections>
          </component>
        </connection>
        <connection connection="clusters">
          <component class="cluster" macro="vesk_cluster_02_macro" connection="space" id="[0x50]"/>
        </connection>
        <ware/>
      </connections>
    </component></universe>)");
    ASSERT_TRUE(section);
    TestLog::Capture log;
    U::UniverseClass loaded;
    ASSERT_TRUE(Import(loaded, *section));
    for (const char* message : {
             "Macro 'nosuch_sector_macro' in savegame does not exist. Skipping component(s).",
             "Unable to match macro connection name '' or template connection name 'nosuch_connection' for object "
             "'vesk_galaxy_macro' [0x",
         })
        EXPECT_TRUE(log.Heard(message)) << message;

    const auto& clusters = loaded.GetGalaxy()->GetChildren();
    ASSERT_EQ(clusters.size(), 3u);
    // Without a saved macro the parent's macro connection names it; its bad sector is gone.
    EXPECT_EQ(clusters[0]->GetMacro()->GetName(), "vesk_cluster_01_macro");
    EXPECT_TRUE(clusters[0]->GetChildren().empty());
    EXPECT_EQ(Loaded(0x10), clusters[0].Get()) << "the first component registered keeps the identifier";
    EXPECT_EQ(Loaded(0x11), nullptr);
    EXPECT_EQ(Loaded(0x12), nullptr);
    EXPECT_EQ(Loaded(0x20), nullptr);
    // Hung on the template connection, with its saved state.
    EXPECT_EQ(clusters[1]->GetMacroConnection(), nullptr);
    EXPECT_EQ(clusters[1]->GetParentConnection()->GetName(), "clusters");
    EXPECT_EQ(clusters[1]->GetOwnConnection()->GetName(), "space");
    EXPECT_EQ(clusters[1]->GetState(), U::ComponentState::Wreck);
    // A galaxy macro has no "space" connection to hang by: it is not placed and not kept.
    EXPECT_TRUE(log.Heard("Failed to connect component 'blackgalaxy_macro' to 'vesk_galaxy_macro'"));
    EXPECT_EQ(Loaded(0x30), nullptr);
    EXPECT_EQ(Loaded(0x31), nullptr);
    EXPECT_EQ(clusters[2]->GetMacro()->GetName(), "vesk_cluster_02_macro");
}

TEST_F(UniverseSave, ATreeNestedBeyondItsDepthFailsTheLoad) {
    // Built in memory: the XML reader itself stops at a smaller nesting.
    XMLNode section(U::SaveXMLFormat::FormatFlags, Key("universe"));
    XMLNode* component = &section.AddChild(Key("component"));
    component->SetAttribute(Key("macro"), "vesk_galaxy_macro");
    component->SetAttribute(Key("id"), "[0x1]");
    const char* connection = "clusters";
    for (int level = 0; level < 300; ++level) {
        XMLNode& at = component->AddChild(Key("connections")).AddChild(Key("connection"));
        at.SetAttribute(Key("connection"), connection);
        component = &at.AddChild(Key("component"));
        component->SetAttribute(Key("macro"), "vesk_cluster_02_macro");
        component->SetAttribute(Key("connection"), "space");
        component->SetAttribute(Key("id"), U::FormatBracketedHexID(uint64_t(level) + 2));
        connection = "sectors";
    }
    TestLog::Capture log;
    U::UniverseClass loaded;
    EXPECT_FALSE(loaded.Import(section, 0));
    EXPECT_TRUE(log.Heard("Component::CreateFromSavegame(): Invalid savegame. Components nested deeper than 256 "
                          "levels."));
    EXPECT_EQ(loaded.GetGalaxy(), nullptr);
    EXPECT_EQ(Loaded(2), nullptr);
}

TEST_F(UniverseSave, AReadErrorDeepInTheTreeFailsTheWholeLoad) {
    const XMLNode::Ptr section = Parse(R"(<universe><component class="galaxy" macro="vesk_galaxy_macro" id="[0x1]">
      <connections><connection connection="clusters">
        <component class="cluster" macro="vesk_cluster_02_macro" connection="space" id="[0x2]"/>
      </connection></connections></component></universe>)");
    ASSERT_TRUE(section);
    // As the streaming reader leaves an element it could not read to its end.
    XMLNode& cluster = *section->children[0]->children[0]->children[0]->children[0];
    cluster.flags |= ZynLib::XMLNodeFlag::Failed;
    TestLog::Capture log;
    U::UniverseClass loaded;
    EXPECT_FALSE(loaded.Import(*section, 0));
    EXPECT_TRUE(log.Heard("Component::CreateFromSavegame(): Invalid savegame. Read error in a component element."));
    EXPECT_EQ(loaded.GetGalaxy(), nullptr);
    EXPECT_EQ(Loaded(1), nullptr);
}

TEST(BracketedHexID, ReadsTheSavedFormsAndRefusesTheRest) {
    struct Case {
        const char* text;
        uint64_t id;
    } cases[] = {
        {"[0x1f4a2]", 128162}, {"[0x10]", 16}, {"[16]", 16}, {"[0xFF]", 255},
        {"", 0}, {"[]", 0}, {"[0x0]", 0}, {"[g1]", 0}, {"0x10", 0}, {"[0x]", 0}, {"[1f]", 0}, {"[x1]", 0},
        {"[0x10000000000000000]", 0}, {"[0x1", 0}, {"[0x00000000000000001]", 0}, {"[0x0000000000000001]", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U::ParseBracketedHexID(c.text), c.id) << c.text;
    EXPECT_EQ(U::FormatBracketedHexID(128162), "[0x1f4a2]");
    EXPECT_EQ(U::ParseBracketedHexID(U::FormatBracketedHexID(0x1ffffffffffULL)), 0x1ffffffffffULL);
}

}  // namespace
