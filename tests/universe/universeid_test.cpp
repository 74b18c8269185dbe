// Universe IDs: the published flag, stale IDs after release, and the ID bit layout. Slot
// reuse and generations are the engine map's own tests.
#include <gtest/gtest.h>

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

    Unpublished constructing;
    EXPECT_EQ(U::FindComponentByID(constructing.GetID()), nullptr);
    EXPECT_EQ(U::UniverseIDMap::Find(constructing.GetID()), &constructing) << "occupied suffices without the flag";

    component.Reset();   // the last reference deletes it and releases the ID
    EXPECT_EQ(U::FindComponentByID(id), nullptr);
    EXPECT_FALSE(U::UniverseIDMap::GetInstance()->Remove(id)) << "a second release changes nothing";
}

}  // namespace
