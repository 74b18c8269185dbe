#include <gtest/gtest.h>

#include "hookcapture.h"
#include "uiruntime/Kernel/timepolicy.h"

using Praxa::CTimePolicy;

TEST(TimePolicy, RepetitionsAndPingPongFollowTheClock) {
    struct Step { int32_t clock; int32_t time; bool ended; bool running; bool forward; };
    struct Case { bool pingPong; std::vector<Step> steps; } cases[] = {
        {false, {{1500, 500, false, true, true}, {2000, 1000, true, true, true}, {2300, 1000, true, false, true}}},
        {true, {{500, 500, false, true, true}, {1500, 500, false, true, false}, {2000, 0, false, true, true},
                {2300, 0, false, false, true}}},
    };
    for (const auto& c : cases) {
        CTimePolicy policy;
        policy.Initialize(1000, 2, c.pingPong ? 1 : 0);
        for (const auto& s : c.steps) {
            EXPECT_EQ(policy.Advance(s.clock), s.ended) << c.pingPong << " @" << s.clock;
            EXPECT_EQ(policy.GetTime(), s.time) << c.pingPong << " @" << s.clock;
            EXPECT_EQ(policy.IsRunning(), s.running) << c.pingPong << " @" << s.clock;
            EXPECT_EQ(policy.IsForward(), s.forward) << c.pingPong << " @" << s.clock;
        }
    }
}

TEST(TimePolicy, PauseHoldsTimeAndAPendingJumpCountsFromTheLastPausedClock) {
    CTimePolicy policy;
    policy.Initialize(0, 1, 0);
    policy.Advance(100);
    policy.SetPaused(true);
    policy.Advance(5000);
    EXPECT_EQ(policy.GetTime(), 100);
    policy.SetPaused(false);
    policy.Advance(5050);
    EXPECT_EQ(policy.GetTime(), 150);

    policy.SetPaused(true);
    policy.SetTime(2000);
    policy.Advance(6000);
    policy.Advance(7000);  // the pending clock is the last one seen while paused
    policy.SetPaused(false);
    policy.Advance(7300);
    EXPECT_EQ(policy.GetTime(), 2300);
}

TEST(TimePolicy, FourRepetitionsPlayThreeTimesNotEndlessly) {
    PraxaTest::HookCapture capture;
    CTimePolicy policy;
    policy.Initialize(100, 4, 0);
    EXPECT_EQ(policy.GetRepetitions(), 3);
    EXPECT_TRUE(policy.Advance(300));
    EXPECT_TRUE(policy.Advance(450));
    EXPECT_FALSE(policy.IsRunning());
    EXPECT_EQ(policy.GetTime(), 100);
    policy.SetRepetitions(40);  // reported, still finite
    EXPECT_EQ(policy.GetRepetitions(), 3);
    EXPECT_EQ(capture.checks.size(), 1u);
}

TEST(TimePolicy, LongDurationsAndNegativeDurationsStayInRange) {
    CTimePolicy policy;
    policy.Initialize(1 << 30, 3, 0);  // 3 x 2^30 passes 32 bits
    EXPECT_FALSE(policy.Advance((1 << 30) + 5));
    EXPECT_EQ(policy.GetTime(), 5);
    EXPECT_FALSE(policy.Advance(2'147'483'000));
    EXPECT_EQ(policy.GetTime(), 2'147'483'000 - (1 << 30));

    policy.Initialize(-500, 1, 0);  // a slide that ends before it starts
    EXPECT_EQ(policy.GetDuration(), 0);
    EXPECT_FALSE(policy.Advance(1234));
    EXPECT_EQ(policy.GetTime(), 1234);
}
