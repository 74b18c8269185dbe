// Class filters: the static filters of every class, what each kind passes for wrecks and
// constructions, refused class ids, and how filter trees share static filters.
#include <gtest/gtest.h>

#include <cstdint>

#include "logcapture.h"
#include "universe/component.h"
#include "universe/componentclassfilter.h"
#include "universe/componentfilter.h"

namespace {

using C = U::ComponentClassID;
using S = U::ComponentState;

ZynLib::CountedPtr<U::Component> Make(C real, S state = S::Operational) {
    return ZynLib::CountedPtr<U::Component>::Make(real, nullptr, state);
}

TEST(ComponentClassFilter, EveryClassHasItsStaticFiltersAndUnknownIdsAreRefused) {
    for (int32_t id = 0; id <= 120; ++id) {
        const C c = C(id);
        EXPECT_EQ(U::GetStaticClassFilter(id), &U::StaticClassFilter(c)) << id;
        EXPECT_EQ(U::GetStaticRealClassFilter(id), &U::StaticRealClassFilter(c)) << id;
        EXPECT_EQ(U::GetStaticExactRealClassFilter(id), &U::StaticRealClassFilter(c, true)) << id;
        for (const bool exact : {false, true}) {
            const U::ComponentFilter* filters[] = {&U::StaticClassFilter(c, exact), &U::StaticRealClassFilter(c, exact),
                                                   &U::StaticClassFilterIncludingWrecks(c, exact),
                                                   &U::StaticClassFilterIncludingConstructions(c, exact)};
            for (const U::ComponentFilter* filter : filters) {
                EXPECT_TRUE(filter->IsStatic()) << id;
                EXPECT_TRUE(filter->GetChildren().empty()) << id;
            }
        }
        EXPECT_EQ(U::StaticClassFilter(c, true).GetClassID(), c);
        EXPECT_TRUE(U::StaticClassFilter(c, true).IsExact());
    }
    // 121 ("no class") and anything else outside 0-120 would read as "component", which
    // every component passes: refused instead, one line each.
    for (const int32_t id : {121, 122, -1, INT32_MIN}) {
        TestLog::Capture capture;
        EXPECT_EQ(U::GetStaticClassFilter(id), nullptr) << id;
        EXPECT_EQ(U::GetStaticRealClassFilter(id), nullptr) << id;
        EXPECT_EQ(U::GetStaticExactRealClassFilter(id), nullptr) << id;
        for (const char* accessor : {"GetStaticClassFilter", "GetStaticRealClassFilter", "GetStaticExactRealClassFilter"})
            EXPECT_TRUE(capture.Heard(std::string("U::") + accessor + "(): Unknown component class " +
                                      std::to_string(id) + "; the query gets no class filter"))
                << accessor << " " << id;
    }
}

TEST(ComponentClassFilter, KindsDecideByPresentedOrRealClassAndState) {
    struct Case {
        C real;
        S state;
        C tested;
        bool exact;
        bool byClass, byRealClass, includingWrecks, includingConstructions;
    } cases[] = {
        // A wreck of a cargo bay presents another class; only the real-class kinds and the
        // one that includes wrecks still see a cargo bay.
        {C::CargoBay, S::Wreck, C::CargoBay, false, false, true, true, false},
        {C::CargoBay, S::Construction, C::CargoBay, false, false, true, false, true},
        {C::CargoBay, S::Wreck, C::CargoBay, true, false, true, true, false},
        // Operational: the kinds that include wrecks or constructions add nothing.
        {C::CargoBay, S::Operational, C::CargoBay, false, true, true, true, true},
        {C::Zone, S::Operational, C::CargoBay, false, false, false, false, false},
        {C::Zone, S::Wreck, C::CargoBay, false, false, false, false, false},
        // An abstract base passes every class derived from it unless exact.
        {C::ShipS, S::Operational, C::Ship, false, true, true, true, true},
        {C::ShipS, S::Operational, C::Ship, true, false, false, false, false},
        {C::Ship, S::Operational, C::Ship, true, true, true, true, true},
        {C::ShipS, S::Operational, C::Component, false, true, true, true, true},
        {C::ShipS, S::Wreck, C::Ship, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        const auto component = Make(c.real, c.state);
        const std::string label = std::to_string(int(c.real)) + " state " + std::to_string(int(c.state)) +
                                  " tested " + std::to_string(int(c.tested)) + (c.exact ? " exact" : "");
        EXPECT_EQ(U::StaticClassFilter(c.tested, c.exact).Test(*component), c.byClass) << label;
        EXPECT_EQ(U::StaticRealClassFilter(c.tested, c.exact).Test(*component), c.byRealClass) << label;
        EXPECT_EQ(U::StaticClassFilterIncludingWrecks(c.tested, c.exact).Test(*component), c.includingWrecks) << label;
        EXPECT_EQ(U::StaticClassFilterIncludingConstructions(c.tested, c.exact).Test(*component),
                  c.includingConstructions)
            << label;
    }
}

TEST(ComponentFilterTree, StaticFiltersAreSharedNeverCopiedNorDeleted) {
    const U::ComponentFilter& ship = U::StaticClassFilter(C::Ship);
    const U::ComponentFilter& station = U::StaticRealClassFilter(C::Station);
    const auto shipS = Make(C::ShipS);
    {
        U::ComponentFilterAnd tree;
        U::ComponentFilterAnd nested;
        nested.AddChild(station);
        tree.AddChild(ship).AddChild(nested);
        ASSERT_EQ(tree.GetChildren().size(), 2u);
        EXPECT_EQ(tree.GetChildren()[0].get(), &ship) << "a static child is stored by address";
        EXPECT_NE(tree.GetChildren()[1].get(), &nested) << "a filter that is not static is copied";
        EXPECT_EQ(tree.GetChildren()[1]->GetChildren()[0].get(), &station);

        U::ComponentFilterPtr copy = tree.Clone();
        EXPECT_NE(copy.get(), &tree);
        EXPECT_FALSE(copy->IsStatic());
        EXPECT_EQ(copy->GetChildren()[0].get(), &ship) << "a clone shares the static filters";
        EXPECT_EQ(copy->GetChildren()[1]->GetChildren()[0].get(), &station);
        EXPECT_EQ(ship.Clone().get(), &ship) << "a static filter's clone is itself";
        U::ComponentFilterPtr forced = ship.Clone(true);
        EXPECT_NE(forced.get(), &ship);
        EXPECT_FALSE(forced->IsStatic());
        EXPECT_TRUE(forced->Test(*shipS));

        EXPECT_FALSE(tree.Test(*shipS)) << "a ship is no station";
        U::ComponentFilterAnd ships;
        ships.AddChild(ship);
        EXPECT_TRUE(ships.Evaluate(shipS->GetID()));
        EXPECT_FALSE(ships.Evaluate(0)) << "no component, no pass";
    }
    // Both trees are gone; the static filters still answer.
    EXPECT_TRUE(ship.Test(*shipS));
    EXPECT_TRUE(U::ComponentFilterAnd().Test(*shipS)) << "an And without children passes everything";

    // A borrowing tree stores what it is given, and deletes nothing.
    U::ComponentFilterAnd child;
    {
        U::ComponentFilterAnd borrowing(true);
        borrowing.AddChild(child);
        EXPECT_EQ(borrowing.GetChildren()[0].get(), &child);
    }
    EXPECT_TRUE(child.Test(*shipS));
}

}  // namespace
