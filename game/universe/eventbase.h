// universe/eventbase.h
#pragma once
#include <cstdint>

#include "zynlib/core/refcountable.h"

namespace U {

class EventListener;
class EventSource;

// The numbers of the universe event types; saved games and scripts name them, so the numbers
// are fixed. Only the types the game sends so far have a row.
enum class EventType : int32_t {
    None = 0,
    ChangedState = 84,   // "changedstate": a component's state changed
    Kill = 235,          // "kill": a component is asked to run its kill
};
inline constexpr int32_t EventTypeCount = 561;

// The base of the universe events: a typed payload that a source hands to its receivers.
// An event waiting in a queue holds its source alive through the source's counted base.
class EventBase {
public:
    virtual ~EventBase() = default;
    EventBase(const EventBase&) = delete;
    EventBase& operator=(const EventBase&) = delete;

    virtual EventType GetType() const = 0;
    // Calls the receiver's handler of the event's type.
    virtual void Dispatch(EventListener& receiver, EventSource& source, double time) const = 0;

protected:
    EventBase() = default;

private:
    friend class EventSource;
    ZynLib::CountedPtr<const ZynLib::RefCountableInterlockedMutable> sourceReference_;
};

}  // namespace U
