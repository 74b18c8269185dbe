// Universe IDs: the published flag, stale IDs after release, the ID bit layout, components
// that are dying, and counted lookups for other threads. Slot reuse and generations are the
// engine map's own tests.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "universe/component.h"
#include "universe/universeid.h"

namespace {

// A component that is not yet published, as while its constructor still runs.
class Unpublished : public U::UniverseID {
public:
    Unpublished() { AssignNewID(); }
};

TEST(UniverseID, OnlyLiveAndPublishedComponentsResolve) {
    auto component =
        ZynLib::CountedPtr<U::Component>::Make(U::ComponentClassID::Component, nullptr, U::ComponentState::Operational);
    const uint64_t id = component->GetID();
    ASSERT_NE(id & 0x1FFFFFF, 0u);
    EXPECT_EQ(id >> 41, 0u) << "bits 41-63 are zero";
    EXPECT_EQ(U::FindComponentByID(id), component.Get());
    EXPECT_EQ(U::FindComponentByID(0), nullptr);
    EXPECT_EQ(U::FindComponentByID(id & ~uint64_t(0x1FFFFFF)), nullptr) << "no slot, whatever the generation";
    // Any of bits 41-63 makes another spelling of the ID, which must not name the object.
    for (const int bit : {41, 42, 50, 63}) {
        const uint64_t spelled = id | (uint64_t(1) << bit);
        EXPECT_EQ(U::FindComponentByID(spelled), nullptr) << bit;
        EXPECT_EQ(U::UniverseIDMap::Find(spelled), nullptr) << bit;
        EXPECT_FALSE(U::AcquireComponentByID(spelled)) << bit;
        EXPECT_FALSE(U::UniverseIDMap::GetInstance()->Remove(spelled)) << "nor release its slot";
    }

    Unpublished constructing;
    EXPECT_EQ(U::FindComponentByID(constructing.GetID()), nullptr);
    EXPECT_EQ(U::UniverseIDMap::Find(constructing.GetID()), &constructing) << "occupied suffices without the flag";

    U::ComponentIDPtr kept(component.Get());
    EXPECT_EQ(kept.Get(), component.Get());
    U::ComponentIDPtr early(constructing.GetID());
    EXPECT_EQ(early.Get(), nullptr) << "resolved as FindComponentByID";
    EXPECT_EQ(early.GetID(), 0u);

    component.Reset();   // the last reference deletes it and releases the ID
    EXPECT_EQ(U::FindComponentByID(id), nullptr);
    EXPECT_EQ(kept.Get(), nullptr);
    EXPECT_EQ(kept.GetID(), 0u) << "a failed resolve forgets the ID";
    EXPECT_FALSE(U::UniverseIDMap::GetInstance()->Remove(id)) << "a second release changes nothing";
}

// A component that looks itself up while its destructor runs, as a reader on another
// thread might at that moment.
class Watched : public U::Component {
public:
    struct Seen {
        bool published = true;
        bool occupied = false;
        bool acquired = true;
    };
    Watched(U::ComponentClassID classID, Seen* seen)
        : U::Component(classID, nullptr, U::ComponentState::Wreck), seen_(seen) {}
    ~Watched() override {
        seen_->published = U::FindComponentByID(GetID()) != nullptr;
        seen_->occupied = U::UniverseIDMap::Find(GetID()) != nullptr;
        seen_->acquired = bool(U::AcquireComponentByID(GetID()));
    }

private:
    Seen* seen_;
};

TEST(UniverseID, ADyingComponentIsNoLongerFoundWhileItsDestructorsRun) {
    Watched::Seen seen;
    auto ship = ZynLib::CountedPtr<Watched>::Make(U::ComponentClassID::ShipS, &seen);
    const uint64_t id = ship->GetID();
    EXPECT_EQ(U::LookupShipByID(id), ship.Get()) << "a wreck is still really a ship";
    {
        const ZynLib::CountedPtr<U::Component> held = U::AcquireComponentByID(id);
        EXPECT_EQ(held.Get(), ship.Get());
        EXPECT_EQ(ship->GetRefCount(), 2);
    }
    EXPECT_EQ(ship->GetRefCount(), 1);
    ship.Reset();
    EXPECT_FALSE(seen.published);
    EXPECT_TRUE(seen.occupied) << "the ID itself is given back only by the ID base";
    EXPECT_FALSE(seen.acquired);
    EXPECT_EQ(U::UniverseIDMap::Find(id), nullptr);

    auto zone = ZynLib::CountedPtr<U::Component>::Make(U::ComponentClassID::Zone, nullptr,
                                                       U::ComponentState::Operational);
    EXPECT_EQ(U::LookupShipByID(zone->GetID()), nullptr);
}

// Readers on other threads take counted references while the game thread drops the last
// ones: every reference taken is to a whole component, and none outlives its release.
TEST(UniverseID, CountedLookupsRaceTheLastReleaseSafely) {
    constexpr int kRounds = 2000;
    std::atomic<uint64_t> current{0};
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!done.load()) {
                const uint64_t id = current.load();
                if (const ZynLib::CountedPtr<U::Component> held = U::AcquireComponentByID(id))
                    if (held->GetID() != id || held->GetRealClassID() != U::ComponentClassID::Zone)
                        ++wrong;
            }
        });
    for (int round = 0; round < kRounds; ++round) {
        auto zone = ZynLib::CountedPtr<U::Component>::Make(U::ComponentClassID::Zone, nullptr,
                                                           U::ComponentState::Operational);
        current.store(zone->GetID());
    }
    done.store(true);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
