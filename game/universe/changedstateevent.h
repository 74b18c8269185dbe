// universe/changedstateevent.h
#pragma once
#include "tables/componenttables.h"
#include "universe/eventbase.h"
#include "universe/eventlistener.h"

namespace U {

// "changedstate": a component went from one state (ComponentState) to another; the flag is
// the caller's, passed on to the receivers.
class ChangedStateEvent final : public EventBase {
public:
    ChangedStateEvent(ComponentState oldState, ComponentState newState, bool flag)
        : oldState_(oldState), newState_(newState), flag_(flag) {}

    EventType GetType() const override { return EventType::ChangedState; }
    void Dispatch(EventListener& receiver, EventSource& source, double time) const override {
        receiver.OnChangedStateEvent(source, *this, time);
    }

    ComponentState GetOldState() const { return oldState_; }
    ComponentState GetNewState() const { return newState_; }
    bool GetFlag() const { return flag_; }

private:
    ComponentState oldState_;
    ComponentState newState_;
    bool flag_;
};

}  // namespace U
