// universe/killevent.h
#pragma once
#include "universe/eventbase.h"
#include "universe/eventlistener.h"

namespace U {

// "kill": asks a component to run its kill with a kill method (KillMethod) and an optional
// killer, named by its universe ID so that a killer gone meanwhile reads as none.
class KillEvent final : public EventBase {
public:
    KillEvent(int32_t killMethod, uint64_t killerID) : killMethod_(killMethod), killerID_(killerID) {}

    EventType GetType() const override { return EventType::Kill; }
    void Dispatch(EventListener& receiver, EventSource& source, double time) const override {
        receiver.OnKillEvent(source, *this, time);
    }

    int32_t GetKillMethod() const { return killMethod_; }
    uint64_t GetKillerID() const { return killerID_; }

private:
    int32_t killMethod_;
    uint64_t killerID_;
};

}  // namespace U
