// universe/eventlistener.cpp
#include "universe/eventlistener.h"

#include "universe/eventsource.h"

namespace U {

EventListener::~EventListener() {
    // Taken out first: leaving a source changes the set.
    const std::set<EventSource*> sources = std::move(sources_);
    for (EventSource* source : sources)
        source->ForgetListener(this);
}

void EventListener::OnChangedStateEvent(EventSource&, const ChangedStateEvent&, double) {}

void EventListener::OnKillEvent(EventSource&, const KillEvent&, double) {}

}  // namespace U
