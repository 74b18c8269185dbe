// input/mouse.h
#pragma once
#include <atomic>
#include <cstdint>

#include "zynlib/mutex.h"

namespace ZynIn {

// The mouse as the input system sees it: pointer, wheel, relative motion and the buttons,
// whose changes wait in a queue for the input system's per-frame pass.
class Mouse {
public:
    static constexpr uint32_t ButtonCount = 14;
    // Modifier bits recorded with a button change.
    static constexpr uint32_t ModifierShift = 0x100;
    static constexpr uint32_t ModifierControl = 0x200;

    struct ButtonChange {
        uint32_t button;
        bool down;
        double time;         // the main thread's game time of the change
        uint32_t modifiers;  // ModifierShift and ModifierControl
    };

    virtual ~Mouse() = default;

    // Records a change of button 0-13 with its time and the held modifier keys and answers
    // true; a press also makes the pointer position the last press position. No change,
    // or a button outside 0-13, answers false and records nothing.
    virtual bool SetButton(uint32_t button, bool down);
    bool IsButtonDown(uint32_t button) const {
        return button < ButtonCount && (buttons_.load(std::memory_order_acquire) & (1u << button)) != 0;
    }
    // Takes the oldest queued change; false when none is queued.
    bool PopButtonChange(ButtonChange& change);

    // Written by the main thread's event dispatch, read by the game thread; plain values
    // whose tearing across two fields costs at most one frame of pointer accuracy.
    int32_t x = 0, y = 0;
    int16_t wheelDelta = 0;       // of the last event, in 120ths of a notch
    int16_t wheelAccumulated = 0;
    bool moved = false;
    int32_t relativeX = 0, relativeY = 0;  // last relative motion
    int32_t relativeAccumulatedX = 0, relativeAccumulatedY = 0;
    int32_t lastPressX = 0, lastPressY = 0;
    // Events whose buttons are not to be read (after a pointer warp, for instance).
    uint32_t skipButtonEvents = 0;
    bool relativeMotionOff = false;

private:
    // The game thread drains the queue once a frame; more than a frame's worth of clicks is
    // not lost input but a stalled game thread, and the oldest change makes way.
    static constexpr uint32_t QueueSize = 64;

    std::atomic<uint32_t> buttons_{0};
    ZynLib::Mutex queueLock_;
    ButtonChange queue_[QueueSize] = {};
    uint32_t queueHead_ = 0;
    uint32_t queueCount_ = 0;
};

}  // namespace ZynIn
