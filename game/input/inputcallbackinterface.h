// input/inputcallbackinterface.h
#pragma once
#include <cstdint>

namespace ZynIn {

// How the input system tells its owner (the game client) that an input mode changed. Each
// notification may come from any thread; it only raises a flag that the owner's per-frame
// update consumes, and answers the flag's previous value.
class InputCallbackInterface {
public:
    virtual uint32_t GamepadStateChanged() = 0;
    virtual uint32_t MouseSteeringChanged() = 0;
    virtual uint32_t SteeringModeChanged() = 0;
    virtual uint32_t PointerNotification() = 0;

protected:
    ~InputCallbackInterface() = default;
};

}  // namespace ZynIn
