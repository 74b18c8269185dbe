// zynlib/core/ticker.h
#pragma once
#include <cstdint>

#include "zynlib/containers/poolmap.h"
#include "zynlib/core/vbiregistry.h"

namespace ZynLib {

// Something to be called once at a scheduled moment of the Ticker.
class TickerCallbackInterface {
public:
    // Unschedules the callback, so a destroyed one never runs, even when its turn is
    // already under way in the current frame.
    virtual ~TickerCallbackInterface();
    virtual void OnTick() = 0;
};

// Calls callbacks at scheduled moments of game time or of real time. Runs on the game
// thread from game-thread slot VbiSlot::Ticker; scheduling and removal happen there too.
class Ticker : public ZynVbiHandler {
    struct CreateKey {
        explicit CreateKey() = default;
    };

public:
    // Created by the game client right after the VbiRegistry: stamps its creation time and
    // takes its registry slot. Creating it twice logs an error and keeps the first.
    static Ticker* Create();
    // Leaves the registry and drops every schedule; the callbacks themselves live on.
    static void Destroy();
    // The ticker, or null outside Create ... Destroy.
    static Ticker* Get();

    explicit Ticker(CreateKey);
    ~Ticker() override;
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    // Runs the game-time entries due by this thread's CurTime, then the real-time entries
    // due by RealTime(), earliest first and a time's callbacks in set order. An entry is due
    // when its time is at most the current one; entries added during the pass that are
    // already due run in the same pass, except for a callback that has already run in it:
    // re-armed at a due time, it runs next frame, so re-arming at the current time cannot
    // keep one frame from ending.
    void Frame() override;

    // Calls `callback` once when the game time reaches `dueTime`. A callback may sit at
    // several times. A null callback or a NaN time is logged and ignored.
    void AddGameTimeCallback(TickerCallbackInterface* callback, double dueTime);
    // The same on the real-time schedule, in seconds since the ticker's creation.
    void AddRealTimeCallback(TickerCallbackInterface* callback, double dueSecondsSinceCreation);
    // Takes the callback out of both schedules, including a pass under way.
    void RemoveCallback(TickerCallbackInterface* callback);
    bool IsScheduled(const TickerCallbackInterface* callback) const;

    // Seconds since the ticker's creation: the clock of the real-time schedule.
    double RealTime() const;

private:
    using CallbackSet = ZynTL::poolset<TickerCallbackInterface*>;
    using Schedule = ZynTL::poolmap<double, CallbackSet>;

    void Add(Schedule& schedule, TickerCallbackInterface* callback, double due, const char* operation);
    void RunSchedule(Schedule& schedule, double now);

    Schedule gameTime_;
    Schedule realTime_;
    int64_t createdNs_;
    // The callbacks of the due time being run; a callback destroyed by another one's
    // OnTick is taken out of here before its own turn.
    CallbackSet running_;
    // The pass under way: its schedule and time, the callbacks it has run, and the due
    // entries those re-armed, which go back into the schedule when the pass ends.
    Schedule* passSchedule_ = nullptr;
    double passTime_ = 0.0;
    CallbackSet ranThisPass_;
    Schedule deferred_;
};

}  // namespace ZynLib
