// Class identity: the worked values of wrecks, modules under construction and persons, the
// relation table against the class as seen for every class and state, and the names.
#include <gtest/gtest.h>

#include <set>

#include "universe/component.h"
#include "universe/componentclass.h"

namespace {

using C = U::ComponentClassID;

ZynLib::CountedPtr<U::Component> Make(C real, U::ComponentState state) {
    return ZynLib::CountedPtr<U::Component>::Make(real, nullptr, state);
}

// Every class k for which IsClass answers true, over 0-127.
std::set<int> SeenAs(const U::Component& component) {
    std::set<int> classes;
    for (int k = 0; k < 128; ++k)
        if (component.IsClass(C(k)))
            classes.insert(k);
    return classes;
}

TEST(ComponentClassIdentity, WorkedValuesOfShipsModulesAndPersons) {
    const auto wreck = Make(C::ShipS, U::ComponentState::Wreck);
    EXPECT_EQ(wreck->GetRealClassID(), C::ShipS);
    EXPECT_EQ(wreck->GetClassID(), C::Object);
    EXPECT_TRUE(wreck->IsRealClass(C::Ship));
    EXPECT_EQ(SeenAs(*wreck), (std::set<int>{22, 36, 73, 77}));

    const auto ship = Make(C::ShipS, U::ComponentState::Operational);
    EXPECT_EQ(SeenAs(*ship), (std::set<int>{22, 35, 36, 73, 77, 91, 111, 112, 117}));

    const auto module = Make(C::Production, U::ComponentState::Construction);
    EXPECT_EQ(module->GetClassID(), C::Destructible);
    EXPECT_FALSE(module->IsClass(C::Module));
    EXPECT_TRUE(module->IsRealClass(C::Module));

    for (const U::ComponentState state :
         {U::ComponentState::Operational, U::ComponentState::Wreck, U::ComponentState::Construction}) {
        const auto npc = Make(C::NPC, state);
        EXPECT_EQ(npc->GetRealClassID(), C::NPC);
        EXPECT_EQ(npc->GetClassID(), C::NPC);
        EXPECT_TRUE(npc->IsClass(C::NonPlayer) && npc->IsClass(C::Entity));
        const auto cluster = Make(C::Cluster, state);
        EXPECT_EQ(cluster->GetClassID(), C::Cluster);
    }
}

// For every class and state, IsClass is the table's answer for the class as seen, classes
// past 120 answer false, and the real-class test ignores the state.
TEST(ComponentClassIdentity, IsClassFollowsTheClassAsSeenForEveryClass) {
    for (int real = 0; real <= U::kLastComponentClass; ++real) {
        for (const U::ComponentState state :
             {U::ComponentState::Operational, U::ComponentState::Wreck, U::ComponentState::Construction}) {
            const auto component = Make(C(real), state);
            const int seen = int(component->GetClassID());
            for (int k = 0; k < 128; ++k) {
                ASSERT_EQ(component->IsClass(C(k)), U::IsClassDerivedFrom(seen, k)) << real << " " << k;
                ASSERT_EQ(component->IsRealClass(C(k)), U::IsClassDerivedFrom(real, k)) << real << " " << k;
            }
            EXPECT_FALSE(component->IsClass(C(-1)));
        }
        EXPECT_TRUE(U::IsClassDerivedFrom(real, real));
        EXPECT_TRUE(U::IsClassDerivedFrom(real, int32_t(C::Component)));
        if (real != int32_t(C::Component)) {
            EXPECT_FALSE(U::IsClassDerivedFrom(int32_t(C::Component), real)) << real;
        }
        EXPECT_FALSE(U::IsClassDerivedFrom(real, U::ComponentClassNone));
        EXPECT_FALSE(U::IsClassDerivedFrom(U::ComponentClassNone, real));
    }
    EXPECT_TRUE(U::IsClassDerivedFrom(int32_t(C::SpaceSuit), int32_t(C::ShipXS)));
    EXPECT_FALSE(U::IsClassDerivedFrom(-5, -5));
}

TEST(ComponentClassIdentity, NamesInBothDirections) {
    struct Case {
        int32_t value;
        const char* name;
    } names[] = {{91, "ship_s"}, {109, "zone"}, {117, "ship"}, {120, "walkablemodule"}, {121, ""}, {122, ""},
                 {500, ""},  {-1, ""}};
    for (const Case& c : names)
        EXPECT_STREQ(U::GetComponentClassName(c.value), c.name) << c.value;

    struct Lookup {
        const char* text;
        int32_t value;
    } lookups[] = {{"ship", 117}, {"Ship", 121}, {"spaceship", 121}, {"", 121}};
    for (const Lookup& c : lookups)
        EXPECT_EQ(U::ParseComponentClass(c.text, U::ComponentClassNone, false), c.value) << c.text;
}

}  // namespace
