// universe/eventlistener.h
#pragma once
#include <cstdint>
#include <set>

#include "universe/eventbase.h"
#include "universe/universeid.h"

namespace U {

class ChangedStateEvent;
class KillEvent;

// A receiver of universe events: one handler per event type, each doing nothing unless a
// class overrides it. Carries the universe ID, so deferred requests name listeners safely.
// A listener remembers the sources it is registered with and leaves them when it goes.
class EventListener : public UniverseID {
public:
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    // Passes the event to the handler of its type.
    void OnEvent(EventSource& source, const EventBase& event, double time) { event.Dispatch(*this, source, time); }

    virtual void OnChangedStateEvent(EventSource& source, const ChangedStateEvent& event, double time);
    virtual void OnKillEvent(EventSource& source, const KillEvent& event, double time);

protected:
    EventListener() = default;
    virtual ~EventListener();

private:
    friend class EventSource;
    std::set<EventSource*> sources_;   // the sources this listener is registered with
};

}  // namespace U
