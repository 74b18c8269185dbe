// The per-frame handler registry and the ticker it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "logcapture.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/ticker.h"
#include "zynlib/core/vbiregistry.h"

namespace {

using ZynLib::VbiRegistry;
using ZynLib::VbiTable;
using Log = std::vector<std::string>;

class RecordingHandler : public ZynLib::ZynVbiHandler {
public:
    RecordingHandler(Log& log, std::string name, std::function<void()> onFrame = {})
        : log_(log), name_(std::move(name)), onFrame_(std::move(onFrame)) {}
    void Frame() override {
        log_.push_back(name_ + ".Frame");
        if (onFrame_)
            onFrame_();
    }
    void PostFrame() override { log_.push_back(name_ + ".PostFrame"); }

private:
    Log& log_;
    std::string name_;
    std::function<void()> onFrame_;
};

TEST(VbiRegistry, PassesRunTheirTablesInSlotOrder) {
    Log log;
    VbiRegistry registry;
    RecordingHandler h1(log, "h1"), h3(log, "h3"), h10(log, "h10"), h16(log, "h16"), p0(log, "p0"), p3(log, "p3");
    registry.SetSlot(VbiTable::GameThread, 16, &h16);
    registry.SetSlot(VbiTable::GameThread, 1, &h1);
    registry.SetSlot(VbiTable::GameThread, 10, &h10);
    registry.SetSlot(VbiTable::GameThread, 3, &h3);
    registry.SetSlot(VbiTable::PostFrame, 3, &p3);
    registry.SetSlot(VbiTable::PostFrame, 0, &p0);

    registry.RunGameThread();
    registry.RunPostFrame();
    EXPECT_EQ(log, (Log{"h1.Frame", "h3.Frame", "h10.Frame", "h16.Frame", "p0.PostFrame", "p3.PostFrame"}));
}

TEST(VbiRegistry, SlotOutsideItsTableIsLoggedAndNothingIsStored) {
    TestLog::Capture capture;
    Log log;
    VbiRegistry registry;
    RecordingHandler h(log, "h");
    registry.SetSlot(VbiTable::GameThread, VbiRegistry::GameThreadSlotCount, &h);
    registry.SetSlot(VbiTable::PostFrame, VbiRegistry::PostFrameSlotCount, &h);
    EXPECT_TRUE(capture.Heard("VbiRegistry::SetSlot(): Slot 4 is outside table 2"));
    EXPECT_EQ(registry.GetSlot(VbiTable::GameThread, VbiRegistry::GameThreadSlotCount), nullptr);
    registry.SetLoading(true);
    registry.RunGameThread();
    registry.Run();
    registry.RunPostFrame();
    EXPECT_TRUE(log.empty());
}

// The user interface sits in the same index of both tables; while loading only the main
// thread may run it, otherwise only the game thread.
TEST(VbiRegistry, LoadingWordDecidesWhichThreadRunsTheUserInterface) {
    struct Case { bool loading; Log gameThread, mainThread; } cases[] = {
        {false, {"client.Frame", "ui.Frame"}, {}},
        {true, {"client.Frame"}, {"ui.Frame", "ui.PostFrame"}},
    };
    for (const auto& c : cases) {
        Log log;
        VbiRegistry registry;
        RecordingHandler client(log, "client"), ui(log, "ui");
        registry.SetSlot(VbiTable::GameThread, ZynLib::VbiSlot::GameClient, &client);
        registry.SetSlot(VbiTable::GameThread, ZynLib::VbiSlot::UIController, &ui);
        registry.SetSlot(VbiTable::MainThread, ZynLib::VbiSlot::UIController, &ui);
        EXPECT_FALSE(registry.SetLoading(c.loading));
        EXPECT_EQ(registry.SetLoading(c.loading), c.loading);

        registry.RunGameThread();
        EXPECT_EQ(log, c.gameThread) << "loading " << c.loading;
        log.clear();
        registry.Run();
        EXPECT_EQ(log, c.mainThread) << "loading " << c.loading;
    }
}

TEST(VbiRegistry, MainThreadPostFrameGoesToWhateverHoldsTheSlotAfterFrame) {
    Log log;
    VbiRegistry registry;
    RecordingHandler reloaded(log, "reloaded");
    RecordingHandler replacing(log, "replacing", [&] { registry.SetSlot(VbiTable::MainThread, 2, &reloaded); });
    RecordingHandler leaving(log, "leaving", [&] { registry.Remove(registry.GetSlot(VbiTable::MainThread, 5)); });
    registry.SetSlot(VbiTable::MainThread, 2, &replacing);
    registry.SetSlot(VbiTable::MainThread, 5, &leaving);
    registry.SetLoading(true);

    registry.Run();
    EXPECT_EQ(log, (Log{"replacing.Frame", "reloaded.PostFrame", "leaving.Frame"}));
}

TEST(VbiRegistry, RemoveClearsEverySlotHoldingTheHandler) {
    Log log;
    VbiRegistry registry;
    RecordingHandler ui(log, "ui"), client(log, "client");
    registry.SetSlot(VbiTable::GameThread, ZynLib::VbiSlot::UIController, &ui);
    registry.SetSlot(VbiTable::MainThread, ZynLib::VbiSlot::UIController, &ui);
    registry.SetSlot(VbiTable::PostFrame, ZynLib::VbiPostFrameSlot::UIController, &ui);
    registry.SetSlot(VbiTable::GameThread, 0, &ui);
    registry.SetSlot(VbiTable::GameThread, ZynLib::VbiSlot::GameClient, &client);
    registry.SetSlot(VbiTable::PostFrame, ZynLib::VbiPostFrameSlot::GameClient, &client);

    registry.Remove(&ui);
    for (bool loading : {false, true}) {
        registry.SetLoading(loading);
        registry.RunGameThread();
        registry.Run();
        registry.RunPostFrame();
    }
    EXPECT_EQ(log, (Log{"client.Frame", "client.PostFrame", "client.Frame", "client.PostFrame"}));
    EXPECT_EQ(registry.GetSlot(VbiTable::MainThread, ZynLib::VbiSlot::UIController), nullptr);
}

class RecordingCallback : public ZynLib::TickerCallbackInterface {
public:
    RecordingCallback(Log& log, std::string name, std::function<void()> onTick = {})
        : log_(log), name_(std::move(name)), onTick_(std::move(onTick)) {}
    void OnTick() override {
        log_.push_back(name_);
        if (onTick_)
            onTick_();
    }

private:
    Log& log_;
    std::string name_;
    std::function<void()> onTick_;
};

// The game client's order: registry, then the ticker; torn down the other way.
class TickerTest : public testing::Test {
protected:
    void SetUp() override {
        VbiRegistry::Create();
        ticker = ZynLib::Ticker::Create();
        ZynLib::CurTime = 0.0;
    }
    void TearDown() override {
        ZynLib::Ticker::Destroy();
        VbiRegistry::Destroy();
        ZynLib::CurTime = 0.0;
    }
    ZynLib::Ticker* ticker = nullptr;
    Log log;
};

TEST_F(TickerTest, RunsFromItsRegistrySlotUntilDestroyed) {
    VbiRegistry& registry = *VbiRegistry::Get();
    EXPECT_EQ(registry.GetSlot(VbiTable::GameThread, ZynLib::VbiSlot::Ticker), ticker);
    RecordingCallback a(log, "a");
    ticker->AddGameTimeCallback(&a, 0.0);
    registry.RunGameThread();
    EXPECT_EQ(log, Log{"a"});

    ZynLib::Ticker::Destroy();
    EXPECT_EQ(registry.GetSlot(VbiTable::GameThread, ZynLib::VbiSlot::Ticker), nullptr);
}

TEST_F(TickerTest, EntriesDueByTheCurrentTimeRunEarliestFirst) {
    RecordingCallback now(log, "now"), earlier(log, "earlier"), later(log, "later");
    ticker->AddGameTimeCallback(&now, 5.0);
    ticker->AddGameTimeCallback(&later, std::nextafter(5.0, 6.0));
    ticker->AddGameTimeCallback(&earlier, 4.0);

    ZynLib::CurTime = 5.0;
    ticker->Frame();
    EXPECT_EQ(log, (Log{"earlier", "now"}));
    EXPECT_FALSE(ticker->IsScheduled(&now));
    EXPECT_TRUE(ticker->IsScheduled(&later));

    ZynLib::CurTime = 6.0;
    ticker->Frame();
    ticker->Frame();
    EXPECT_EQ(log, (Log{"earlier", "now", "later"}));
}

TEST_F(TickerTest, EntriesAddedDuringThePassRunInTheSameFrameWhenDue) {
    RecordingCallback dueNow(log, "dueNow"), overdue(log, "overdue"), future(log, "future");
    RecordingCallback first(log, "first", [&] {
        ticker->AddGameTimeCallback(&dueNow, 10.0);
        ticker->AddGameTimeCallback(&overdue, 3.0);
        ticker->AddGameTimeCallback(&future, 10.5);
    });
    ticker->AddGameTimeCallback(&first, 10.0);

    ZynLib::CurTime = 10.0;
    ticker->Frame();
    EXPECT_EQ(log, (Log{"first", "overdue", "dueNow"}));
    EXPECT_TRUE(ticker->IsScheduled(&future));
}

// A callback re-arming itself at a time already due would otherwise run for ever inside
// one frame; it runs once per frame instead. Entries it had before the pass, and callbacks
// that have not run yet, still run in the same frame.
TEST_F(TickerTest, ACallbackReArmedDuringThePassRunsNextFrame) {
    struct Case {
        const char* name;
        double rearmAt;   // relative to the current time
    } cases[] = {{"now", 0.0}, {"overdue", -1.0}};
    for (const Case& c : cases) {
        log.clear();
        int runs = 0;
        // Bounded, so the fault shows as a count instead of a hang.
        RecordingCallback rearming(log, "rearming", [&] {
            if (++runs < 100)
                ticker->AddGameTimeCallback(&rearming, ZynLib::CurTime + c.rearmAt);
        });
        RecordingCallback twice(log, "twice");
        ZynLib::CurTime = 10.0;
        ticker->AddGameTimeCallback(&rearming, 10.0);
        ticker->AddGameTimeCallback(&twice, 8.0);
        ticker->AddGameTimeCallback(&twice, 9.0);

        ticker->Frame();
        EXPECT_EQ(runs, 1) << c.name;
        EXPECT_EQ(log, (Log{"twice", "twice", "rearming"})) << c.name;
        EXPECT_TRUE(ticker->IsScheduled(&rearming)) << c.name;
        ticker->Frame();
        EXPECT_EQ(runs, 2) << c.name;
        ticker->RemoveCallback(&rearming);
        ticker->Frame();
        EXPECT_EQ(runs, 2) << c.name;
    }
}

TEST_F(TickerTest, DestroyedCallbackNeverRuns) {
    auto gone = std::make_unique<RecordingCallback>(log, "gone");
    ticker->AddGameTimeCallback(gone.get(), 1.0);
    ticker->AddRealTimeCallback(gone.get(), 0.0);
    gone.reset();

    // Two callbacks due at the same moment, each destroying the other on its turn: whichever
    // goes first, the other is already taken out of the pass under way.
    std::unique_ptr<RecordingCallback> p, q;
    p = std::make_unique<RecordingCallback>(log, "p", [&] { q.reset(); });
    q = std::make_unique<RecordingCallback>(log, "q", [&] { p.reset(); });
    ticker->AddGameTimeCallback(p.get(), 2.0);
    ticker->AddGameTimeCallback(q.get(), 2.0);

    ZynLib::CurTime = 3.0;
    ticker->Frame();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0] == "p" || log[0] == "q") << log[0];
    EXPECT_EQ(!p + !q, 1);
}

TEST_F(TickerTest, RealTimeScheduleRunsAfterTheGameTimeOne) {
    RecordingCallback game(log, "game"), real(log, "real"), farReal(log, "farReal");
    ticker->AddRealTimeCallback(&real, 0.0);
    ticker->AddRealTimeCallback(&farReal, 1e9);
    ticker->AddGameTimeCallback(&game, 0.0);
    ticker->Frame();
    EXPECT_EQ(log, (Log{"game", "real"}));
    EXPECT_TRUE(ticker->IsScheduled(&farReal));
    EXPECT_GE(ticker->RealTime(), 0.0);
}

TEST_F(TickerTest, RemoveCallbackLeavesOthersAtTheSameTime) {
    RecordingCallback removed(log, "removed"), kept(log, "kept");
    ticker->AddGameTimeCallback(&removed, 1.0);
    ticker->AddGameTimeCallback(&removed, 2.0);
    ticker->AddRealTimeCallback(&removed, 0.0);
    ticker->AddGameTimeCallback(&kept, 1.0);

    ticker->RemoveCallback(&removed);
    EXPECT_FALSE(ticker->IsScheduled(&removed));
    ZynLib::CurTime = 5.0;
    ticker->Frame();
    EXPECT_EQ(log, Log{"kept"});
}

TEST_F(TickerTest, BadSchedulingIsLoggedAndIgnored) {
    TestLog::Capture capture;
    RecordingCallback a(log, "a");
    ticker->AddGameTimeCallback(nullptr, 1.0);
    ticker->AddRealTimeCallback(&a, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(capture.Heard("Ticker::AddGameTimeCallback(): No callback given"));
    EXPECT_TRUE(capture.Heard("Ticker::AddRealTimeCallback(): Invalid due time"));
    EXPECT_FALSE(ticker->IsScheduled(&a));

    // A broken current time runs nothing rather than everything.
    ticker->AddGameTimeCallback(&a, 0.0);
    ZynLib::CurTime = std::numeric_limits<double>::quiet_NaN();
    ticker->Frame();
    EXPECT_TRUE(log.empty());
    ZynLib::CurTime = 0.0;
    ticker->Frame();
    EXPECT_EQ(log, Log{"a"});
}

}  // namespace
