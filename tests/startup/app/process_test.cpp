// The game as a process: single instance, signals, exit codes. Each test spawns the built
// game on the bundled content with the dummy video driver and a throwaway personal folder,
// and reads its log from standard output to know when it has reached its main loop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "spawnedgame.h"
#include "startup/app/instancelock.h"

namespace {

namespace fs = std::filesystem;
using TestProcess::TempFolder;

// The built game, spawned on the test's behalf.
class Game : public TestProcess::SpawnedGame {
public:
    Game(const std::vector<std::string>& arguments, const std::string& workingDirectory,
         const std::vector<std::string>& environment)
        : SpawnedGame(VESK_EXECUTABLE, arguments, workingDirectory, environment) {}
};

// Each test gives its games their own runtime folder, and so their own single-instance
// lock: the tests run beside each other and beside a game the user plays.
class GameProcess : public testing::Test {
protected:
    std::vector<std::string> Environment(const char* videoDriver = "dummy") const {
        return {std::string("SDL_VIDEODRIVER=") + videoDriver, "XDG_CONFIG_HOME=" + personal_.path,
                "XDG_RUNTIME_DIR=" + runtime_.path, "DISPLAY", "WAYLAND_DISPLAY"};
    }
    std::string LockPath() const { return runtime_.path + "/" + Vesk::InstanceLockName; }
    bool LockFileExists() const { return fs::exists(fs::symlink_status(LockPath())); }

    TempFolder personal_;
    TempFolder runtime_;
};

constexpr const char* kInLoop = "ZynMainLoop() entered";

TEST_F(GameProcess, InterruptAndTerminateEndTheGameCleanly) {
    for (const int signal : {SIGINT, SIGTERM}) {
        // Named below the personal folder, where the game puts it.
        const std::string logFile = personal_.path + "/Vorlund/Vesk/game.log";
        Game game({"-logfile", "game.log"}, VESK_CONTENT_DIR, Environment());
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(game.WaitFor(kInLoop)) << game.Output();
        EXPECT_TRUE(LockFileExists());
        game.Signal(signal);
        EXPECT_EQ(game.Wait(), 0) << strsignal(signal) << "\n" << game.Output();
        EXPECT_FALSE(LockFileExists());
        // The log file of the "logfile" option saw the same run.
        std::FILE* log = std::fopen(logFile.c_str(), "r");
        ASSERT_NE(log, nullptr);
        std::string text(4096, '\0');
        text.resize(std::fread(text.data(), 1, text.size(), log));
        std::fclose(log);
        EXPECT_NE(text.find(kInLoop), std::string::npos) << text;
    }
}

TEST_F(GameProcess, SecondInstanceExitsWith50AndLeavesTheFirstOnesLock) {
    Game first({}, VESK_CONTENT_DIR, Environment());
    ASSERT_TRUE(first.WaitFor(kInLoop)) << first.Output();
    struct stat before {};
    ASSERT_EQ(stat(LockPath().c_str(), &before), 0);

    Game second({}, VESK_CONTENT_DIR, Environment());
    EXPECT_EQ(second.Wait(), 50) << second.Output();
    EXPECT_NE(second.Output().find("Game is already running!"), std::string::npos) << second.Output();

    struct stat after {};
    ASSERT_EQ(stat(LockPath().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_TRUE(first.IsRunning());
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
    EXPECT_FALSE(LockFileExists());
}

TEST_F(GameProcess, PlatformFailureExitsWith7BeforeAnythingElse) {
    Game game({}, VESK_CONTENT_DIR, Environment("no_such_driver"));
    EXPECT_EQ(game.Wait(), 7);
    EXPECT_NE(game.Output().find("Failed to initialize SDL: '"), std::string::npos) << game.Output();
    EXPECT_FALSE(LockFileExists());
}

TEST_F(GameProcess, FailedStartEndsWithItsCodeAfterTheFullShutdown) {
    // A working directory without the game files: the start fails at the version check.
    TempFolder empty;
    Game game({}, empty.path, Environment());
    EXPECT_EQ(game.Wait(), 57) << game.Output();
    EXPECT_EQ(game.Output().find(kInLoop), std::string::npos);
    EXPECT_NE(game.Output().find("Missing game files detected"), std::string::npos) << game.Output();
    EXPECT_NE(game.Output().find("Vesk stopped with exit code 57"), std::string::npos) << game.Output();
    EXPECT_FALSE(LockFileExists());
}

}  // namespace
