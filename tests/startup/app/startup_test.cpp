// The decisions of the process entry and the client's start that stand on their own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "gamelib/exitcodeerror.h"
#include "logcapture.h"
#include "startup/app/exitcode.h"
#include "startup/app/gameclientstartup.h"
#include "startup/app/instancelock.h"
#include "spawnedgame.h"
#include "startup/app/uiworkingdirectory.h"

namespace {

using Vesk::GameClientStartup;
using Vesk::GameFileText;

TEST(ProcessExit, ExitCodesDecideResultAndDialog) {
    struct Case { int32_t code; int32_t result; bool dialog; } cases[] = {
        {0, 0, false},   {51, 51, false}, {59, 0, false},  {60, 60, false}, {61, 61, false},
        {50, 50, true},  {55, 55, true},  {57, 57, true},  {101, 101, true}, {-1, -1, true},
    };
    for (const Case& c : cases) {
        const Vesk::ProcessExit exit = Vesk::DecideProcessExit(c.code);
        EXPECT_EQ(exit.result, c.result) << c.code;
        EXPECT_EQ(exit.showErrorDialog, c.dialog) << c.code;
    }
}

// Only a lock somebody holds means "already running"; a lock file that cannot be opened or
// locked is its own failure, whatever planted it.
TEST(InstanceLock, OnlyALockHeldElsewhereMeansAlreadyRunning) {
    using Result = Vesk::InstanceLock::Result;
    TestProcess::TempFolder folder;
    const std::string free = folder.path + "/free.lock";
    const std::string held = folder.path + "/held.lock";
    const std::string link = folder.path + "/link.lock";
    const std::string directory = folder.path + "/directory.lock";
    std::filesystem::create_symlink(folder.path + "/elsewhere", link);
    std::filesystem::create_directory(directory);
    Vesk::InstanceLock holder;
    ASSERT_EQ(holder.Acquire(held.c_str()), Result::Acquired);

    struct Case {
        const std::string& path;
        Result expected;
    } cases[] = {
        {free, Result::Acquired},
        {held, Result::HeldElsewhere},
        {link, Result::Failed},
        {directory, Result::Failed},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        Vesk::InstanceLock lock;
        EXPECT_EQ(lock.Acquire(c.path.c_str()), c.expected) << c.path;
        EXPECT_EQ(lock.IsHeld(), c.expected == Result::Acquired) << c.path;
        EXPECT_EQ(capture.Heard("InstanceLock::Acquire(): cannot open"), c.expected == Result::Failed) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/elsewhere"));
}

TEST(InstanceLock, LockFileLiesInTheRuntimeFolderWhenOneIsSet) {
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = before ? before : "";
    struct Case {
        const char* runtime;   // null: unset
        const char* path;
    } cases[] = {
        {nullptr, "/tmp/VORLUND_VESK.lock"},
        {"", "/tmp/VORLUND_VESK.lock"},
        {"relative/run", "/tmp/VORLUND_VESK.lock"},
        {"/run/user/1000", "/run/user/1000/VORLUND_VESK.lock"},
        {"/run/user/1000/", "/run/user/1000/VORLUND_VESK.lock"},
    };
    for (const Case& c : cases) {
        if (c.runtime)
            setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(Vesk::InstanceLockPath(), c.path) << (c.runtime ? c.runtime : "(unset)");
    }
    if (before)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

TEST(ClientStartup, TimeBaseNeedsOneDayOfCounterRange) {
    constexpr int64_t day = 86'400'000'000'000;
    EXPECT_TRUE(GameClientStartup::TimeBaseHasRange(0));
    EXPECT_TRUE(GameClientStartup::TimeBaseHasRange(INT64_MAX - day - 1'000'000'000));
    EXPECT_FALSE(GameClientStartup::TimeBaseHasRange(INT64_MAX - day + 1'000'000'000));
    EXPECT_FALSE(GameClientStartup::TimeBaseHasRange(INT64_MAX));
}

TEST(ClientStartup, TextLanguageFromCommandLineThenLanguageFileThenEnglish) {
    const GameFileText seven{true, true, "7\n"};
    const GameFileText words{true, true, "english"};
    const GameFileText missing{};
    struct Case { int32_t option; const GameFileText* file; int32_t language; } cases[] = {
        {0, &seven, 7}, {0, &words, 44}, {0, &missing, 44}, {1, &seven, 44}, {49, &seven, 49},
        {0, nullptr, 44},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameClientStartup::ChooseTextLanguage(c.option, c.file ? *c.file : missing), c.language)
            << c.option;
}

TEST(ClientStartup, GameDataVersionMustBe900) {
    ZynLib::SetStartupErrorText("");
    EXPECT_EQ(GameClientStartup::CheckGameDataVersion({true, true, "900\n"}), 0);
    EXPECT_TRUE(ZynLib::GetStartupErrorText().empty());
    EXPECT_EQ(GameClientStartup::CheckGameDataVersion({true, true, "901"}), Vesk::ExitCode::GameDataVersion);
    EXPECT_EQ(GameClientStartup::CheckGameDataVersion({true, true, "nine hundred"}), Vesk::ExitCode::GameDataVersion);
    EXPECT_EQ(GameClientStartup::CheckGameDataVersion({true, false, ""}), Vesk::ExitCode::GameDataVersion);

    EXPECT_EQ(GameClientStartup::CheckGameDataVersion({}), Vesk::ExitCode::MissingGameFiles);
    EXPECT_EQ(ZynLib::GetStartupErrorText(),
              "Missing game files detected; possibly using incorrect working directory.");
    ZynLib::SetStartupErrorText("");
}

TEST(StartupErrorDialog, RecordedTextReplacesTheTextOfTheCode) {
    ZynLib::SetStartupErrorText("");
    EXPECT_NE(ZynLib::FormatExitCodeError(56).find("material library"), std::string::npos);
    EXPECT_NE(ZynLib::FormatExitCodeError(77).find("exit code 77"), std::string::npos);
    ZynLib::SetStartupErrorText("Recorded reason.");
    EXPECT_EQ(ZynLib::FormatExitCodeError(56).rfind("Recorded reason.", 0), 0u);
    ZynLib::SetStartupErrorText("");

    // Without a display no box can be shown: the message still reaches the log.
    TestLog::Capture capture;
    ZynLib::ShowErrorForExitCode(57);
    EXPECT_TRUE(capture.Heard("Start-up error 57: Missing game files detected"));
}

TEST(UIWorkingDirectory, RecordedOnceAndCheckedLater) {
    Vesk::ReleaseUIWorkingDirectory();
    const std::filesystem::path start = std::filesystem::current_path();
    Vesk::SetUpUIWorkingDirectory();
    EXPECT_EQ(Vesk::GetUIWorkingDirectory(), start.string());

    TestLog::Capture capture;
    Vesk::SetUpUIWorkingDirectory();
    EXPECT_FALSE(capture.Heard("UI working directory differs"));
    ASSERT_EQ(chdir("/"), 0);
    Vesk::SetUpUIWorkingDirectory();
    EXPECT_TRUE(capture.Heard("UI working directory differs. Current directory: '" + start.string() +
                              "' - expected directory: '/"));
    EXPECT_EQ(Vesk::GetUIWorkingDirectory(), start.string());
    ASSERT_EQ(chdir(start.c_str()), 0);
    Vesk::ReleaseUIWorkingDirectory();
}

}  // namespace
