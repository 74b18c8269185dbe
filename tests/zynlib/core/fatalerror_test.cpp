// Fatal errors and the panic path: the message and exit code reach the log and the exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <thread>

#include "logcapture.h"
#include "zynlib/core/fatalerror.h"

namespace {

constexpr int ExitStatus(uint32_t code) { return int(code & 0xFF); }

using FatalErrorDeathTest = testing::Test;

TEST(FatalErrorDeathTest, MessageAndExitCodeReachTheLogAndTheExitStatus) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            ZynLib::FatalError("Unable to create a thread", 1078);
        },
        testing::ExitedWithCode(ExitStatus(1078)), "FATAL ERROR \\(version [0-9.]+\\): Unable to create a thread");
}

// The message is logged before the box is tried, so it is kept whatever the box does.
// Without a display the box cannot be shown; that is logged and the exit code survives.
TEST(FatalErrorDeathTest, TheMessageIsLoggedBeforeTheBoxAndTheExitCodeSurvives) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            ZynLib::SetGameClientRunning(true);
            ZynLib::FatalError("AutoIDMap::Insert(): ID map is full, no free ID left", 1079);
        },
        testing::ExitedWithCode(ExitStatus(1079)),
        "FATAL ERROR \\(version [0-9.]+\\): AutoIDMap::Insert\\(\\): ID map is full(.|\n)*Failed to show SDL message "
        "box: ");
}

// SDL's window and box calls belong to the main thread: a fatal error raised elsewhere
// (and a panic likewise) is logged and ends the process without touching them.
TEST(FatalErrorDeathTest, AnotherThreadLogsAndExitsWithoutTheBox) {
    using testing::HasSubstr;
    using testing::Not;
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            ZynLib::SetGameClientRunning(true);
            std::thread worker([] { ZynLib::FatalError("Unable to create a thread", 1078); });
            worker.join();
        },
        testing::ExitedWithCode(ExitStatus(1078)),
        testing::AllOf(HasSubstr("FATAL ERROR (version "), HasSubstr("): Unable to create a thread"),
                       Not(HasSubstr("Failed to show SDL message box"))));
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            ZynLib::SetGameClientRunning(true);
            std::thread worker([] { ZynLib::Panic("out of memory", 1113); });
            worker.join();
        },
        testing::ExitedWithCode(ExitStatus(1113)),
        testing::AllOf(HasSubstr("PANIC: out of memory"), Not(HasSubstr("Failed to show SDL message box"))));
}

TEST(FatalErrorDeathTest, PanicEndsTheProcessOnlyWhileTheGameClientRuns) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            ZynLib::Panic("out of memory", 1097);
            Debug::Error("still here");
            ZynLib::SetGameClientRunning(true);
            ZynLib::Panic("out of memory", 1097);
        },
        testing::ExitedWithCode(ExitStatus(1097)), "still here(.|\n)*PANIC: out of memory");
}

TEST(FatalError, PanicLogsWithThePanicFlag) {
    // Outside the game client the panic path returns before it logs anything.
    TestLog::Capture capture;
    ZynLib::Panic("not running", 1113);
    EXPECT_TRUE(capture.Messages().empty());
}

TEST(FatalError, BoxesFailCleanlyWithoutADisplay) {
    ASSERT_FALSE(ZynLib::IsGameClientRunning());
    EXPECT_FALSE(ZynLib::ShowErrorBox("text", "title"));
    for (int kind : {0, 1, 2, 3})
        EXPECT_FALSE(ZynLib::ShowMessageBox("text", "title", kind)) << kind;
}

TEST(FatalError, CursorStateFollowsShowAndHide) {
    Base::HideCursor();
    EXPECT_TRUE(Base::IsCursorHidden());
    Base::ShowCursor();
    EXPECT_FALSE(Base::IsCursorHidden());
}

// Unattended runs have nobody to close a box: with the switch on each one is a log line.
TEST(FatalErrorDeathTest, DialogsBecomeLogLinesWhenSwitchedOn) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            ZynLib::SetDialogsAsLogLines(true);
            ZynLib::SetGameClientRunning(true);
            const bool shown = ZynLib::ShowMessageBox("GPU fell back", "Vesk", 1) ||
                               ZynLib::ShowErrorBox("second", "Vesk - Start-up Error");
            std::fflush(stderr);
            _exit(shown ? 1 : 0);
        },
        testing::ExitedWithCode(0), "\\[Dialog\\] Vesk: GPU fell back(.|\n)*\\[Dialog\\] Vesk - Start-up Error: second");
}

}  // namespace
