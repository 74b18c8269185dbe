#include <gtest/gtest.h>

#include "hookcapture.h"

using PraxaTest::HookCapture;

TEST(RuntimeHooks, AssertionWithoutMessageLogsOneErrorLineWithPlace) {
    HookCapture capture;
    Praxa::DefaultAssertHook("x < 3", "Kernel/place", 42, "Fn", "");
    ASSERT_EQ(HookCapture::logs.size(), 1u);
    EXPECT_EQ(HookCapture::logs[0].level, Praxa::LOGLEVEL_ERROR);
    EXPECT_EQ(HookCapture::logs[0].text, "Kernel/place(42): Assert fail 'x < 3' (Fn) - error: ");
}

TEST(RuntimeHooks, PrintersPrefixTheLevelAndCutLongText) {
    struct Case { int level; const char* prefix; } cases[] = {
        {0, "AK_MESSAGE: "}, {1, "AK_WARNING: "}, {2, "AK_ERROR: "}, {3, "AK_CRITICAL: "}, {7, "AK_CORRUPT (bad error): "},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        Praxa::LogPrinterStdout(c.level, "hello");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.prefix) + "hello\n") << c.level;
    }
    testing::internal::CaptureStdout();
    Praxa::LogPrinterStdout(0, std::string(1000, 'x').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 255u);
}

namespace {
bool Guarded(int index) { return AK_CHECK(index < 2, "index out of range"); }
}  // namespace

TEST(RuntimeHooks, FailedCheckReportsOncePerPlaceUntilReset) {
    HookCapture capture;
    EXPECT_TRUE(Guarded(1));
    EXPECT_FALSE(Guarded(5));
    EXPECT_FALSE(Guarded(6));
    EXPECT_EQ(capture.CountChecks("index < 2 | index out of range"), 1);
    Praxa::ResetCheckReports();
    EXPECT_FALSE(Guarded(7));
    EXPECT_EQ(capture.CountChecks("index < 2"), 2);
}
