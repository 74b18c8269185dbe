// Event sources: immediate dispatch to the source and its listeners, the time-ordered queue
// with due delivery, removal of pending events, and listeners that go away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "universe/eventsource.h"
#include "universe/killevent.h"
#include "zynlib/core/clock.h"

namespace {

using Log = std::vector<std::string>;

// Writes "who:kill method" for each kill it receives.
struct Recorder : U::EventListener {
    Recorder(Log& log, std::string name) : log(log), name(std::move(name)) {}
    void OnKillEvent(U::EventSource&, const U::KillEvent& event, double) override {
        log.push_back(name + ":" + std::to_string(event.GetKillMethod()));
    }
    Log& log;
    std::string name;
};

struct Source : U::EventSource {
    Source(Log& log, bool handlesKills) : log(log), handlesKills(handlesKills) {}
    bool HandlesEventType(U::EventType type) const override { return handlesKills && type == U::EventType::Kill; }
    void OnKillEvent(U::EventSource&, const U::KillEvent& event, double) override {
        log.push_back("self:" + std::to_string(event.GetKillMethod()));
    }
    void Send(int32_t marker, double time, bool allowImmediate = true) {
        SendEvent(std::make_unique<U::KillEvent>(marker, 0), allowImmediate, time);
    }
    Log& log;
    bool handlesKills;
};

class EventSourceTest : public testing::Test {
protected:
    void SetUp() override { ZynLib::CurTime = 10.0; }
    void TearDown() override { U::EventSource::ResetEvents(); }
    Log log;
};

TEST_F(EventSourceTest, TheSourceHearsItsOwnEventFirstAndOnceThenTheListenersInOrder) {
    Source source(log, true);
    Recorder first(log, "first"), second(log, "second");
    source.AddListener(&first, U::EventType::Kill);
    source.AddListener(&source, U::EventType::Kill);   // handled anyway: no second call
    source.AddListener(&second, U::EventType::Kill);
    source.AddListener(&first, U::EventType::Kill);
    source.Send(7, 10.0);
    EXPECT_EQ(log, (Log{"self:7", "first:7", "second:7"}));
}

TEST_F(EventSourceTest, LaterEventsWaitAndComeInTimeOrderThenQueueingOrder) {
    Source source(log, false);
    Recorder listener(log, "l");
    source.AddListener(&listener, U::EventType::Kill);
    source.Send(1, 12.0);
    source.Send(2, 11.0);
    source.Send(3, 11.0);
    source.Send(4, 10.0, false);   // queued although due
    source.Send(5, 10.0);
    EXPECT_EQ(log, Log{"l:5"});
    EXPECT_TRUE(source.HasPendingEvent(U::EventType::Kill, 11.5, -1.0));
    EXPECT_FALSE(source.HasPendingEvent(U::EventType::Kill, 12.5, -1.0));

    struct Step { double now; Log heard; } steps[] = {
        {10.0, {"l:5", "l:4"}},
        {11.5, {"l:5", "l:4", "l:2", "l:3"}},
        {12.0, {"l:5", "l:4", "l:2", "l:3", "l:1"}},
    };
    for (const Step& step : steps) {
        ZynLib::CurTime = step.now;
        U::EventSource::DeliverDueEvents();
        EXPECT_EQ(log, step.heard) << step.now;
    }
    EXPECT_FALSE(source.HasPendingEvent(U::EventType::Kill));
}

TEST_F(EventSourceTest, RemovedAndClearedEventsNeverArrive) {
    Source source(log, true);
    source.Send(1, 11.0);
    source.Send(2, 13.0);
    source.RemovePendingEvents(U::EventType::Kill, 12.0);
    Source other(log, true);
    other.Send(3, 11.0);
    other.ClearPendingEvents();
    ZynLib::CurTime = 20.0;
    U::EventSource::DeliverDueEvents();
    EXPECT_EQ(log, Log{"self:1"});
}

TEST_F(EventSourceTest, AListenerThatGoesLeavesItsSources) {
    Source source(log, false);
    auto listener = std::make_unique<Recorder>(log, "gone");
    source.AddListener(listener.get(), U::EventType::Kill);
    EXPECT_TRUE(source.HasListener(listener.get(), U::EventType::Kill));
    listener.reset();
    Recorder stays(log, "stays");
    source.AddListener(&stays, U::EventType::Kill);
    source.Send(1, 10.0);
    EXPECT_EQ(log, Log{"stays:1"});
}

}  // namespace
