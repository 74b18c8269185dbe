// Macros: the component file name table, lookup through the macro index with loading on
// demand, unknown and broken macros, and the macro connections of the bundled map.
#include <gtest/gtest.h>

#include <string>

#include "logcapture.h"
#include "tables/componentxmltable.h"
#include "universe/componentclass.h"
#include "universefixture.h"

namespace {

TEST(ComponentXMLTable, IdsAreListPositions) {
    struct Case {
        const char* name;
        int32_t id;
    } cases[] = {{"a", 1}, {"maxvalue", 393}, {"maxtime", 394}, {"macros", U::ComponentKey::Macros},
                 {"zoom", 817}, {"no_such_name", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(U::ComponentXMLTable::FindName(c.name), c.id) << c.name;
    EXPECT_STREQ(U::GetComponentXMLTable().FindName(U::ComponentXML(394)), "maxtime");
}

using MacroLookup = UniverseContentTest;

TEST_F(MacroLookup, LoadsEveryMacroOfTheFileOnFirstLookup) {
    EXPECT_EQ(macros_->GetMacroCount(), 0u);
    const U::Macro* cluster = U::Macro::Find("vesk_cluster_01_macro");
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->GetClassID(), int32_t(U::ComponentClassID::Cluster));
    ASSERT_NE(cluster->GetTemplate(), nullptr);
    EXPECT_EQ(cluster->GetTemplate()->GetName(), "vesk_cluster");
    ASSERT_NE(cluster->GetDefaultConnection(), nullptr);
    EXPECT_EQ(cluster->GetDefaultConnection()->GetName(), "space");

    // The whole file came in: its other macros are registered without another load.
    const size_t loaded = macros_->GetMacroCount();
    EXPECT_GE(loaded, 6u);
    EXPECT_NE(macros_->FindRegistered("vesk_cluster_02_sector_01_zone_01_macro"), nullptr);
    EXPECT_EQ(U::Macro::Find("vesk_cluster_02_macro"), U::Macro::Find("vesk_cluster_02_macro"));
    EXPECT_EQ(macros_->GetMacroCount(), loaded);
}

TEST_F(MacroLookup, NamesAreLowerCaseAndUnknownNamesAreNone) {
    TestLog::Capture log;
    EXPECT_EQ(U::Macro::Find(""), nullptr);
    EXPECT_TRUE(log.Messages().empty()) << "an empty name is none without a message";

    EXPECT_EQ(U::Macro::Find("VESK_GALAXY_MACRO", true), nullptr) << "the registry holds lower-case names";
    const std::string mixed = "Vesk_Galaxy_Macro";
    EXPECT_NE(U::Macro::FindLowercase(*macros_, mixed), nullptr);
    EXPECT_EQ(mixed, "Vesk_Galaxy_Macro") << "the caller's text is not rewritten";

    EXPECT_EQ(U::Macro::Find("vesk_nowhere_macro"), nullptr);
    EXPECT_TRUE(log.Heard("Cannot find XML file component macro 'vesk_nowhere_macro' in index 'index/macros"));
    // Matched by the "vesk_cluster_*" entry, but its file does not define it.
    EXPECT_EQ(U::Macro::Find("vesk_cluster_99_macro"), nullptr);
    EXPECT_TRUE(log.Heard("Missing component macro 'vesk_cluster_99_macro' in file"));
    EXPECT_EQ(macros_->GetIndex().GetResolvedCount(), 0u) << "names that find nothing are not kept";
}

TEST_F(MacroLookup, TheGalaxyNamesItsClustersAndMayBeMarkedVirtual) {
    const U::Macro* galaxy = U::Macro::Find("vesk_galaxy_macro");
    ASSERT_NE(galaxy, nullptr);
    EXPECT_EQ(galaxy->GetClassID(), int32_t(U::ComponentClassID::Galaxy));
    EXPECT_FALSE(galaxy->GetComponentDefaultsOrFallback().isVirtual);
    ASSERT_EQ(galaxy->GetMacroConnections().size(), 2u);
    for (const U::MacroConnection& connection : galaxy->GetMacroConnections()) {
        ASSERT_NE(connection.GetMacro(), nullptr) << connection.GetName();
        EXPECT_EQ(connection.GetTemplateConnection()->GetName(), "clusters");
        ASSERT_NE(connection.GetConnectedConnection(), nullptr);
        EXPECT_EQ(connection.GetConnectedConnection()->GetName(), "space");
    }
    EXPECT_EQ(galaxy->FindConnection(ZynLib::FNV1Hash32("cluster_01_connection")),
              galaxy->GetTemplate()->FindConnection(ZynLib::FNV1Hash32("clusters")));
    // By name the text must match too; the key of the empty name finds nothing.
    EXPECT_EQ(galaxy->GetTemplate()->FindConnection(std::string_view("clusters")),
              galaxy->GetTemplate()->FindConnection(ZynLib::FNV1Hash32("clusters")));
    EXPECT_EQ(galaxy->GetTemplate()->FindConnection(std::string_view("Clusters")), nullptr);
    EXPECT_EQ(galaxy->GetTemplate()->FindConnection(std::string_view("")), nullptr);

    const U::Macro* base = U::Macro::Find("vesk_virtual_galaxy_macro");
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->GetComponentDefaultsOrFallback().isVirtual);
}

TEST_F(MacroLookup, DerivedMacrosKeepTheBaseConnectionsOnlyWithTheBaseTemplate) {
    WriteGame("index/derived", R"(<index>
        <entry name="vesk_cluster_*" value="assets/universe/macros/vesk_clusters"/>
        <entry name="vesk_derived_*" value="derived/macros"/>
    </index>)");
    WriteGame("derived/macros", R"(<macros>
        <macro name="vesk_derived_cluster_macro" ref="vesk_cluster_01_macro"/>
        <macro name="vesk_derived_sector_macro" ref="vesk_cluster_01_macro" class="sector">
          <component ref="vesk_sector" connection="space"/>
        </macro>
    </macros>)");
    ASSERT_TRUE(macros_->ImportIndex("index/derived"));
    const U::Macro* base = U::Macro::Find("vesk_cluster_01_macro");
    const U::Macro* same = U::Macro::Find("vesk_derived_cluster_macro");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetBaseMacro(), base);
    EXPECT_EQ(same->GetClassID(), int32_t(U::ComponentClassID::Cluster));
    ASSERT_EQ(same->GetMacroConnections().size(), 1u);
    EXPECT_EQ(same->GetMacroConnections()[0].GetOwner(), same);
    EXPECT_EQ(same->GetMacroConnections()[0].GetMacro(), base->GetMacroConnections()[0].GetMacro());

    const U::Macro* other = U::Macro::Find("vesk_derived_sector_macro");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetClassID(), int32_t(U::ComponentClassID::Sector));
    EXPECT_TRUE(other->GetMacroConnections().empty()) << "another template drops the inherited connections";
    EXPECT_TRUE(other->GetChildMacros().empty());
}

// Broken content of its own, beside the bundled map.
class BrokenMacros : public UniverseContentTest {
protected:
    void SetUp() override {
        UniverseContentTest::SetUp();
        WriteGame("index/broken", R"(<index>
            <entry name="vesk_truncated_macro" value="broken/truncated"/>
            <entry name="vesk_wrongroot_macro" value="broken/wrongroot"/>
            <entry name="vesk_*" value="broken/mixed"/>
        </index>)");
        WriteGame("broken/truncated", "<macros><macro name=\"vesk_truncated_macro\" class=\"zone\"><compo");
        WriteGame("broken/wrongroot", R"(<components><macro name="vesk_wrongroot_macro"/></components>)");
        WriteGame("broken/mixed", R"(<macros>
            <macro name="vesk_notemplate_macro" class="zone"><component ref="vesk_nothing"/></macro>
            <macro name="vesk_noclass_macro" class="no_such_class"><component ref="vesk_nothing"/></macro>
            <macro name="vesk_bigclass_macro" class="500"><component ref="vesk_zone" class="zone"/></macro>
            <macro name="vesk_negativeclass_macro" class="-3"><component ref="vesk_zone"/></macro>
            <macro name="vesk_noneclass_macro" class="121"><component ref="vesk_zone"/></macro>
            <macro name="vesk_good_zone_macro" class="zone"><component ref="vesk_zone" connection="space"/></macro>
            <macro name="vesk_good_zone_macro" class="sector"><component ref="vesk_sector"/></macro>
            <macro name="vesk_self_macro" class="cluster">
              <component ref="vesk_cluster" connection="space"/>
              <connections>
                <connection ref="sectors"><macro ref="vesk_self_macro"/></connection>
                <connection ref="no_such_connection"><macro ref="vesk_good_zone_macro"/></connection>
              </connections>
            </macro>
        </macros>)");
        ASSERT_TRUE(macros_->ImportIndex("index/broken"));
    }
};

TEST_F(BrokenMacros, BrokenFilesAreLoggedAndSkipped) {
    TestLog::Capture log;
    EXPECT_EQ(U::Macro::Find("vesk_truncated_macro"), nullptr);
    EXPECT_TRUE(log.Heard("Error loading component macro: "));
    EXPECT_EQ(U::Macro::Find("vesk_wrongroot_macro"), nullptr);
    EXPECT_TRUE(log.Heard("Error loading component macro: Invalid component macro XML file 'broken/wrongroot'"));
    EXPECT_EQ(macros_->GetMacroCount(), 0u);
}

TEST_F(BrokenMacros, BadMacrosAreSkippedAndTheGoodOnesOfTheFileStay) {
    TestLog::Capture log;
    EXPECT_EQ(U::Macro::Find("vesk_notemplate_macro"), nullptr);
    EXPECT_TRUE(log.Heard("Failed to create macro 'vesk_notemplate_macro' - no template 'vesk_nothing' found"));
    EXPECT_TRUE(log.Heard("Failed to create macro 'vesk_notemplate_macro' from file 'broken/mixed'"));
    EXPECT_TRUE(log.Heard("Failed to create macro 'vesk_noclass_macro'"));

    // Class numbers outside the table are unknown classes, with a line: the class comes
    // from the template, as for an unknown class name.
    for (const char* name : {"vesk_bigclass_macro", "vesk_negativeclass_macro", "vesk_noneclass_macro"}) {
        const U::Macro* macro = U::Macro::Find(name);
        ASSERT_NE(macro, nullptr) << name;
        EXPECT_EQ(macro->GetClassID(), int32_t(U::ComponentClassID::Zone)) << name;
    }
    EXPECT_TRUE(log.Heard("Macro::Create(): component class number '500' of macro 'vesk_bigclass_macro' is outside "
                          "0-120; unknown"));
    EXPECT_TRUE(log.Heard("component class number '-3' of macro 'vesk_negativeclass_macro'"));
    EXPECT_TRUE(log.Heard("component class number '121' of macro 'vesk_noneclass_macro'"));

    // The first definition of a name wins.
    const U::Macro* zone = U::Macro::Find("vesk_good_zone_macro");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetClassID(), int32_t(U::ComponentClassID::Zone));

    // A macro that names itself as a child cannot nest without end: that connection and
    // the one at an unknown template connection are left out.
    const U::Macro* self = U::Macro::Find("vesk_self_macro");
    ASSERT_NE(self, nullptr);
    EXPECT_TRUE(self->GetMacroConnections().empty());
    EXPECT_TRUE(log.Heard("circular reference to macro 'vesk_self_macro'"));
}

// A name the index sends to a file that lacks it is missing for good: the file, read once,
// is not read again for it (a later definition there is not seen until the macros are cleared).
TEST_F(BrokenMacros, AFileIsReadOnceForNamesItLacks) {
    TestLog::Capture log;
    ASSERT_NE(U::Macro::Find("vesk_good_zone_macro"), nullptr);
    WriteGame("broken/mixed", R"(<macros>
        <macro name="vesk_late_macro" class="zone"><component ref="vesk_zone" connection="space"/></macro>
    </macros>)");
    for (int ask = 0; ask < 3; ++ask)
        EXPECT_EQ(U::Macro::Find("vesk_late_macro"), nullptr);
    EXPECT_TRUE(log.Heard("Missing component macro 'vesk_late_macro' in file 'broken/mixed'"));
    EXPECT_NE(U::Macro::Find("vesk_good_zone_macro"), nullptr) << "its macros stay";
}

}  // namespace
