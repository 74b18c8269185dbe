// zynlib/core/ticker.cpp
#include "zynlib/core/ticker.h"

#include <cmath>
#include <memory>

#include "zynlib/core/clock.h"
#include "zynlib/core/debuglog.h"

namespace ZynLib {

namespace {
std::unique_ptr<Ticker> gTicker;
}  // namespace

TickerCallbackInterface::~TickerCallbackInterface() {
    if (Ticker* ticker = Ticker::Get())
        ticker->RemoveCallback(this);
}

Ticker* Ticker::Create() {
    if (gTicker) {
        Debug::Error("Ticker::Create(): Ticker already exists");
        return gTicker.get();
    }
    gTicker = std::make_unique<Ticker>(CreateKey{});
    return gTicker.get();
}

void Ticker::Destroy() { gTicker.reset(); }

Ticker* Ticker::Get() { return gTicker.get(); }

Ticker::Ticker(CreateKey) : createdNs_(GetMonotonicTimeNs()) {
    if (VbiRegistry* registry = VbiRegistry::Get())
        registry->SetSlot(VbiTable::GameThread, VbiSlot::Ticker, this);
    else
        Debug::Error("Ticker::Ticker(): No per-frame handler registry, the ticker will not run");
}

Ticker::~Ticker() {
    if (VbiRegistry* registry = VbiRegistry::Get())
        registry->Remove(this);
}

double Ticker::RealTime() const { return SecondsSince(createdNs_); }

void Ticker::Frame() {
    RunSchedule(gameTime_, CurTime);
    RunSchedule(realTime_, RealTime());
}

void Ticker::RunSchedule(Schedule& schedule, double now) {
    passSchedule_ = &schedule;
    passTime_ = now;
    while (!schedule.empty()) {
        auto earliest = schedule.begin();
        // Written as "not at most" so that a NaN current time runs nothing rather than everything.
        if (!(earliest->first <= now))
            break;
        for (TickerCallbackInterface* callback : earliest->second)
            running_.insert(callback);
        schedule.erase(earliest);
        // One at a time from the front: an OnTick may destroy a callback still waiting here.
        while (!running_.empty()) {
            auto next = running_.begin();
            TickerCallbackInterface* callback = *next;
            running_.erase(next);
            ranThisPass_.insert(callback);
            callback->OnTick();
        }
    }
    passSchedule_ = nullptr;
    for (auto& entry : deferred_)
        for (TickerCallbackInterface* callback : entry.second)
            schedule[entry.first].insert(callback);
    deferred_.clear();
    ranThisPass_.clear();
}

void Ticker::Add(Schedule& schedule, TickerCallbackInterface* callback, double due, const char* operation) {
    if (!callback) {
        Debug::Error("Ticker::%s(): No callback given", operation);
        return;
    }
    // A NaN key breaks the map's order and with it every later lookup.
    if (std::isnan(due)) {
        Debug::Error("Ticker::%s(): Invalid due time", operation);
        return;
    }
    // Re-armed by a callback that already ran in this pass, at a time the pass would still
    // reach: it waits for the next frame.
    if (&schedule == passSchedule_ && due <= passTime_ && ranThisPass_.find(callback) != ranThisPass_.end()) {
        deferred_[due].insert(callback);
        return;
    }
    schedule[due].insert(callback);
}

void Ticker::AddGameTimeCallback(TickerCallbackInterface* callback, double dueTime) {
    Add(gameTime_, callback, dueTime, "AddGameTimeCallback");
}

void Ticker::AddRealTimeCallback(TickerCallbackInterface* callback, double dueSecondsSinceCreation) {
    Add(realTime_, callback, dueSecondsSinceCreation, "AddRealTimeCallback");
}

void Ticker::RemoveCallback(TickerCallbackInterface* callback) {
    for (Schedule* schedule : {&gameTime_, &realTime_, &deferred_}) {
        for (auto entry = schedule->begin(); entry != schedule->end();) {
            entry->second.erase(callback);
            if (entry->second.empty())
                entry = schedule->erase(entry);
            else
                ++entry;
        }
    }
    running_.erase(callback);
    ranThisPass_.erase(callback);
}

bool Ticker::IsScheduled(const TickerCallbackInterface* callback) const {
    auto* key = const_cast<TickerCallbackInterface*>(callback);
    for (const Schedule* schedule : {&gameTime_, &realTime_, &deferred_})
        for (const auto& entry : *schedule)
            if (entry.second.find(key) != entry.second.end())
                return true;
    return running_.find(key) != running_.end();
}

}  // namespace ZynLib
