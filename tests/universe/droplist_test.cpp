// Drop lists: count ranges read from data and weighted picks.
#include "universe/droplist.h"

#include <gtest/gtest.h>

#include <climits>

#include "logcapture.h"
#include "universe/gamerandom.h"
#include "zynlib/math/random.h"

namespace {

using U::DropList;

DropList::Selection Weighted(int32_t mode, int32_t range, std::initializer_list<int32_t> weights) {
    DropList::Selection s{mode, range, {}};
    size_t item = 0;
    for (int32_t w : weights)
        s.candidates.push_back({w, item++});
    return s;
}

TEST(DropList, HugeCountsFromDataAreCappedWithAWarning) {
    TestLog::Capture log;
    DropList list{"vesk_small_drop", "", {}};
    DropList::Drop drop;
    list.SetCountRange(drop, 2, 4000000000u);
    EXPECT_EQ(drop.countMin, 2u);
    EXPECT_EQ(drop.countMax, DropList::MaxDropCount);
    EXPECT_TRUE(log.Heard("DropList::SetCountRange(): drop list 'vesk_small_drop'"));

    TestLog::Capture quiet;
    list.SetCountRange(drop, 3, 7);
    EXPECT_EQ(drop.countMin, 3u);
    EXPECT_EQ(drop.countMax, 7u);
    EXPECT_FALSE(quiet.Heard("SetCountRange"));
}

TEST(DropList, RangeRollStepsOnlyForARealRange) {
    U::GameRandom::State().SetState(7);
    EXPECT_EQ(DropList::RollRange(3, 3), 3u);
    EXPECT_EQ(DropList::RollRange(5, 2), 5u);
    EXPECT_EQ(U::GameRandom::State().GetState(), 7u);

    ZynLib::Random expected(7);
    EXPECT_EQ(DropList::RollRange(10, 14), 10u + expected.NextUInt(5));

    // The full 32-bit range wraps its size to 0: logged, the minimum stands.
    TestLog::Capture log;
    EXPECT_EQ(DropList::RollRange(0, UINT32_MAX), 0u);
    EXPECT_TRUE(log.Heard("Random: Non-positive argument"));
}

TEST(DropList, NonPositiveWeightsCountAsOne) {
    // Range 1 is walked without a draw. Taken as they are, the negative weight would
    // push the walk past every candidate; counted as 1 it is picked.
    EXPECT_EQ(Weighted(3, 1, {1, -5, 1}).Pick(), 1u);
    EXPECT_EQ(Weighted(3, 1, {0, 0, 0}).Pick(), 1u);
    EXPECT_EQ(Weighted(3, 1, {1, INT32_MIN, 1}).Pick(), 1u);
    // A range at the bottom of 32 bits must not wrap on the first subtraction.
    EXPECT_EQ(Weighted(3, INT32_MIN, {INT32_MAX, INT32_MAX}).Pick(), 0u);
}

TEST(DropList, WeightedPicksFollowTheDraw) {
    U::GameRandom::State().SetState(99);
    ZynLib::Random expected(99);
    // Ten candidates of weight 1 (and 0 counting as 1): the draw is the index.
    const DropList::Selection ten = Weighted(3, 10, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ten.Pick(), size_t(expected.NextInt(10)));

    // Weights summing to 2 under a range of 1000: mode 3 falls to the first candidate
    // after one draw, mode 4 draws once more before it does.
    const int first = expected.NextInt(1000);
    const int second = expected.NextInt(1000);
    ASSERT_GE(first, 2);
    const size_t retried = second < 2 ? size_t(second) : 0;
    U::GameRandom::State().SetState(99);
    for (int i = 0; i < 20; ++i)
        (void)ten.Pick();
    EXPECT_EQ(Weighted(4, 1000, {1, 1}).Pick(), retried);
    EXPECT_EQ(U::GameRandom::State().GetState(), expected.GetState());

    // Other modes take the first candidate without a draw; an empty selection gives none.
    EXPECT_EQ(Weighted(0, 1000, {1, 1}).Pick(), 0u);
    EXPECT_EQ(U::GameRandom::State().GetState(), expected.GetState());
    EXPECT_EQ(Weighted(3, 10, {}).Pick(), std::nullopt);
}

}  // namespace
