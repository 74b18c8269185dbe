// The engine's assertion: a broken invariant is logged in the engine's message form with
// its place and the version, and the process aborts; a kept one costs nothing visible.
#include <gtest/gtest.h>

#include <csignal>

#include "logcapture.h"
#include "zynlib/containers/smallvector.h"
#include "zynlib/core/assert.h"

namespace {

using AssertDeathTest = testing::Test;
using SmallInts = ZynLib::SmallVector<int, 4>;

#if ZYN_ASSERT_ENABLED

TEST(AssertDeathTest, ABrokenInvariantIsLoggedWithItsPlaceAndAborts) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            const int held = 0;
            ZYN_ASSERT(held > 0, "Holder::Release(): released more often than held");
        },
        testing::KilledBySignal(SIGABRT),
        "assert_test\\.cpp\\([0-9]+\\): Holder::Release\\(\\): released more often than held \\(assertion "
        "failed: held > 0\\)(.|\n)*version");
}

// The engine's containers state their own invariants: popping an empty vector is our fault.
TEST(AssertDeathTest, TheContainersAssertTheirInvariants) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            SmallInts empty;
            empty.pop_back();
        },
        testing::KilledBySignal(SIGABRT), "SmallVector::pop_back\\(\\): empty vector");
}

#endif

TEST(AssertTest, AKeptInvariantGoesOnAndTheConditionIsEvaluatedOnlyWhenOn) {
    int evaluated = 0;
    ZYN_ASSERT(++evaluated == 1, "AssertTest: kept");
    EXPECT_EQ(evaluated, ZYN_ASSERT_ENABLED ? 1 : 0);
}

}  // namespace
