// universe/eventsource.cpp
#include "universe/eventsource.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <utility>

#include "zynlib/core/clock.h"
#include "zynlib/core/mutex.h"

namespace U {

namespace {

// A time bound counts only above this; callers pass -1 for an open bound.
constexpr double kOpenBound = -0.9999;
// An event stamped before now + this is due.
constexpr double kDueMargin = 0.0001;

bool IsBound(double bound) { return bound > kOpenBound; }

// What other threads hand to the game thread. Sources are named by ID, so one destroyed in
// between is simply not found.
struct DeferredRequest {
    enum Kind : int32_t { Event = 3, RemovePending = 4 };
    Kind kind;
    uint64_t sourceID;
    std::unique_ptr<EventBase> event;
    double time;
    int32_t type;
};

struct DeferredList {
    ZynLib::Mutex mutex;
    std::vector<DeferredRequest> requests;
    std::atomic<int32_t> pending{0};
};

DeferredList& Deferred() {
    static DeferredList list;
    return list;
}

// One pair per source with queued events: the time of its earliest one. Equal times are
// taken by source address.
std::set<std::pair<double, EventSource*>>& Schedule() {
    static std::set<std::pair<double, EventSource*>> schedule;
    return schedule;
}

// The events taken for dispatch by the running delivery; a source destroyed meanwhile
// clears its entries so that its events go without a call.
struct DeliveryEntry {
    EventSource* source;
    std::unique_ptr<EventBase> event;
    double time;
};
std::vector<DeliveryEntry>& DeliveryBuffer() {
    static std::vector<DeliveryEntry> buffer;
    return buffer;
}

EventSource* FindSource(uint64_t id) {
    // Only components publish their IDs, and every component is an event source.
    return static_cast<EventSource*>(static_cast<EventListener*>(UniverseIDMap::Find(id, kUniverseIDPublished)));
}

}  // namespace

EventSource::~EventSource() {
    ClearPendingEvents();
    for (DeliveryEntry& entry : DeliveryBuffer())
        if (entry.source == this)
            entry.source = nullptr;
    for (auto& [type, listeners] : listeners_)
        for (EventListener* listener : listeners)
            if (listener != this)
                listener->sources_.erase(this);
}

bool EventSource::IsDying() const {
    const ZynLib::RefCountableInterlockedMutable* counted = GetCountedBase();
    return counted && counted->GetRefState() == ZynLib::RefCountableInterlockedMutable::Dying;
}

bool EventSource::HandlesEventType(EventType) const { return false; }

void EventSource::SendEvent(std::unique_ptr<EventBase> event, bool allowImmediate, double time) {
    if (!event || IsDying())
        return;
    FlushDeferredEvents();
    if (allowImmediate && time < ZynLib::CurTime + kDueMargin) {
        const auto found = listeners_.find(int32_t(event->GetType()));
        if (HandlesEventType(event->GetType()) || (found != listeners_.end() && !found->second.empty()))
            DispatchEvent(*event, time);
        return;
    }
    if (const ZynLib::RefCountableInterlockedMutable* counted = GetCountedBase())
        event->sourceReference_ = ZynLib::CountedPtr<const ZynLib::RefCountableInterlockedMutable>(counted);
    Enqueue(std::move(event), time);
}

void EventSource::PostEvent(std::unique_ptr<EventBase> event, double time) {
    if (!event)
        return;
    if (const ZynLib::RefCountableInterlockedMutable* counted = GetCountedBase()) {
        // A source on its way out must not be revived by the reference.
        if (counted->GetRefState() == ZynLib::RefCountableInterlockedMutable::Dying)
            return;
        event->sourceReference_ = ZynLib::CountedPtr<const ZynLib::RefCountableInterlockedMutable>(counted);
    }
    DeferredList& deferred = Deferred();
    ZynLib::MutexLock lock(deferred.mutex);
    deferred.pending.store(1, std::memory_order_release);
    deferred.requests.push_back({DeferredRequest::Event, GetID(), std::move(event), time, 0});
}

void EventSource::PostRemovePendingEvents(EventType type) {
    DeferredList& deferred = Deferred();
    ZynLib::MutexLock lock(deferred.mutex);
    deferred.pending.store(1, std::memory_order_release);
    deferred.requests.push_back({DeferredRequest::RemovePending, GetID(), nullptr, -1.0, int32_t(type)});
}

void EventSource::FlushDeferredEvents() {
    DeferredList& deferred = Deferred();
    if (deferred.pending.load(std::memory_order_acquire) == 0)
        return;
    std::vector<DeferredRequest> requests;
    {
        ZynLib::MutexLock lock(deferred.mutex);
        requests.swap(deferred.requests);
        deferred.pending.store(0, std::memory_order_release);
    }
    uint64_t lastID = 0;
    EventSource* last = nullptr;
    for (DeferredRequest& request : requests) {
        if (request.sourceID != lastID) {
            lastID = request.sourceID;
            last = FindSource(lastID);
        }
        if (!last)
            continue;   // an event request's event goes with the request
        if (request.kind == DeferredRequest::Event) {
            if (!last->IsDying())
                last->Enqueue(std::move(request.event), request.time);
        } else {
            last->RemoveQueued(request.type, -1.0, -1.0);
        }
    }
}

void EventSource::Enqueue(std::unique_ptr<EventBase> event, double time) {
    if (!queue_)
        queue_ = std::make_unique<Queue>();
    auto& schedule = Schedule();
    if (queue_->empty()) {
        schedule.emplace(time, this);
    } else if (queue_->begin()->first > time) {
        schedule.erase({queue_->begin()->first, this});
        schedule.emplace(time, this);
    }
    // upper_bound: after every event of the same time.
    queue_->emplace_hint(queue_->upper_bound(time), time, std::move(event));
}

void EventSource::Reschedule(double previousEarliest) {
    auto& schedule = Schedule();
    if (!queue_ || queue_->empty()) {
        schedule.erase({previousEarliest, this});
    } else if (queue_->begin()->first > previousEarliest) {
        schedule.erase({previousEarliest, this});
        schedule.emplace(queue_->begin()->first, this);
    }
}

void EventSource::RemoveQueued(int32_t type, double from, double to) {
    if (!queue_ || queue_->empty())
        return;
    const double earliest = queue_->begin()->first;
    for (auto at = queue_->begin(); at != queue_->end();) {
        if (IsBound(to) && at->first > to)
            break;
        const bool matches = (type == 0 || int32_t(at->second->GetType()) == type) &&
                             (!IsBound(from) || at->first >= from);
        at = matches ? queue_->erase(at) : std::next(at);
    }
    Reschedule(earliest);
}

void EventSource::DispatchEvent(const EventBase& event, double time) {
    const EventType type = event.GetType();
    // A snapshot: handlers may register and remove listeners while it runs.
    std::vector<EventListener*> receivers;
    const bool self = HandlesEventType(type);
    if (self)
        receivers.push_back(this);
    if (const auto found = listeners_.find(int32_t(type)); found != listeners_.end())
        for (EventListener* listener : found->second)
            if (!(self && listener == this))
                receivers.push_back(listener);
    for (EventListener* receiver : receivers)
        if ((receiver == this && self) || HasListener(receiver, type))
            receiver->OnEvent(*this, event, time);
}

void EventSource::DeliverDueEvents() {
    const double now = ZynLib::CurTime;
    FlushDeferredEvents();
    std::vector<DeliveryEntry>& buffer = DeliveryBuffer();
    const size_t base = buffer.size();
    std::vector<std::pair<double, EventSource*>> reschedule;
    for (const auto& [time, source] : Schedule()) {
        if (time > now)
            break;
        Queue& queue = *source->queue_;
        reschedule.emplace_back(queue.begin()->first, source);
        auto at = queue.begin();
        for (; at != queue.end() && at->first <= now; ++at) {
            const EventType type = at->second->GetType();
            const auto found = source->listeners_.find(int32_t(type));
            // An event without a receiver goes at once.
            if (source->HandlesEventType(type) || (found != source->listeners_.end() && !found->second.empty()))
                buffer.push_back({source, std::move(at->second), at->first});
        }
        queue.erase(queue.begin(), at);
    }
    for (const auto& [time, source] : reschedule)
        source->Reschedule(time);
    // Indexed: a handler's own delivery appends above this pass.
    for (size_t index = base; index < buffer.size(); ++index) {
        if (EventSource* source = buffer[index].source)
            source->DispatchEvent(*buffer[index].event, buffer[index].time);
        // The event (and with it the reference on its source) goes once it was handed out.
        std::unique_ptr<EventBase> done = std::move(buffer[index].event);
        buffer[index].source = nullptr;
    }
    buffer.resize(base);
}

void EventSource::AddListener(EventListener* listener, EventType type) {
    if (!listener)
        return;
    FlushDeferredEvents();
    if (listener == this && HandlesEventType(type))
        return;
    std::vector<EventListener*>& listeners = listeners_[int32_t(type)];
    if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
        return;
    listeners.push_back(listener);
    if (listener != this)
        listener->sources_.insert(this);
}

void EventSource::RemoveListener(EventListener* listener, EventType type) {
    FlushDeferredEvents();
    const auto found = listeners_.find(int32_t(type));
    if (found == listeners_.end())
        return;
    std::erase(found->second, listener);
    if (found->second.empty())
        listeners_.erase(found);
    for (const auto& [other, listeners] : listeners_)
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            return;
    if (listener != this)
        listener->sources_.erase(this);
}

bool EventSource::HasListener(const EventListener* listener, EventType type) {
    FlushDeferredEvents();
    const auto found = listeners_.find(int32_t(type));
    return found != listeners_.end() &&
           std::find(found->second.begin(), found->second.end(), listener) != found->second.end();
}

void EventSource::ForgetListener(EventListener* listener) {
    for (auto at = listeners_.begin(); at != listeners_.end();) {
        std::erase(at->second, listener);
        at = at->second.empty() ? listeners_.erase(at) : std::next(at);
    }
}

bool EventSource::HasPendingEvent(EventType type, double from, double to) {
    FlushDeferredEvents();
    if (!queue_)
        return false;
    for (const auto& [time, event] : *queue_)
        if (event->GetType() == type && (!IsBound(from) || time >= from) && (!IsBound(to) || time <= to))
            return true;
    return false;
}

void EventSource::RemovePendingEvents(EventType type, double from) {
    FlushDeferredEvents();
    RemoveQueued(int32_t(type), from, -1.0);
}

void EventSource::ClearPendingEvents() {
    FlushDeferredEvents();
    if (queue_ && !queue_->empty()) {
        Schedule().erase({queue_->begin()->first, this});
        // Moved out first: the last event may hold the last reference on this source.
        Queue dropped = std::move(*queue_);
        queue_->clear();
    }
}

void EventSource::ResetEvents() {
    std::vector<DeferredRequest> requests;
    {
        DeferredList& deferred = Deferred();
        ZynLib::MutexLock lock(deferred.mutex);
        requests.swap(deferred.requests);
        deferred.pending.store(0, std::memory_order_release);
    }
    requests.clear();
    // Each queue is emptied before its events go: an event's release may end its source.
    while (!Schedule().empty()) {
        EventSource* source = Schedule().begin()->second;
        Schedule().erase(Schedule().begin());
        Queue dropped = std::move(*source->queue_);
        source->queue_->clear();
    }
}

}  // namespace U
