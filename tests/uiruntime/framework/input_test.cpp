#include <gtest/gtest.h>

#include "uiruntime/Framework/inputengine.h"
#include "uiruntime/Framework/timer.h"

using namespace Praxa;

TEST(InputEngine, KeysCountTheirHoldAndCodesPastTheTableAreIgnored) {
    CInputEngine input;
    for (int i = 0; i < 300; ++i) input.SetKeyState(16, true);
    EXPECT_EQ(input.GetInputState()->m_KeyHold[16], 255);
    input.SetKeyState(16, false);
    EXPECT_EQ(input.GetInputState()->m_KeyHold[16], 0);
    const SInputState before = *input.GetInputState();
    for (uint32_t code : {145u, 200u, 0xFFFFFFFFu}) input.SetKeyState(code, true);
    EXPECT_EQ(input.GetInputState()->m_PointerActive, before.m_PointerActive);

    input.AddButtonFlags(3);
    input.BeginInputFrame(true, 10, 20);
    EXPECT_EQ(input.GetInputState()->m_Buttons, 0u);
    EXPECT_EQ(input.GetInputState()->m_PointerActive, 1);
}

TEST(InputEngine, TranslateKeyFollowsTheUsLayout) {
    CInputEngine input;
    struct Case { uint32_t code; char unshifted, shifted; } cases[] = {
        {16, 'q', 'Q'}, {2, '1', '!'}, {41, '`', '~'}, {57, ' ', ' '}, {71, '7', '7'}, {83, '.', '.'}, {55, '*', '*'},
        {28, 10, 10}, {1, 27, 27}, {14, 8, 8}, {129, 127, 127}, {42, 0, 0}, {100, 0, 0}, {145, 0, 0}, {9999, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(input.TranslateKey(c.code, false), uint8_t(c.unshifted)) << c.code;
        EXPECT_EQ(input.TranslateKey(c.code, true), uint8_t(c.shifted)) << c.code;
    }
}

TEST(Timer, FixedRateFramesAndTheMillisecondClockWrapExplicitly) {
    CTimer timer;
    timer.SetFixedFrameRate(30);
    const int64_t base = timer.GetTimeMicroseconds();
    for (int i = 0; i < 3; ++i) timer.CountFrame();
    EXPECT_EQ(timer.GetTimeMicroseconds(), base + 100000);
    EXPECT_EQ(timer.GetTimeMilliseconds64(), (base + 100000) / 1000);
    EXPECT_EQ(timer.GetTimeMilliseconds(), int32_t(uint32_t(uint64_t((base + 100000) / 1000))));

    // 25 days of frames at 25 per second run past 2^31 ms without overflow in the 64-bit clock.
    CTimer longRun;
    longRun.SetFixedFrameRate(25);
    const int64_t start = longRun.GetTimeMilliseconds64();
    for (int64_t i = 0; i < 25LL * 86400 * 25; ++i) longRun.CountFrame();
    EXPECT_EQ(longRun.GetTimeMilliseconds64() - start, 25LL * 86400 * 1000);
    EXPECT_EQ(longRun.GetTimeMilliseconds(), int32_t(uint32_t(uint64_t(longRun.GetTimeMilliseconds64()))));
}
