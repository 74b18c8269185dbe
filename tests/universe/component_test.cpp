// Components: the bundled galaxy created from its macro as a tree of spaces, class
// identity, connecting and reconnecting, and the universe object that owns the galaxy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "logcapture.h"
#include "universe/changedstateevent.h"
#include "universe/componentclass.h"
#include "universe/galaxy.h"
#include "universe/killevent.h"
#include "universe/templatecomponent.h"
#include "universe/universeclass.h"
#include "universefixture.h"

namespace {

using C = U::ComponentClassID;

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

using ComponentCreation = UniverseContentTest;

// Records the kills a component is asked to run.
struct KillListener : U::EventListener {
    std::vector<int32_t> methods;
    void OnKillEvent(U::EventSource&, const U::KillEvent& event, double) override {
        methods.push_back(event.GetKillMethod());
    }
};

constexpr int32_t kRemoved = int32_t(U::KillMethod::Removed);

TEST_F(ComponentCreation, TheBundledGalaxyIsATreeOfSpaces) {
    U::UniverseClass universe;
    const U::Macro* macro = U::Macro::Find("vesk_galaxy_macro");
    ASSERT_NE(macro, nullptr);
    ZynLib::CountedPtr<U::Component> galaxy =
        U::Component::CreateFromMacro(&universe, nullptr, nullptr, nullptr, nullptr, macro);
    ASSERT_TRUE(galaxy);
    EXPECT_TRUE(galaxy->IsClass(C::Galaxy));
    EXPECT_TRUE(galaxy->IsClass(C::Space));
    EXPECT_EQ(galaxy->GetParent(), nullptr);

    const std::vector<U::Component*> all = Descendants(galaxy.Get());
    std::vector<C> classes;
    for (U::Component* component : all) {
        classes.push_back(component->GetRealClassID());
        EXPECT_EQ(U::FindComponentByID(component->GetID()), component) << component->GetMacro()->GetName();
        EXPECT_TRUE(component->IsCreated());
        EXPECT_FALSE(component->IsInUniverse());
        EXPECT_EQ(component->GetTemplate(), component->GetMacro()->GetTemplate());
        for (const auto& child : component->GetChildren()) {
            EXPECT_EQ(child->GetParent(), component);
            EXPECT_EQ(child->GetOwnConnection()->GetName(), "space");
            EXPECT_EQ(child->GetMacroConnection()->GetOwner(), component->GetMacro());
            EXPECT_EQ(child->GetParentConnection(), child->GetMacroConnection()->GetTemplateConnection());
        }
    }
    EXPECT_EQ(classes, (std::vector<C>{C::Galaxy, C::Cluster, C::Sector, C::Zone, C::Cluster, C::Sector, C::Zone}));
    U::Component* zone = all[3];
    EXPECT_EQ(zone->FindAncestorOfClass(C::Galaxy, false), galaxy.Get());
    EXPECT_EQ(zone->FindAncestorOfClass(C::Zone, true), zone);
    EXPECT_EQ(zone->FindAncestorOfClass(C::Zone, false), nullptr);

    universe.SetGalaxy(static_cast<U::Galaxy*>(galaxy.Get()));
    galaxy->SetInUniverse(true);
    for (U::Component* component : all)
        EXPECT_TRUE(component->IsInUniverse());

    // Releasing the galaxy shuts the tree down and frees it: every ID reads as absent.
    std::vector<uint64_t> ids;
    for (U::Component* component : all)
        ids.push_back(component->GetID());
    galaxy.Reset();
    universe.Shutdown();
    EXPECT_EQ(universe.GetGalaxy(), nullptr);
    for (uint64_t id : ids)
        EXPECT_EQ(U::FindComponentByID(id), nullptr);
}

TEST_F(ComponentCreation, ANonGalaxyMapIsItsOwnTree) {
    const U::Macro* macro = U::Macro::Find("vesk_cluster_02_macro");
    ASSERT_NE(macro, nullptr);
    ZynLib::CountedPtr<U::Component> cluster =
        U::Component::CreateFromMacro(nullptr, nullptr, nullptr, nullptr, nullptr, macro);
    ASSERT_TRUE(cluster);
    EXPECT_FALSE(cluster->IsClass(C::Galaxy));
    EXPECT_TRUE(cluster->IsClass(C::Cluster));
    EXPECT_EQ(Descendants(cluster.Get()).size(), 3u);
    const uint64_t sector = cluster->GetChildren().at(0)->GetID();
    // A tree that is dropped is shut down first: its children hold it.
    cluster->Shutdown();
    cluster.Reset();
    EXPECT_EQ(U::FindComponentByID(sector), nullptr);
}

TEST_F(ComponentCreation, ReconnectingMovesTheChildAndRefusesCycles) {
    const U::Macro* macro = U::Macro::Find("vesk_cluster_01_macro");
    ASSERT_NE(macro, nullptr);
    auto first = U::Component::CreateFromMacro(nullptr, nullptr, nullptr, nullptr, nullptr, macro);
    auto second = U::Component::CreateFromMacro(nullptr, nullptr, nullptr, nullptr, nullptr, macro);
    U::Component* sector = first->GetChildren().at(0).Get();
    const U::TemplateConnection* own = sector->GetOwnConnection();
    const U::TemplateConnection* sectors = sector->GetParentConnection();
    const U::MacroConnection* via = sector->GetMacroConnection();

    TestLog::Capture log;
    EXPECT_FALSE(first->Connect(own, sectors, sector, nullptr));
    EXPECT_TRUE(log.Heard("Error in Component::CanConnectParent(): attempted a recursive parent connection"));
    EXPECT_EQ(first->GetParent(), nullptr);

    ASSERT_TRUE(sector->Connect(own, sectors, second.Get(), nullptr));
    EXPECT_EQ(sector->GetParent(), second.Get());
    EXPECT_EQ(first->GetChildren().size(), 0u);
    EXPECT_EQ(first->GetVacatedMacroConnections(), std::vector<const U::MacroConnection*>{via});
    EXPECT_EQ(second->GetChildren().size(), 2u);
    EXPECT_EQ(sector->GetDyingState(), 0) << "a reconnected component is not killed";

    // A parent without both connections leaves the component orphaned (and dying).
    ASSERT_TRUE(sector->Connect(nullptr, sectors, first.Get(), nullptr));
    EXPECT_TRUE(log.Heard("Failed to connect component 'vesk_cluster_01_sector_01_macro' to "
                          "'vesk_cluster_01_macro'. Child template connection not specified"));
    EXPECT_EQ(sector->GetParent(), nullptr);
    EXPECT_EQ(sector->GetDyingState(), 1);
    sector->Shutdown();
    first->Shutdown();
    second->Shutdown();
}

TEST_F(ComponentCreation, AbstractClassesArePlainAndUnhangableChildrenAreLeftOut) {
    WriteGame("index/fixture", R"(<index><entry name="vesk_*" value="fixture/macros"/></index>)");
    WriteGame("fixture/macros", R"(<macros>
        <macro name="vesk_module_macro" class="module"><component ref="vesk_zone" connection="space"/></macro>
        <macro name="vesk_lonely_sector_macro" class="sector">
          <component ref="vesk_sector" connection="space"/>
          <connections>
            <connection name="good" ref="zones"><macro ref="vesk_module_macro"/></connection>
            <connection name="bad" ref="zones"><macro ref="vesk_module_macro" connection="no_such"/></connection>
          </connections>
        </macro>
    </macros>)");
    ASSERT_TRUE(macros_->ImportIndex("index/fixture"));
    TestLog::Capture log;
    auto sector = U::Component::CreateFromMacro(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                U::Macro::Find("vesk_lonely_sector_macro"), true,
                                                U::ComponentState::Construction);
    ASSERT_TRUE(sector);
    EXPECT_EQ(sector->GetState(), U::ComponentState::Construction);
    ASSERT_EQ(sector->GetChildren().size(), 1u);
    const U::Component* module = sector->GetChildren()[0].Get();
    EXPECT_EQ(module->GetRealClassID(), C::Component) << "a base class has no objects of its own";
    EXPECT_EQ(module->GetState(), U::ComponentState::Operational);
    EXPECT_TRUE(log.Heard("child macro 'vesk_module_macro' of macro 'vesk_lonely_sector_macro' has no connection "
                          "to hang on at 'bad'"));
    sector->Shutdown();
}

TEST(ComponentClass, WrecksAreSeenAsTheirFallbackClass) {
    struct Case {
        C real;
        U::ComponentState state;
        C seen;
        bool isShip;
        bool isObject;
    } cases[] = {
        {C::ShipS, U::ComponentState::Operational, C::ShipS, true, true},
        {C::ShipS, U::ComponentState::Wreck, C::Object, false, true},
        {C::Zone, U::ComponentState::Wreck, C::Zone, false, false},
    };
    for (const Case& c : cases) {
        auto component = ZynLib::CountedPtr<U::Component>::Make(c.real, nullptr, c.state);
        EXPECT_EQ(component->GetClassID(), c.seen) << int(c.real);
        EXPECT_EQ(component->IsClass(C::Ship), c.isShip) << int(c.real);
        EXPECT_TRUE(component->IsRealClass(C::Ship) || c.real != C::ShipS) << "a wreck is still really a ship";
        EXPECT_EQ(component->IsClass(C::Object), c.isObject) << int(c.real);
    }
    EXPECT_TRUE(U::IsClassDerivedFrom(int32_t(C::Galaxy), int32_t(C::Space)));
    EXPECT_FALSE(U::IsClassDerivedFrom(int32_t(C::Galaxy), int32_t(C::Object)));
    EXPECT_FALSE(U::IsClassDerivedFrom(-1, int32_t(C::Component)));
    EXPECT_FALSE(U::IsClassDerivedFrom(U::ComponentClassNone, U::ComponentClassNone));
    EXPECT_EQ(U::ParseComponentClass("galaxy", U::ComponentClassNone, true), int32_t(C::Galaxy));
    EXPECT_EQ(U::ParseComponentClass("47;x", U::ComponentClassNone, true), int32_t(C::Galaxy));
    EXPECT_EQ(U::ParseComponentClass("nothing", int32_t(C::Component), true), int32_t(C::Component));
}

TEST_F(ComponentCreation, TheUniverseKeepsOneGalaxyAndItsStartValues) {
    U::UniverseSettings settings;
    settings.regionDamageFactor = -0.5f;
    settings.linearHighways = false;
    settings.objectDensities = {{98, 1.0f}, {121, 3.0f}, {122, 4.0f}, {98, 2.0f}};
    U::UniverseClass universe(settings);
    EXPECT_EQ(universe.GetRegionDamageFactor(), 0.0f);
    EXPECT_TRUE(universe.AreLinearHighwaysOff());
    EXPECT_FALSE(universe.AreRingHighwaysOff());
    EXPECT_EQ(universe.GetObjectDensities(), (std::map<int32_t, float>{{98, 2.0f}}));
    ASSERT_NE(universe.GetTempZoneMacro(), nullptr);
    EXPECT_EQ(universe.GetTempZoneMacro()->GetClassID(), int32_t(C::Zone));

    const U::Macro* macro = U::Macro::Find("vesk_galaxy_macro");
    auto first = U::Component::CreateFromMacro(&universe, nullptr, nullptr, nullptr, nullptr, macro);
    auto second = U::Component::CreateFromMacro(&universe, nullptr, nullptr, nullptr, nullptr, macro);
    const uint64_t firstCluster = first->GetChildren().at(0)->GetID();
    universe.SetGalaxy(static_cast<U::Galaxy*>(first.Get()));
    first.Reset();
    universe.SetGalaxy(static_cast<U::Galaxy*>(second.Get()));
    EXPECT_EQ(U::FindComponentByID(firstCluster), nullptr) << "the old galaxy went with its tree";
    EXPECT_EQ(universe.GetGalaxy(), second.Get());
    second.Reset();
    // The universe's destructor shuts the remaining galaxy down.
}

TEST_F(ComponentCreation, AnOrphanIsKilledOnceWithRemovedAndLivesUntilItsKillRan) {
    U::UniverseClass universe;
    auto cluster = U::Component::CreateFromMacro(&universe, nullptr, nullptr, nullptr, nullptr,
                                                 U::Macro::Find("vesk_cluster_01_macro"));
    ASSERT_TRUE(cluster);
    U::Component* sector = cluster->GetChildren().at(0).Get();
    const uint64_t sectorID = sector->GetID();
    const uint64_t zoneID = sector->GetChildren().at(0)->GetID();
    KillListener listener;
    sector->AddListener(&listener, U::EventType::Kill);

    sector->Disconnect(U::KillMethodNone);
    EXPECT_TRUE(universe.IsOrphan(sector));
    EXPECT_EQ(sector->GetDyingState(), 1);
    // Lost twice: still one kill.
    sector->Disconnect(kRemoved);
    U::EventSource::FlushDeferredEvents();
    EXPECT_TRUE(listener.methods.empty()) << "a posted kill waits for the delivery";
    // Nobody holds the orphan but its own kill.
    EXPECT_EQ(U::FindComponentByID(sectorID), sector);

    U::EventSource::DeliverDueEvents();
    EXPECT_EQ(listener.methods, std::vector<int32_t>{kRemoved});
    EXPECT_EQ(U::FindComponentByID(sectorID), nullptr) << "the killed tree is freed";
    EXPECT_EQ(U::FindComponentByID(zoneID), nullptr);
    U::EventSource::DeliverDueEvents();
    EXPECT_EQ(listener.methods.size(), 1u);
    cluster->Shutdown();
}

TEST_F(ComponentCreation, AKillMethodIsRunOnceAndNoKillLeavesAnOrphanAlone) {
    U::UniverseClass universe;
    auto cluster = U::Component::CreateFromMacro(&universe, nullptr, nullptr, nullptr, nullptr,
                                                 U::Macro::Find("vesk_cluster_01_macro"));
    ZynLib::CountedPtr<U::Component> sector = cluster->GetChildren().at(0);
    KillListener sectorKills, clusterKills;
    sector->AddListener(&sectorKills, U::EventType::Kill);
    cluster->AddListener(&clusterKills, U::EventType::Kill);

    const int32_t detached = int32_t(U::KillMethod::Detached);
    sector->Disconnect(detached);
    cluster->Disconnect(U::KillMethodNone);   // has no parent: nothing to kill
    U::EventSource::DeliverDueEvents();
    EXPECT_EQ(sectorKills.methods, std::vector<int32_t>{detached}) << "not also as removed";
    EXPECT_EQ(sector->GetKillMethod(), detached);
    EXPECT_EQ(sector->GetDyingState(), 2);
    EXPECT_TRUE(clusterKills.methods.empty());
    EXPECT_EQ(cluster->GetDyingState(), 0);
    cluster->Shutdown();
}

TEST_F(ComponentCreation, AShutDownComponentIsNeverConnectedAgain) {
    U::UniverseClass universe;
    auto cluster = U::Component::CreateFromMacro(&universe, nullptr, nullptr, nullptr, nullptr,
                                                 U::Macro::Find("vesk_cluster_01_macro"));
    ZynLib::CountedPtr<U::Component> sector = cluster->GetChildren().at(0);
    const U::TemplateConnection* own = sector->GetOwnConnection();
    const U::TemplateConnection* sectors = sector->GetParentConnection();
    KillListener kills;
    sector->AddListener(&kills, U::EventType::Kill);

    sector->Shutdown();
    EXPECT_TRUE(universe.IsWaitingForDisposal(sector.Get()));
    EXPECT_FALSE(universe.IsOrphan(sector.Get()));
    TestLog::Capture log;
    EXPECT_FALSE(sector->Connect(own, sectors, cluster.Get(), nullptr));
    EXPECT_TRUE(log.Heard("Reconnecting orphaned component vesk_cluster_01_sector_01_macro to parent "
                          "vesk_cluster_01_macro!"));
    EXPECT_EQ(sector->GetParent(), nullptr);
    EXPECT_TRUE(cluster->GetChildren().empty());
    U::EventSource::DeliverDueEvents();
    EXPECT_TRUE(kills.methods.empty()) << "a tree that is shut down is not killed";
    cluster->Shutdown();
}

TEST_F(ComponentCreation, TheExportedConnectionNamesTheMacroConnectionOrTheParentsConnectionAndID) {
    auto cluster = U::Component::CreateFromMacro(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 U::Macro::Find("vesk_cluster_01_macro"));
    U::Component* sector = cluster->GetChildren().at(0).Get();
    const U::TemplateConnection* sectors = sector->GetParentConnection();
    const auto name = [](const ZynLib::XMLNode& node, int32_t key) { return std::string(node.FindAttributeValue(key)); };

    ZynLib::XMLNode::Ptr placed = sector->ExportConnectionXML();
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->key, int32_t(U::ComponentKey::Connection));
    EXPECT_EQ(name(*placed, U::ComponentKey::Name), sector->GetMacroConnection()->GetName());
    EXPECT_EQ(name(*placed, U::ComponentKey::Ref), sectors->GetName());

    // Hung on another cluster by its template connection alone.
    auto other = U::Component::CreateFromMacro(nullptr, nullptr, nullptr, nullptr, nullptr,
                                               U::Macro::Find("vesk_cluster_01_macro"));
    ASSERT_TRUE(sector->Connect(sector->GetOwnConnection(), sectors, other.Get(), nullptr));
    ZynLib::XMLNode::Ptr plain = sector->ExportConnectionXML();
    EXPECT_EQ(name(*plain, U::ComponentKey::Name), sectors->GetName() + "_" + std::to_string(sector->GetID()));
    EXPECT_EQ(name(*plain, U::ComponentKey::Ref), sectors->GetName());
    cluster->Shutdown();
    other->Shutdown();
}

}  // namespace

namespace {

TEST_F(ComponentCreation, AMacroThatContainsItselfGivesAFiniteTreeAndAMessage) {
    WriteGame("index/fixture", R"(<index><entry name="vesk_loop_*" value="fixture/loops"/></index>)");
    WriteGame("fixture/loops", R"(<macros>
        <macro name="vesk_loop_b_macro" class="sector">
          <component ref="vesk_sector" connection="space"/>
          <connections>
            <connection name="back" ref="zones"><macro ref="vesk_loop_a_macro" connection="space"/></connection>
          </connections>
        </macro>
        <macro name="vesk_loop_a_macro" class="sector">
          <component ref="vesk_sector" connection="space"/>
          <connections>
            <connection name="down" ref="zones"><macro ref="vesk_loop_b_macro" connection="space"/></connection>
          </connections>
        </macro>
    </macros>)");
    ASSERT_TRUE(macros_->ImportIndex("index/fixture"));
    TestLog::Capture log;
    const U::Macro* a = U::Macro::Find("vesk_loop_a_macro");
    ASSERT_NE(a, nullptr);
    auto root = U::Component::CreateFromMacro(nullptr, nullptr, nullptr, nullptr, nullptr, a);
    ASSERT_TRUE(root);
    std::vector<U::Component*> all = Descendants(root.Get());
    // The macro files refuse the loop where they can; creation cuts any that reaches it.
    EXPECT_LE(all.size(), 2u);
    EXPECT_TRUE(log.Heard("circular reference to macro 'vesk_loop_b_macro'") ||
                log.Heard("contains itself through 'vesk_loop_a_macro/vesk_loop_b_macro/vesk_loop_a_macro'"));
    root->Shutdown();
}

TEST_F(ComponentCreation, HoldsKeepAComponentAliveAndANeverHeldOneIsNotReleased) {
    U::UniverseClass universe;
    auto cluster = U::Component::CreateFromMacro(&universe, nullptr, nullptr, nullptr, nullptr,
                                                 U::Macro::Find("vesk_cluster_01_macro"));
    const uint64_t id = cluster->GetID();
    EXPECT_FALSE(universe.ReleaseComponent(id)) << "never held";
    EXPECT_FALSE(universe.HoldComponent(0));
    ASSERT_TRUE(universe.HoldComponent(id));
    ASSERT_TRUE(universe.HoldComponent(id));
    EXPECT_EQ(universe.GetHoldCount(id), 2u);
    cluster->Shutdown();
    cluster.Reset();
    ASSERT_NE(U::FindComponentByID(id), nullptr) << "held by the universe";
    EXPECT_TRUE(universe.ReleaseComponent(id));
    EXPECT_NE(U::FindComponentByID(id), nullptr);
    EXPECT_TRUE(universe.ReleaseComponent(id));
    EXPECT_EQ(U::FindComponentByID(id), nullptr) << "the last hold went";
    EXPECT_FALSE(universe.ReleaseComponent(id));
}

}  // namespace

namespace {

TEST_F(ComponentCreation, ATemporaryZoneIsAZoneOfItsOwnMacroOrNone) {
    {
        U::UniverseClass universe;
        ZynLib::CountedPtr<U::Component> zone = universe.CreateTempZone();
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->GetMacro(), universe.GetTempZoneMacro());
        EXPECT_TRUE(zone->IsClass(U::ComponentClassID::Zone));
        EXPECT_EQ(zone->GetParent(), nullptr);
        zone->Shutdown();
    }
    // The content's "tempzone" replaced by one of another class, then by a virtual one.
    for (const char* tempzone : {R"(<macro name="tempzone" class="sector"><component ref="vesk_sector" connection="space"/></macro>)",
                                 R"(<macro name="tempzone" class="zone"><component ref="vesk_zone" connection="space"/>
                                      <properties><component virtual="1"/></properties></macro>)"}) {
        U::MacroDB::Destroy();
        macros_ = U::MacroDB::Create();
        WriteGame("index/fixture", R"(<index><entry name="tempzone" value="fixture/tempzone"/></index>)");
        WriteGame("fixture/tempzone", std::string("<macros>") + tempzone + "</macros>");
        ASSERT_TRUE(macros_->ImportIndex("index/fixture"));
        U::UniverseClass universe;
        ASSERT_NE(universe.GetTempZoneMacro(), nullptr) << tempzone;
        EXPECT_FALSE(universe.CreateTempZone()) << tempzone;
    }
}

}  // namespace

namespace {

// Records "macro:old>new" for each state change it hears.
struct StateListener : U::EventListener {
    std::vector<std::string> heard;
    void OnChangedStateEvent(U::EventSource& source, const U::ChangedStateEvent& event, double) override {
        heard.push_back(static_cast<U::Component&>(source).GetMacro()->GetName() + ":" +
                        std::to_string(int(event.GetOldState())) + ">" + std::to_string(int(event.GetNewState())));
    }
};

TEST_F(ComponentCreation, AStateChangeWalksTheTreeSkipsMaskedSubtreesAndReportsOnlyChanges) {
    auto cluster = U::Component::CreateFromMacro(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 U::Macro::Find("vesk_cluster_01_macro"));
    U::Component* sector = cluster->GetChildren().at(0).Get();
    U::Component* zone = sector->GetChildren().at(0).Get();
    StateListener listener;
    for (U::Component* component : {cluster.Get(), sector, zone})
        component->AddListener(&listener, U::EventType::ChangedState);
    const auto wreck = U::ComponentState::Wreck;
    const auto construction = U::ComponentState::Construction;

    // The cluster is already a wreck: no event of its own, but its children still follow.
    cluster->SetState(wreck, false);
    listener.heard.clear();
    EXPECT_EQ(cluster->SetState(wreck, true), wreck);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"vesk_cluster_01_sector_01_zone_01_macro:0>1",
                                                         "vesk_cluster_01_sector_01_macro:0>1"}));
    // A sector under construction is left alone with its zone.
    sector->SetState(construction, false);
    listener.heard.clear();
    EXPECT_EQ(cluster->SetState(U::ComponentState::Operational, true, uint8_t(1u << int(construction))), wreck);
    EXPECT_EQ(listener.heard, std::vector<std::string>{"vesk_cluster_01_macro:1>0"});
    EXPECT_EQ(sector->GetState(), construction);
    EXPECT_EQ(zone->GetState(), wreck);
    cluster->Shutdown();
}

}  // namespace
