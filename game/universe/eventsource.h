// universe/eventsource.h
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "universe/eventlistener.h"

namespace U {

// A sender of universe events: its listener map (per event type, the listeners in order of
// registration) and its queue of events waiting for their time. Events sent for now go at
// once; later ones wait until DeliverDueEvents finds them due. Everything but the Post
// operations belongs to the game thread; other threads (and code that must not change the
// queues where it stands) post, and the game thread applies the posts before its next event
// operation.
class EventSource : public EventListener {
public:
    ~EventSource() override;

    // Sends the event: dispatched at once when it is due (time before the current game time
    // + 0.0001) and `allowImmediate` is set, else queued for its time. An event of a dying
    // source is dropped.
    void SendEvent(std::unique_ptr<EventBase> event, bool allowImmediate, double time);
    // Any thread: queues the event for its time; it is never dispatched before the next
    // DeliverDueEvents, even when due. Holds the source alive until then; an event for a
    // source that is already dying is dropped.
    void PostEvent(std::unique_ptr<EventBase> event, double time);
    // Any thread: removes the queued events of a type (None: every type) at the next
    // application of the posts.
    void PostRemovePendingEvents(EventType type);
    // Calls each receiver once: the source first when it handles the type itself, then the
    // registered listeners in order. The receivers are fixed when the dispatch starts; one
    // removed meanwhile is skipped.
    void DispatchEvent(const EventBase& event, double time);

    // Registers the listener for a type; nothing when it is there already, or when it is
    // the source itself and the source handles the type anyway.
    void AddListener(EventListener* listener, EventType type);
    void RemoveListener(EventListener* listener, EventType type);
    bool HasListener(const EventListener* listener, EventType type);
    // The listener leaves every type of this source.
    void ForgetListener(EventListener* listener);

    // Whether an event of the type waits in the queue (bounds below -0.9999 are open).
    bool HasPendingEvent(EventType type, double from = -1.0, double to = -1.0);
    void RemovePendingEvents(EventType type, double from = -1.0);
    void ClearPendingEvents();

    // True when the source receives its own events of the type without registering.
    virtual bool HandlesEventType(EventType type) const;

    // Game thread, once a frame: delivers every queued event whose time has come, source by
    // source in the order of their earliest event.
    static void DeliverDueEvents();
    // Applies what other threads posted.
    static void FlushDeferredEvents();
    // The game reset: drops every queued, posted and scheduled event.
    static void ResetEvents();

protected:
    EventSource() = default;
    // The count that queued events hold the source alive by; none for sources without one.
    virtual const ZynLib::RefCountableInterlockedMutable* GetCountedBase() const { return nullptr; }

private:
    using Queue = std::multimap<double, std::unique_ptr<EventBase>>;

    bool IsDying() const;
    // Inserts into the queue (after equal times) and keeps the schedule's pair current.
    void Enqueue(std::unique_ptr<EventBase> event, double time);
    // After events left the queue: the schedule pair of the earliest remaining event.
    void Reschedule(double previousEarliest);
    void RemoveQueued(int32_t type, double from, double to);

    std::map<int32_t, std::vector<EventListener*>> listeners_;
    std::unique_ptr<Queue> queue_;
};

}  // namespace U
