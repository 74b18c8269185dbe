// The raw clock, the frame clock, the frame step and the game clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "logcapture.h"
#include "zynlib/core/clock.h"

namespace {

using ZynLib::GameClock;

// Waits until the raw clock has moved on by at least `ns`, without trusting sleep's accuracy.
void WaitAtLeast(int64_t ns) {
    const int64_t start = ZynLib::GetMonotonicTimeNs();
    while (ZynLib::GetMonotonicTimeNs() - start < ns)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Clock, NanosecondsToSeconds) {
    struct Case { int64_t ns; double seconds; } cases[] = {
        {0, 0.0}, {1500000000, 1.5}, {-250000000, -0.25}, {1, 1e-9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ZynLib::NanosecondsToSeconds(c.ns), c.seconds) << c.ns;
}

TEST(Clock, SecondsSinceIsBracketedByRawReadings) {
    const int64_t stamp = ZynLib::GetMonotonicTimeNs();
    WaitAtLeast(2000000);
    const int64_t before = ZynLib::GetMonotonicTimeNs();
    const double seconds = ZynLib::SecondsSince(stamp);
    const int64_t after = ZynLib::GetMonotonicTimeNs();
    EXPECT_GE(before, stamp);
    EXPECT_GE(seconds, ZynLib::NanosecondsToSeconds(before - stamp));
    EXPECT_LE(seconds, ZynLib::NanosecondsToSeconds(after - stamp));
}

// Every bound comes from raw readings around the calls, so a slow machine cannot fail it.
TEST(FrameClock, ResetReturnsTheFixedDeltaAndRestartsTheMeasurement) {
    ZynLib::FrameClock clock;
    WaitAtLeast(20000000);  // the pause the reset hides

    const int64_t beforeReset = ZynLib::GetMonotonicTimeNs();
    EXPECT_EQ(clock.GetDelta(true), 0.03333);
    const int64_t afterReset = ZynLib::GetMonotonicTimeNs();

    WaitAtLeast(5000000);
    const int64_t beforeNext = ZynLib::GetMonotonicTimeNs();
    const double delta = clock.GetDelta(false);
    const int64_t afterNext = ZynLib::GetMonotonicTimeNs();

    // Measured from the reset call, not from the clock's creation before the pause.
    EXPECT_GE(delta, ZynLib::NanosecondsToSeconds(beforeNext - afterReset));
    EXPECT_LE(delta, ZynLib::NanosecondsToSeconds(afterNext - beforeReset));

    // And an ordinary call restarts it too.
    const int64_t beforeThird = ZynLib::GetMonotonicTimeNs();
    const double third = clock.GetDelta(false);
    const int64_t afterThird = ZynLib::GetMonotonicTimeNs();
    EXPECT_GE(third, ZynLib::NanosecondsToSeconds(beforeThird - afterNext));
    EXPECT_LE(third, ZynLib::NanosecondsToSeconds(afterThird - beforeNext));
}

TEST(GameClock, FrameStepCapsAtOneSecondUnlessAFixedStepIsSet) {
    struct Case { double dt, fixedStep, step; } cases[] = {
        {0.016, 0.0, 0.016},
        {0.03333, 0.0, 0.03333},
        {1.0, 0.0, 1.0},
        {7.5, 0.0, 1.0},        // a long stall
        {7.5, 1.0 / 60, 1.0 / 60},  // frame capture: the fixed interval, whatever was measured
        {0.001, 0.05, 0.05},
        {0.02, -1.0, 0.02},     // a fixed step of 0 or less means off
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZynLib::FrameStep(c.dt, c.fixedStep), c.step) << c.dt << " / " << c.fixedStep;
}

class GameClockTest : public testing::Test {
protected:
    void SetUp() override { clock.Reset(); }
    void TearDown() override { clock.Reset(); }
    GameClock& clock = GameClock::Instance();
};

TEST_F(GameClockTest, AdvanceScalesGameTimeAndCountsUnpausedTime) {
    clock.SetTimeScale(4.0);
    clock.Advance(0.25);
    EXPECT_EQ(clock.GetTime(), 1.0);
    EXPECT_EQ(clock.GetTotalTime(), 0.25);
    EXPECT_EQ(clock.GetUnpausedTime(), 0.25);

    // Paused: real time still counts, unpaused time does not.
    clock.SetPauseCount(GameClock::PauseCounter::Temporary, 1);
    clock.SetTimeScale(0.0);
    clock.Advance(0.5);
    EXPECT_EQ(clock.GetTime(), 1.0);
    EXPECT_EQ(clock.GetTotalTime(), 0.75);
    EXPECT_EQ(clock.GetUnpausedTime(), 0.25);

    // No step, no change.
    for (double step : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN()})
        clock.Advance(step);
    EXPECT_EQ(clock.GetTotalTime(), 0.75);
}

TEST_F(GameClockTest, IsPausedWhileEitherCounterIsSet) {
    struct Case { int32_t pause, temporary; bool paused; } cases[] = {
        {0, 0, false}, {1, 0, true}, {0, 1, true}, {2, 3, true}, {-1, 0, true},
    };
    for (const auto& c : cases) {
        clock.SetPauseCount(GameClock::PauseCounter::Pause, c.pause);
        clock.SetPauseCount(GameClock::PauseCounter::Temporary, c.temporary);
        EXPECT_EQ(clock.IsPaused(), c.paused) << c.pause << " / " << c.temporary;
    }
}

TEST_F(GameClockTest, BadTimeScaleIsLoggedAndIgnored) {
    TestLog::Capture capture;
    clock.SetTimeScale(2.0);
    for (double scale : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        clock.SetTimeScale(scale);
    EXPECT_EQ(clock.GetTimeScale(), 2.0);
    EXPECT_TRUE(capture.Heard("GameClock::SetTimeScale(): Invalid time scale"));
}

TEST_F(GameClockTest, SetTimeContinuesFromTheGivenTimeAndRefusesBadTimes) {
    TestLog::Capture capture;
    clock.SetTime(3600.5);
    for (double time : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        clock.SetTime(time);
    clock.Advance(0.5);
    EXPECT_EQ(clock.GetTime(), 3601.0);
    EXPECT_TRUE(capture.Heard("GameClock::SetTime(): Invalid game time"));
}

// With scale 2 and exactly representable steps, time == 2 x total holds exactly after every
// whole advance; a reader that caught an advance half done would see it broken.
TEST_F(GameClockTest, ReaderOnAnotherThreadNeverSeesAHalfDoneAdvance) {
    clock.SetTimeScale(2.0);
    constexpr int kFrames = 5000;
    std::atomic<bool> started{false}, done{false};
    int torn = 0, backwards = 0;
    std::thread reader([&] {
        double last = 0.0;
        started = true;
        while (!done.load()) {
            ZynLib::MutexLock lock(clock.GetMutex());
            const double time = clock.GetTime();
            const double total = clock.GetTotalTime();
            torn += time != 2.0 * total;
            backwards += time < last;
            last = time;
        }
    });
    while (!started.load())
        std::this_thread::yield();
    for (int i = 0; i < kFrames; ++i)
        clock.Advance(0.125);
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(clock.GetTime(), 2.0 * 0.125 * kFrames);
}

TEST_F(GameClockTest, UpdateCurTimeKeepsThePreviousValueAndIsPerThread) {
    ZynLib::UpdateCurTime();
    clock.Advance(0.5);
    EXPECT_EQ(ZynLib::CurTime, 0.0);  // stable until this thread refreshes it
    EXPECT_EQ(ZynLib::UpdateCurTime(), 0.5);
    EXPECT_EQ(ZynLib::CurTime, 0.5);
    EXPECT_EQ(ZynLib::PrevCurTime, 0.0);

    double otherBefore = -1.0, otherAfter = -1.0;
    std::thread other([&] {
        otherBefore = ZynLib::CurTime;
        otherAfter = ZynLib::UpdateCurTime();
    });
    other.join();
    EXPECT_EQ(otherBefore, 0.0);
    EXPECT_EQ(otherAfter, 0.5);

    clock.Advance(0.25);
    ZynLib::UpdateCurTime();
    EXPECT_EQ(ZynLib::CurTime, 0.75);
    EXPECT_EQ(ZynLib::PrevCurTime, 0.5);
}

}  // namespace
