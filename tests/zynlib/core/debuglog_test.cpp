// The debug log: categories, error framing and ring, crop, listeners and the log file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "logcapture.h"
#include "zynlib/core/debuglog.h"

namespace {

const std::string kFrame(38, '=');

TEST(DebugLog, FindCategoryIgnoresCaseButNotLength) {
    struct Case { const char* name; uint32_t index; } cases[] = {
        {"XML", 63}, {"xml", 63}, {"Xml", 63}, {"general", 0}, {"3dchar", 3}, {"Economy_Verbose", 17},
        {"XM", 64},  {"XMLs", 64}, {"", 64},   {"Economy_", 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Debug::Logger::FindCategory(c.name), c.index) << c.name;
    EXPECT_STREQ(Debug::CategoryName(Debug::Cat::Gfx3DEffectsystem), "3DEffectsystem");
    EXPECT_STREQ(Debug::CategoryName(64), "");
}

TEST(DebugLog, SetCategoriesFromTheDebugOption) {
    Debug::Logger& logger = *Debug::GetLogger();
    Debug::SetCategories(&logger, "all");
    EXPECT_TRUE(logger.IsCategoryEnabled(Debug::Cat::XML));
    EXPECT_FALSE(logger.IsCategoryEnabled(Debug::Cat::None));
    Debug::SetCategories(&logger, "none");
    EXPECT_FALSE(logger.IsCategoryEnabled(Debug::Cat::General));
    Debug::SetCategories(&logger, "  fileio  JOB bogus none  ");
    EXPECT_TRUE(logger.IsCategoryEnabled(Debug::Cat::FileIO));
    EXPECT_TRUE(logger.IsCategoryEnabled(Debug::Cat::Job));
    EXPECT_FALSE(logger.IsCategoryEnabled(Debug::Cat::None));
    EXPECT_FALSE(logger.IsCategoryEnabled(Debug::Cat::XML));
    EXPECT_FALSE(logger.IsCategoryEnabled(64));
    // Back to the state the process entry creates.
    Debug::SetCategories(&logger, "none");
    logger.SetCategoryEnabled(Debug::Cat::General, true);
}

TEST(DebugLog, ErrorsAreFramedAndKeptInTheRing) {
    Debug::ClearErrors();
    TestLog::Capture capture;
    Debug::Error("ShipDB::Import(): Duplicate definition of '%s' in file '%s'", "ship_s_1", "libraries/ships.xml");
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, kFrame);
    EXPECT_EQ(messages[0].level, Debug::LevelInfo);
    EXPECT_EQ(messages[1].text, "ShipDB::Import(): Duplicate definition of 'ship_s_1' in file 'libraries/ships.xml'");
    EXPECT_EQ(messages[1].level, Debug::LevelError);
    EXPECT_EQ(messages[2].text, kFrame);
    for (const auto& m : messages) {
        EXPECT_EQ(m.category, Debug::Cat::General);
        EXPECT_FALSE(m.panic);
    }
    ASSERT_EQ(Debug::GetErrorCount(), 1u);
    EXPECT_STREQ(Debug::GetError(0), messages[1].text.c_str());
}

TEST(DebugLog, TheNinthErrorPushesTheFirstOut) {
    Debug::ClearErrors();
    for (int i = 1; i <= 9; ++i)
        Debug::Print(Debug::Cat::Init, Debug::LevelError, "error %d", i);
    Debug::Print(Debug::Cat::Init, Debug::LevelWarning, "a warning is not kept");
    ASSERT_EQ(Debug::GetErrorCount(), 8u);
    EXPECT_STREQ(Debug::GetError(0), "error 2");
    EXPECT_STREQ(Debug::GetError(7), "error 9");
}

TEST(DebugLog, LongMessagesAreCroppedWithANotice) {
    TestLog::Capture capture;
    const std::string fits(8191, 'a');
    const std::string tooLong(8192, 'b');
    testing::internal::CaptureStdout();
    Debug::GetLogger()->GetPlatformListener().enabled = false;
    Debug::Print(Debug::Cat::General, Debug::LevelInfo, "%s", fits.c_str());
    const std::string afterFit = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    Debug::Print(Debug::Cat::General, Debug::LevelInfo, "%s", tooLong.c_str());
    const std::string afterLong = testing::internal::GetCapturedStdout();
    Debug::GetLogger()->GetPlatformListener().enabled = true;

    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, fits);
    EXPECT_EQ(messages[1].text, tooLong.substr(0, 8191));
    EXPECT_EQ(afterFit, "");
    EXPECT_EQ(afterLong, "Previous output was larger than 8KB and has been cropped.\n");
}

// A listener that logs while handling a message must not recurse; the inner message is dropped.
TEST(DebugLog, ListenersCannotRecurseIntoTheLog) {
    struct Echo : TestLog::Capture {
        void Output(const char* text, uint32_t c, uint32_t l, bool p) override {
            TestLog::Capture::Output(text, c, l, p);
            Debug::Print(Debug::Cat::General, Debug::LevelInfo, "echo of %s", text);
        }
    } echo;
    Debug::Print(Debug::Cat::General, Debug::LevelInfo, "once");
    ASSERT_EQ(echo.Messages().size(), 1u);
    EXPECT_EQ(echo.Messages()[0].text, "once");
}

TEST(DebugLog, AddingTwiceRegistersOnceAndRemovingUnknownIsHarmless) {
    TestLog::Capture capture;
    Debug::GetLogger()->AddListener(&capture);
    Debug::Print(Debug::Cat::General, Debug::LevelInfo, "hello");
    EXPECT_EQ(capture.Messages().size(), 1u);
    TestLog::Capture other;
    Debug::GetLogger()->RemoveListener(&other);
    Debug::GetLogger()->RemoveListener(&other);
    Debug::Print(Debug::Cat::General, Debug::LevelInfo, "again");
    EXPECT_EQ(capture.Messages().size(), 2u);
}

TEST(DebugLog, ListenersComeAndGoWhileOtherThreadsLog) {
    struct Counter : Debug::DebugListener {
        std::atomic<int> heard{0};
        void Output(const char*, uint32_t, uint32_t, bool) override { heard.fetch_add(1); }
    };
    Debug::GetLogger()->GetPlatformListener().enabled = false;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&stop, t] {
            while (!stop.load()) {
                Debug::Print(Debug::Cat::General, Debug::LevelInfo, "writer %d", t);
                std::this_thread::yield();
            }
        });
    Counter steady;
    Debug::GetLogger()->AddListener(&steady);
    for (int i = 0; i < 300; ++i) {
        Counter transient;
        Debug::GetLogger()->AddListener(&transient);
        while (transient.heard.load() == 0)
            std::this_thread::yield();
        Debug::GetLogger()->RemoveListener(&transient);
    }
    stop = true;
    for (auto& w : writers)
        w.join();
    Debug::GetLogger()->RemoveListener(&steady);
    Debug::GetLogger()->GetPlatformListener().enabled = true;
    EXPECT_GE(steady.heard.load(), 300);  // it heard at least what every transient listener did
}

TEST(DebugLog, FileListenerWritesHeaderAndOneLinePerMessage) {
    char path[] = "/tmp/vesk-log-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        Debug::FileDebugListener file;
        ASSERT_TRUE(file.Open(path));
        Debug::Print(Debug::Cat::Init, Debug::LevelInfo, "starting %s", "up");
        Debug::Print(70, Debug::LevelWarning, "no such category");
        Debug::Error("broken");
    }  // the destructor closes and unregisters
    Debug::Print(Debug::Cat::Init, Debug::LevelInfo, "not in the file");

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    unlink(path);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_THAT(lines[0], testing::MatchesRegex(
                              "Logfile started, time [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4}"));
    const char* expected[] = {
        "\\[Init   \\] [0-9]+\\.[0-9]{2} starting up",
        "\\[       \\] [0-9]+\\.[0-9]{2} no such category",
        "\\[General\\] [0-9]+\\.[0-9]{2} ={38}",
        "\\[=ERROR=\\] [0-9]+\\.[0-9]{2} broken",
        "\\[General\\] [0-9]+\\.[0-9]{2} ={38}",
    };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_THAT(lines[i + 1], testing::MatchesRegex(expected[i]));
}

TEST(DebugLog, UnopenableLogFileIsReportedAndStaysUnregistered) {
    TestLog::Capture capture;
    Debug::FileDebugListener file;
    EXPECT_FALSE(file.Open("/nonexistent-folder/vesk.log"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(capture.Heard("Failed opening log file: '/nonexistent-folder/vesk.log' - No such file or directory"));
}

TEST(DebugLog, NoLoggerMeansNoEffect) {
    ZynLib::ShutdownLog();
    EXPECT_EQ(Debug::GetLogger(), nullptr);
    Debug::Error("nobody hears this");
    Debug::Print(Debug::Cat::General, Debug::LevelInfo, "nor this");
    EXPECT_FALSE(Debug::IsEnabled(Debug::Cat::General));
    Debug::CreateLogger();
    ASSERT_NE(Debug::GetLogger(), nullptr);
    EXPECT_TRUE(Debug::IsEnabled(Debug::Cat::General));
}

}  // namespace
