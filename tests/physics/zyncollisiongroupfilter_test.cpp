#include <gtest/gtest.h>

#include <array>

#include "physics/physicsmanager.h"
#include "physics/zyncollisiongroupfilter.h"

namespace ZynPhys {
namespace {

// The admitted groups of the 35 collision masks as bit sets, written independently of the
// names the filters are built from.
constexpr uint32_t ExpectedMasks[CollisionMaskCount] = {
    0x0,     0x7fffe, 0x6fffe, 0x1800,  0x6eff2, 0x6fffe, 0x6f0fe, 0x6effa, 0x6fffe, 0x40e2,  0x6fffe, 0x7fffe,
    0x7bfde, 0x7afda, 0x7bfde, 0x7bfde, 0x80,    0x73fde, 0x80,    0xf40,   0x6f9fe, 0x40000, 0x20000, 0x7bfde,
    0x7bf9e, 0x6bfde, 0x7bd5e, 0x7bd1e, 0x7b9de, 0x7b99e, 0x7bcde, 0x7bc9e, 0x6fff6, 0x4000,  0x7bfde,
};

class CollisionGroupFilterTest : public testing::Test {
protected:
    void SetUp() override {
        Initialise();
        InitialiseCollisionMaskFilters(filters_);
    }
    void TearDown() override { Shutdown(); }

    SubGroupPairSet& Pairs() { return PhysicsManager::GetInstance()->GetCollisionPairs(); }

    std::array<ZynCollisionGroupFilter, CollisionMaskCount> filters_;
};

TEST_F(CollisionGroupFilterTest, EveryMaskAdmitsItsGroupsAndIsEmbedded) {
    for (uint32_t k = 0; k < CollisionMaskCount; ++k) {
        EXPECT_EQ(filters_[k].GetMask(), ExpectedMasks[k]) << "mask " << k;
        EXPECT_TRUE(filters_[k].IsEmbedded()) << "mask " << k;
    }
}

TEST_F(CollisionGroupFilterTest, OnlyTheSecondGroupIsLookedUp) {
    const ZynCollisionGroupFilter& missile = filters_[static_cast<size_t>(CollisionMask::Missile)];
    struct Case {
        uint32_t firstGroup, secondGroup, firstSub, secondSub;
        bool collides;
    } cases[] = {
        {0, 7, 1, 2, true},     // the asking body's own group plays no part
        {7, 8, 1, 2, false},    // not admitted, whatever the sub-groups
        {7, 7, 5, 5, false},    // bodies of one component
        {7, 7, InvalidSubGroup, 3, true},
        {7, 20, 1, 2, false},   // between the table's end and 34
        {7, 35, 1, 2, false},   // beyond 34
        {7, 0xFFFFFFFF, 1, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missile.CanCollide({c.firstGroup, c.firstSub}, {c.secondGroup, c.secondSub}), c.collides)
            << c.firstGroup << "/" << c.secondGroup << " subs " << c.firstSub << "/" << c.secondSub;
}

TEST_F(CollisionGroupFilterTest, RecordedPairsDoNotCollideInEitherOrder) {
    const ZynCollisionGroupFilter& all = filters_[static_cast<size_t>(CollisionMask::All)];
    const uint32_t group = static_cast<uint32_t>(CollisionGroup::Default);
    ZynCollisionGroupFilter::AddPair(10, 20, Pairs());
    ZynCollisionGroupFilter::AddPair(20, 10, Pairs());  // the same pair
    EXPECT_EQ(Pairs().GetPairCount(), 1u);
    EXPECT_FALSE(all.CanCollide({group, 10}, {group, 20}));
    EXPECT_FALSE(all.CanCollide({group, 20}, {group, 10}));
    EXPECT_TRUE(all.CanCollide({group, 10}, {group, 30}));

    ZynCollisionGroupFilter::RemovePair(20, 10, Pairs());
    EXPECT_TRUE(all.CanCollide({group, 10}, {group, 20}));
    EXPECT_EQ(Pairs().GetPairCount(), 0u);
    ZynCollisionGroupFilter::RemovePair(20, 10, Pairs());  // absent: nothing happens

    // Ids are component slots: the generation above bit 24 does not make another pair.
    ZynCollisionGroupFilter::AddPair(10 | (7u << 25), 20 | (3u << 25), Pairs());
    EXPECT_TRUE(ZynCollisionGroupFilter::ContainsPair(20, 10, Pairs()));
    EXPECT_FALSE(all.CanCollide({group, 10}, {group, 20}));
}

TEST_F(CollisionGroupFilterTest, ClearingEmptiesTheSetAndKeysWithEmptyListsGo) {
    for (uint32_t other : {5u, 3u, 9u, 7u})
        ZynCollisionGroupFilter::AddPair(1, other, Pairs());
    ZynCollisionGroupFilter::AddPair(2, 3, Pairs());
    EXPECT_EQ(Pairs().GetPairCount(), 5u);
    for (uint32_t other : {3u, 5u, 7u, 9u})
        ZynCollisionGroupFilter::RemovePair(other, 1, Pairs());
    EXPECT_FALSE(ZynCollisionGroupFilter::ContainsPair(1, 3, Pairs()));
    EXPECT_TRUE(ZynCollisionGroupFilter::ContainsPair(3, 2, Pairs()));
    ZynCollisionGroupFilter::ClearPairs(Pairs());
    EXPECT_EQ(Pairs().GetPairCount(), 0u);
    EXPECT_FALSE(ZynCollisionGroupFilter::ContainsPair(2, 3, Pairs()));
}

TEST_F(CollisionGroupFilterTest, ReleasingTheLastBodyReferenceKeepsTheFilter) {
    ZynCollisionGroupFilter& filter = filters_[static_cast<size_t>(CollisionMask::Ships)];
    filter.AddRef();
    filter.AddRef();
    filter.Release();
    EXPECT_EQ(filter.Release(), ZynCollisionGroupFilter::EmbeddedMarker);
    EXPECT_TRUE(filter.Admits(static_cast<uint32_t>(CollisionGroup::Player)));
}

}  // namespace
}  // namespace ZynPhys
