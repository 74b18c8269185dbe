#include "startup/config/progresstracker.h"

#include "logcapture.h"
#include "settingsfixture.h"

namespace {

// A clock the test moves by hand, so no measurement depends on timing luck.
int64_t g_nowNs = 0;
int64_t FakeClock() { return g_nowNs; }
void Advance(double seconds) { g_nowNs += int64_t(seconds * 1e9); }

class ProgressTrackerTest : public TestSettings::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        g_nowNs = 1'000'000'000;
        tracker_.SetClock(&FakeClock);
    }
    std::vector<std::string> StepNames(const char* type) {
        std::vector<std::string> names;
        for (const ProgressTracker::Step& step : tracker_.GetSteps(type))
            names.push_back(step.name);
        return names;
    }

    ProgressTracker tracker_;
};

TEST_F(ProgressTrackerTest, FirstLoadShowsNothingUntilTheSecondStepThenLearns) {
    tracker_.BeginType("newgame");
    EXPECT_EQ(tracker_.GetProgress(), 0.0f);
    tracker_.StartStep("universe", "Creating the universe");
    EXPECT_EQ(tracker_.GetLabel(), "Creating the universe");
    Advance(3.0);
    EXPECT_EQ(tracker_.GetProgress(), 0.0f);
    tracker_.StartStep("jobs");
    EXPECT_EQ(tracker_.GetProgress(), 1.0f);
    Advance(1.0);
    tracker_.Finish(true);
    const std::vector<ProgressTracker::Step> steps = tracker_.GetSteps("newgame");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_DOUBLE_EQ(steps[0].duration, 3.0);
    EXPECT_DOUBLE_EQ(steps[1].duration, 1.0);
    EXPECT_TRUE(tracker_.HasChanged());

    // The second load divides the bar by the learned durations and blends new measurements.
    tracker_.BeginType("newgame");
    tracker_.StartStep("universe");
    Advance(1.5);
    EXPECT_NEAR(tracker_.GetProgress(), 0.375f, 1e-6f);
    Advance(10.0);
    EXPECT_NEAR(tracker_.GetProgress(), 0.999f * 0.75f, 1e-6f);   // never past the step's end
    tracker_.StartStep("jobs");
    EXPECT_NEAR(tracker_.GetProgress(), 0.75f, 1e-6f);
    tracker_.Finish(true);
    EXPECT_DOUBLE_EQ(tracker_.GetSteps("newgame")[0].duration, 11.5 / 3 + 3.0 * 2 / 3);   // second load: weight 1/3
    EXPECT_EQ(tracker_.GetLoadedCount("newgame"), 2u);
}

TEST_F(ProgressTrackerTest, StepsFollowTheOrderInWhichTheyHappen) {
    tracker_.BeginType("savedgame");
    for (const char* step : {"a", "b", "c", "d"})
        tracker_.StartStep(step);
    tracker_.Finish(true);

    TestLog::Capture capture;
    tracker_.BeginType("savedgame");
    tracker_.StartStep("a");
    tracker_.StartStep("a");   // twice in a row: unchanged, silent
    tracker_.StartStep("c");   // moved forward
    tracker_.StartStep("x");   // new, inserted here
    tracker_.Finish(true);     // "b" and "d" were not reached
    EXPECT_EQ(StepNames("savedgame"), (std::vector<std::string>{"a", "c", "x"}));
    EXPECT_FALSE(capture.Heard("called repeatedly"));

    tracker_.BeginType("savedgame");
    tracker_.StartStep("a");
    tracker_.StartStep("c");
    tracker_.StartStep("a");
    EXPECT_TRUE(capture.Heard("ProgressTracker::StartStep() called repeatedly for step 'a', progress cannot be "
                              "calculated correctly!"));
    tracker_.BeginType("Savedgame");   // type names are case-sensitive
    tracker_.Finish(true);
    EXPECT_TRUE(StepNames("Savedgame").empty());
    tracker_.BeginType("savedgame");
    tracker_.Finish(true);   // no step started: the list empties
    EXPECT_TRUE(StepNames("savedgame").empty());
}

TEST_F(ProgressTrackerTest, DataSurviveTheFileAndBadElementsAreSkipped) {
    WriteGame("libraries/progressbar.xml", R"(<progressbar>
  <type name="newgame" loaded="3">
    <step name="universe" duration="2.5"/>
    <step duration="1"/>
    <step name="jobs"/>
  </type>
  <type loaded="1"/>
  <other/>
  <type name="savedgame"><step name="read" duration="1234.56789"/></type>
  <type name="newgame"><step name="extra" duration="0.5"/></type>
</progressbar>)");
    TestLog::Capture capture;
    ASSERT_TRUE(tracker_.LoadInitialData());
    EXPECT_TRUE(capture.Heard("ProgressTracker::LoadProgressData(): Invalid node in file 'libraries/progressbar', line 4"));
    EXPECT_TRUE(capture.Heard("line 7"));
    EXPECT_EQ(StepNames("newgame"), (std::vector<std::string>{"universe", "jobs", "extra"}));
    EXPECT_EQ(tracker_.GetLoadedCount("newgame"), 0u);   // the last occurrence's count
    EXPECT_TRUE(tracker_.IsDataLoaded());
    EXPECT_FALSE(tracker_.HasChanged());

    tracker_.BeginType("empty");
    tracker_.StartStep("only");
    tracker_.Finish(true);   // a measured duration of 0 is not written
    ASSERT_TRUE(tracker_.SaveIfChanged());
    const std::string saved = ReadPersonal("progressbar.xml");
    EXPECT_NE(saved.find(R"(<type name="empty" loaded="1"/>)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<type name="newgame">)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<step name="read" duration="1234.568"/>)"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(R"(name="jobs")"), std::string::npos) << saved;

    // The personal file now wins over the game data's.
    ProgressTracker reloaded;
    ASSERT_TRUE(reloaded.LoadInitialData());
    EXPECT_DOUBLE_EQ(reloaded.GetSteps("savedgame").at(0).duration, 1234.568);

    WritePersonal("progressbar.xml", "<progress/>");
    EXPECT_FALSE(reloaded.LoadInitialData());
    EXPECT_TRUE(capture.Heard("ProgressTracker::LoadProgressData(): Invalid progress file 'progressbar'"));
    EXPECT_FALSE(reloaded.IsDataLoaded());
    EXPECT_TRUE(reloaded.GetSteps("savedgame").empty());
}

TEST_F(ProgressTrackerTest, TheNewerOfBothFilesIsReadAndASaveRemovesTheCompressedOne) {
    WritePersonalGzip("progressbar.xml.gz", R"(<progressbar><type name="old"><step name="a" duration="1"/></type>
</progressbar>)");
    WritePersonal("progressbar.xml", R"(<progressbar><type name="new"><step name="a" duration="1"/></type>
</progressbar>)");
    AgePersonal("progressbar.xml.gz", 100);
    TestLog::Capture capture;
    ASSERT_TRUE(tracker_.LoadInitialData());
    EXPECT_TRUE(capture.Heard("ProgressTracker::LoadProgressData(): both 'progressbar.xml.gz' and 'progressbar.xml' "
                              "exist, reading the newer 'progressbar.xml'"));
    EXPECT_EQ(tracker_.GetSteps("old").size(), 0u);
    EXPECT_EQ(tracker_.GetSteps("new").size(), 1u);

    ASSERT_TRUE(tracker_.SaveProgressData("progressbar"));
    EXPECT_FALSE(PersonalExists("progressbar.xml.gz"));
}

}  // namespace
