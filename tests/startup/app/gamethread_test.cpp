// The game thread against the main loop: lock step with one frame in flight, the per-frame
// handlers in slot order, the asset clock, and the client's per-frame reactions and clock
// operations.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "logcapture.h"
#include "gamelib/framesync.h"
#include "startup/app/gameclient.h"
#include "startup/app/mainloop.h"
#include "startup/app/moveworker.h"
#include "startup/app/timerbase.h"
#include "zyngfx/videobase.h"
#include "zynlib/assets/assetmanager.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/vbiregistry.h"

namespace {

// Leaves the two frame semaphores empty, whatever earlier tests left in them.
void DrainFrameSemaphores() {
    while (Vesk::GetFrameDoneSemaphore().TimedWait(0)) {
    }
    while (Vesk::GetFrameGoSemaphore().TimedWait(0)) {
    }
}

// A registry for the test, or the one that exists already.
class RegistryScope {
public:
    RegistryScope() {
        registry_ = ZynLib::VbiRegistry::Get();
        if (!registry_)
            registry_ = created_ = ZynLib::VbiRegistry::Create();
    }
    ~RegistryScope() {
        if (created_)
            ZynLib::VbiRegistry::Destroy();
    }
    ZynLib::VbiRegistry* operator->() const { return registry_; }

private:
    ZynLib::VbiRegistry* registry_ = nullptr;
    ZynLib::VbiRegistry* created_ = nullptr;
};

// Records, on the game thread, whether every frame ran the handlers in slot order and saw
// its game time move forwards.
struct FrameLog {
    std::atomic<uint32_t> nextIndex{0};   // index of the handler due next in this frame
    std::atomic<uint64_t> framesSeen{0};
    std::atomic<uint64_t> orderFaults{0};
    std::atomic<uint64_t> timeFaults{0};
    uint32_t handlerCount = 0;
};

class OrderedHandler : public ZynLib::ZynVbiHandler {
public:
    OrderedHandler(FrameLog& log, uint32_t index) : log_(log), index_(index) {}
    void Frame() override {
        if (log_.nextIndex.load() != index_)
            log_.orderFaults.fetch_add(1);
        if (ZynLib::PrevCurTime > ZynLib::CurTime)
            log_.timeFaults.fetch_add(1);
        const bool last = index_ + 1 == log_.handlerCount;
        log_.nextIndex.store(last ? 0 : index_ + 1);
        if (last)
            log_.framesSeen.fetch_add(1);
    }

private:
    FrameLog& log_;
    uint32_t index_;
};

class GameThread : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        video_ = VideoBase::Create();
        video_->GetParameters().frameRateLimit = false;
        video_->GetParameters().cpuThrottle = false;   // no window focus here: run as "-nocputhrottle"
        ZynLib::GameClock::Instance().Reset();
        DrainFrameSemaphores();
        // The loop then finds what it expects: a frame in flight whose end is signalled
        // once, or no frame in flight and nothing signalled.
        if (Vesk::IsFrameInFlight())
            Vesk::GetFrameDoneSemaphore().Post();
    }
    void TearDown() override {
        VideoBase::Destroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        DrainFrameSemaphores();
    }
    VideoBase* video_ = nullptr;
};

TEST_F(GameThread, RunsInLockStepWithTheMainLoopAndHandlersInSlotOrder) {
    RegistryScope registry;
    FrameLog log;
    // Slots spread over the table, among them the first and the last.
    const uint32_t slots[] = {0, 2, 5, 12, 16};
    log.handlerCount = uint32_t(std::size(slots));
    std::vector<OrderedHandler> handlers;
    handlers.reserve(std::size(slots));
    for (uint32_t i = 0; i < log.handlerCount; ++i) {
        handlers.emplace_back(log, i);
        ASSERT_EQ(registry->GetSlot(ZynLib::VbiTable::GameThread, slots[i]), nullptr) << slots[i];
        registry->SetSlot(ZynLib::VbiTable::GameThread, slots[i], &handlers[i]);
    }

    U::MoveWorker worker;
    worker.Start();
    constexpr uint64_t kFrames = 20000;
    const uint64_t ticksAtStart = video_->GetTickCount();
    uint64_t inFlightFaults = 0;
    while (video_->GetTickCount() - ticksAtStart < kFrames) {
        ASSERT_FALSE(Vesk::RunMainLoopPass());
        // One frame in flight at most: the game thread has finished every frame the main
        // thread released but the last one, and none it did not release.
        const uint64_t released = video_->GetTickCount() - ticksAtStart;
        const uint64_t finished = worker.GetFrameCount();
        if (finished > released || finished + 1 < released)
            ++inFlightFaults;
    }
    // The last released frame ends; the loop's own wait for it is taken over here.
    Vesk::GetFrameDoneSemaphore().Wait();
    worker.Stop();

    EXPECT_EQ(inFlightFaults, 0u);
    EXPECT_EQ(worker.GetFrameCount(), kFrames);
    EXPECT_EQ(log.framesSeen.load(), kFrames);
    EXPECT_EQ(log.orderFaults.load(), 0u);
    EXPECT_EQ(log.timeFaults.load(), 0u);
    EXPECT_GT(ZynLib::GameClock::Instance().GetTime(), 0.0);
    for (const uint32_t slot : slots)
        registry->SetSlot(ZynLib::VbiTable::GameThread, slot, nullptr);
}

TEST_F(GameThread, StopEndsTheThreadWithoutRunningTheHandlersAgain) {
    RegistryScope registry;
    FrameLog log;
    log.handlerCount = 1;
    OrderedHandler handler(log, 0);
    registry->SetSlot(ZynLib::VbiTable::GameThread, 0, &handler);

    // The test plays the main thread's part itself.
    DrainFrameSemaphores();
    U::MoveWorker worker;
    worker.Start();
    Vesk::GetFrameGoSemaphore().Post();
    Vesk::GetFrameDoneSemaphore().Wait();
    // Waiting for the next go signal: Stop's one post must end it, not run a frame.
    worker.Stop();
    EXPECT_EQ(worker.GetFrameCount(), 1u);
    EXPECT_EQ(log.framesSeen.load(), 1u);
    EXPECT_FALSE(Vesk::GetFrameDoneSemaphore().TimedWait(0));
    registry->SetSlot(ZynLib::VbiTable::GameThread, 0, nullptr);
}

TEST_F(GameThread, AssetClockFollowsGameTimeCappedAndStandsStillWhilePaused) {
    AssetManager* assets = AssetManager::GetInstance();
    const bool created = !assets;
    if (created)
        assets = AssetManager::Create();
    ZynLib::GameClock& clock = ZynLib::GameClock::Instance();
    DrainFrameSemaphores();
    U::MoveWorker worker;   // not started: the test thread runs its frames
    struct Case {
        const char* what;
        bool paused;
        double step;
        double clockAdvance;
    } cases[] = {
        {"a normal frame", false, 0.016, 0.016},
        {"a 2 s frame is capped", false, 2.0, AssetManager::kMaxClockStep},
        {"paused: game time stands still", true, 0.5, 0.0},
    };
    worker.RunFrame();   // the worker's first frame takes the current game time
    ASSERT_TRUE(Vesk::GetFrameDoneSemaphore().TimedWait(0));
    for (const Case& c : cases) {
        if (c.paused)
            TB_Pause();
        clock.Advance(c.step);
        const double before = assets->GetClock();
        worker.RunFrame();
        EXPECT_NEAR(assets->GetClock() - before, c.clockAdvance, 1e-9) << c.what;
        EXPECT_TRUE(Vesk::GetFrameDoneSemaphore().TimedWait(0)) << c.what;
        if (c.paused)
            TB_UnPause();
    }
    if (created)
        AssetManager::Destroy();
}

// --- game clock -----------------------------------------------------------------------

class TimerBase : public testing::Test {
protected:
    void SetUp() override { ZynLib::GameClock::Instance().Reset(); }
    void TearDown() override { ZynLib::GameClock::Instance().Reset(); }
    ZynLib::GameClock& clock_ = ZynLib::GameClock::Instance();
};

TEST_F(TimerBase, PausesNestAndTheSavedScaleComesBack) {
    clock_.SetTimeScale(2.0);
    TB_Pause();
    TB_PauseTemporarily();
    EXPECT_EQ(clock_.GetTimeScale(), 0.0);
    // The temporary pause still holds the game.
    TB_UnPause();
    EXPECT_EQ(clock_.GetTimeScale(), 0.0);
    TB_UnpauseTemporarily();
    EXPECT_EQ(clock_.GetTimeScale(), 2.0);
    EXPECT_FALSE(clock_.IsPaused());

    TB_Pause();
    TB_SetScaleReset(true);
    TB_UnPause();
    EXPECT_EQ(clock_.GetTimeScale(), 1.0);
}

TEST_F(TimerBase, UnpauseWithoutPauseLogsAndChangesNothing) {
    clock_.SetTimeScale(0.5);
    struct Case {
        void (*unpause)();
        const char* message;
    } cases[] = {
        {TB_UnPause, "TimerBase.TB_UnPause(): Trying to unpause while game was not paused"},
        {TB_UnpauseTemporarily,
         "TimerBase.TB_UnpauseTemporarily(): Trying to unpause while game was not paused temporarily"},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        c.unpause();
        EXPECT_TRUE(capture.Heard(c.message)) << c.message;
        EXPECT_EQ(clock_.GetTimeScale(), 0.5);
        EXPECT_EQ(clock_.GetPauseCount(ZynLib::GameClock::PauseCounter::Pause), 0);
        EXPECT_EQ(clock_.GetPauseCount(ZynLib::GameClock::PauseCounter::Temporary), 0);
    }
}

TEST_F(TimerBase, RealTimeRunsWhilePaused) {
    TB_Pause();
    clock_.Advance(0.25);
    EXPECT_DOUBLE_EQ(TB_GetRealTime(), 0.25);
    EXPECT_EQ(clock_.GetTime(), 0.0);
    TB_UnPause();
}

// --- the client's per-frame reactions -------------------------------------------------

TEST(GameClientFrame, TwoGamepadNotificationsBeforeAFrameCauseOneReaction) {
    Vesk::GameClient client;
    Vesk::InputModeState state;
    state.gamepadActive = true;
    state.gamepad = true;
    state.gamepadModeOption = 1;
    client.SetInputModeState(state);
    EXPECT_EQ(client.GamepadStateChanged(), 0u);
    EXPECT_EQ(client.GamepadStateChanged(), 1u);
    EXPECT_EQ(client.ApplyInputModeChanges(), 1u);
    EXPECT_EQ(client.GetInputUIMode(), Vesk::InputUIMode::GamepadWithAutoTarget);
    // Consumed: the next frame does nothing.
    EXPECT_EQ(client.ApplyInputModeChanges(), 0u);
}

TEST(GameClientFrame, NotificationsWithoutARealChangeTellTheUINothing) {
    Vesk::GameClient client;
    for (uint32_t (Vesk::GameClient::*notify)() : {&Vesk::GameClient::GamepadStateChanged,
                                                 &Vesk::GameClient::MouseSteeringChanged,
                                                 &Vesk::GameClient::SteeringModeChanged}) {
        (client.*notify)();
        EXPECT_EQ(client.ApplyInputModeChanges(), 0u);
        // The flag was cleared all the same.
        EXPECT_EQ((client.*notify)(), 0u);
        client.ApplyInputModeChanges();
    }
}

TEST(GameClientFrame, InputModeChoices) {
    struct Case {
        const char* what;
        Vesk::InputModeState state;
        uint32_t (Vesk::GameClient::*notify)();
        Vesk::InputUIMode mode;
    } cases[] = {
        {"joystick with option 1", {true, false, true, 1, false, false}, &Vesk::GameClient::GamepadStateChanged,
         Vesk::InputUIMode::JoystickWithAutoTarget},
        {"joystick with option 2", {true, false, true, 2, false, false}, &Vesk::GameClient::GamepadStateChanged,
         Vesk::InputUIMode::JoystickWithoutAutoTarget},
        {"gamepad with option 0", {true, true, false, 0, false, false}, &Vesk::GameClient::GamepadStateChanged,
         Vesk::InputUIMode::GamepadWithoutAutoTarget},
        {"mouse steering on", {false, false, false, 0, true, false}, &Vesk::GameClient::MouseSteeringChanged,
         Vesk::InputUIMode::MouseSteering},
        {"steering mode on", {false, false, false, 0, false, true}, &Vesk::GameClient::SteeringModeChanged,
         Vesk::InputUIMode::MouseSteering},
    };
    for (const Case& c : cases) {
        Vesk::GameClient client;
        client.SetInputModeState(c.state);
        (client.*c.notify)();
        EXPECT_EQ(client.ApplyInputModeChanges(), 1u) << c.what;
        EXPECT_EQ(client.GetInputUIMode(), c.mode) << c.what;
    }
    // Mouse steering off without a gamepad: back to the cursor.
    Vesk::GameClient client;
    client.SetInputModeState({false, false, false, 0, true, false});
    client.MouseSteeringChanged();
    client.ApplyInputModeChanges();
    client.SetInputModeState({false, false, false, 0, false, false});
    client.MouseSteeringChanged();
    EXPECT_EQ(client.ApplyInputModeChanges(), 1u);
    EXPECT_EQ(client.GetInputUIMode(), Vesk::InputUIMode::MouseCursor);
}

TEST(GameClientFrame, ExitModuleSetsTheExitCodeAndAsksToQuit) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    struct Case {
        std::map<std::string, std::string> options;
        int32_t code;
    } cases[] = {
        {{{"exitcode", "3"}}, 3},
        {{}, 0},
        {{{"exitcode", ""}}, 0},
        {{{"exitcode", "x"}}, 0},
    };
    for (const Case& c : cases) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Vesk::SetProcessExitCode(-1);
        Vesk::GameClient client;
        client.SetModule("exit", c.options);
        client.Move();
        EXPECT_EQ(Vesk::GetProcessExitCode(), c.code);
        SDL_Event event;
        EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
    }
    Vesk::SetProcessExitCode(0);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(GameClientFrame, DisplayChangeNotificationRequestsAUIReload) {
    Vesk::GameClient client;
    client.PostRendererNotification(Vesk::RendererNotification::Busy);
    client.PostRendererNotification(Vesk::RendererNotification::Ready);
    client.Move();
    EXPECT_FALSE(client.IsUIReloadRequested());
    client.PostRendererNotification(Vesk::RendererNotification::DisplayChanged);
    client.Move();
    EXPECT_TRUE(client.IsUIReloadRequested());
}

TEST(GameClientFrame, ClientPauseStopsGameTime) {
    ZynLib::GameClock::Instance().Reset();
    Vesk::GameClient client;
    client.Pause();
    EXPECT_TRUE(client.IsPausedByClient());
    ZynLib::GameClock::Instance().Advance(1.0);
    EXPECT_EQ(ZynLib::GameClock::Instance().GetTime(), 0.0);
    client.Unpause();
    ZynLib::GameClock::Instance().Advance(1.0);
    EXPECT_EQ(ZynLib::GameClock::Instance().GetTime(), 1.0);
    ZynLib::GameClock::Instance().Reset();
}

}  // namespace

// --- module switching -----------------------------------------------------------------

namespace {

class FakeModule : public U::UModule {
public:
    explicit FakeModule(const char* name, bool startSucceeds = true) : UModule(name), succeeds_(startSucceeds) {
        U::ModuleRegistry::Register(this);
    }
    ~FakeModule() override { U::ModuleRegistry::Unregister(this); }
    bool Start(const U::ModuleOptions& options) override {
        ++starts;
        startOptions = options;
        return succeeds_;
    }
    void Update() override { ++updates; }
    void Exit(bool quitting) override {
        ++exits;
        exitQuitting = quitting;
        bulkTeardownAtExit = (Vesk::GetClientStatus() & Vesk::ClientStatus::BulkTeardown) != 0;
    }
    int starts = 0, updates = 0, exits = 0;
    bool exitQuitting = false, bulkTeardownAtExit = false;
    U::ModuleOptions startOptions;

private:
    bool succeeds_;
};

TEST(GameClientModules, NextModuleStartsTheFrameAfterTheEndWithTheRecordsOptions) {
    FakeModule menu("startmenu"), game("game");
    Vesk::GameClient client;
    client.SetModule("startmenu", {});
    client.Move();
    EXPECT_EQ(client.GetCurrentModule(), &menu);
    EXPECT_TRUE(client.IsModuleStarted());
    client.Move();
    EXPECT_FALSE(client.IsModuleStarted());
    // Updated in the frame it started too.
    EXPECT_EQ(menu.updates, 2);

    menu.defaultNext = {"ignored", {}};
    menu.overrideNext = {"game", {{"load", "save_001"}}};
    menu.state = U::UModule::EndingNow;
    client.Move();
    EXPECT_EQ(menu.exits, 1);
    EXPECT_FALSE(menu.exitQuitting);
    EXPECT_TRUE(menu.bulkTeardownAtExit);
    EXPECT_EQ(Vesk::GetClientStatus() & Vesk::ClientStatus::BulkTeardown, 0u);
    EXPECT_EQ(client.GetCurrentModule(), nullptr);
    EXPECT_EQ(client.GetPreviousModuleName(), "startmenu");
    client.Move();
    EXPECT_EQ(client.GetCurrentModule(), &game);
    EXPECT_EQ(game.startOptions, (U::ModuleOptions{{"load", "save_001"}}));

    // Ending towards "exit" tells the module that the process quits.
    game.defaultNext = {"exit", {{"exitcode", "0"}}};
    game.state = U::UModule::EndingNow;
    client.Move();
    EXPECT_TRUE(game.exitQuitting);
    EXPECT_EQ(client.GetModuleName(), "exit");
    Vesk::SetProcessExitCode(0);
}

TEST(GameClientModules, UnknownModuleFallsBackToTheStartMenu) {
    FakeModule menu("startmenu");
    Vesk::GameClient client;
    client.SetModule("nosuchmodule", {});
    TestLog::Capture capture;
    client.Move();
    EXPECT_TRUE(capture.Heard("The specified module \"nosuchmodule\" is not registered. Defaulting to startmenu."));
    EXPECT_EQ(client.GetCurrentModule(), &menu);
    EXPECT_EQ(client.GetPreviousModuleName(), "nosuchmodule");
}

TEST(GameClientModules, FailedStartEndsAtOnceAndTheStartMenuFollows) {
    FakeModule menu("startmenu"), broken("broken", false);
    Vesk::GameClient client;
    client.SetModule("broken", {{"a", "1"}, {"b", "2"}});
    TestLog::Capture capture;
    client.Move();
    EXPECT_TRUE(capture.Heard("Failed to initialize the module: \"broken\" with parameters 'a=1 b=2 '."));
    EXPECT_EQ(broken.exits, 1);
    EXPECT_EQ(client.GetCurrentModule(), nullptr);
    client.Move();
    EXPECT_EQ(client.GetCurrentModule(), &menu);
    EXPECT_TRUE(menu.startOptions.empty());
}

TEST(GameClientModulesDeathTest, AStartMenuThatFailsToStartIsFatal) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            FakeModule menu("startmenu", false);
            Vesk::GameClient client;
            client.SetModule("startmenu", {});
            client.Move();
            std::exit(0);   // a start menu retried every frame would end up here
        },
        testing::ExitedWithCode(1069 & 0xFF), "Failed to initialize the module: \"startmenu\"");
}

TEST(GameClientModules, FadeOutWaitHoldsThePausedGameUntilConfirmed) {
    ZynLib::GameClock::Instance().Reset();
    FakeModule menu("startmenu"), game("game");
    Vesk::GameClient client;
    client.SetModule("game", {});
    client.Move();
    game.defaultNext = {"startmenu", {}};
    game.waitForFadeOut = true;
    game.state = U::UModule::EndingAfterFadeOut;
    for (int frame = 0; frame < 3; ++frame) {
        client.Move();
        ZynLib::GameClock::Instance().Advance(1.0);   // real time runs, game time stands
    }
    EXPECT_EQ(game.exits, 0);
    EXPECT_TRUE(client.IsPausedByClient());
    EXPECT_EQ(ZynLib::GameClock::Instance().GetTime(), 0.0);
    client.ConfirmModuleEnd();
    client.Move();
    EXPECT_EQ(game.exits, 1);
    client.Move();   // the start menu starts and lifts the client's pause
    EXPECT_EQ(client.GetCurrentModule(), &menu);
    EXPECT_FALSE(client.IsPausedByClient());
    EXPECT_FALSE(ZynLib::GameClock::Instance().IsPaused());
    ZynLib::GameClock::Instance().Reset();
}

}  // namespace
