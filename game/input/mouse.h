// input/mouse.h
#pragma once
#include <atomic>
#include <cstdint>

#include "zynlib/core/mutex.h"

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

    // Whether a button change waits for the update (which then switches to mouse mode).
    bool HasButtonChanges() const;

    // The wheel accumulated since the last update, in 120ths of a notch, and reset. The
    // sum is kept in 32 bits and saturates at the 16-bit range only when handed over, so a
    // long frame of fast scrolling never wraps into the other direction.
    int32_t TakeWheel();
    // A wheel event of `amount` 120ths (main thread).
    void AddWheel(int32_t amount);

    // Written by the main thread's event dispatch, read by the game thread; plain values
    // whose tearing across two fields costs at most one frame of pointer accuracy.
    int32_t x = 0, y = 0;
    int32_t wheelDelta = 0;       // of the last event, in 120ths of a notch
    bool moved = false;
    bool idle = false;
    int32_t relativeX = 0, relativeY = 0;  // last relative motion
    std::atomic<int32_t> relativeAccumulatedX{0}, relativeAccumulatedY{0};
    // Set by the first relative motion: from then on the update reads relative motion.
    std::atomic<bool> relativeReported{false};
    int32_t lastPressX = 0, lastPressY = 0;
    // Events whose buttons are not to be read (after a pointer warp, for instance).
    std::atomic<uint32_t> skipButtonEvents{0};
    // Updates that skip the motion: after a warp (its own motion event) and after the
    // focus returns.
    std::atomic<uint32_t> skipMotion{0};
    std::atomic<uint32_t> skipFrames{0};
    bool relativeMotionOff = false;
    // The cursor is hidden (relative mode): motion then drives the mouse axes.
    std::atomic<bool> cursorHidden{false};

private:
    // The game thread drains the queue once a frame; more than a frame's worth of clicks is
    // not lost input but a stalled game thread, and the oldest change makes way.
    static constexpr uint32_t QueueSize = 64;

    std::atomic<uint32_t> buttons_{0};
    ZynLib::Mutex queueLock_;
    ButtonChange queue_[QueueSize] = {};
    uint32_t queueHead_ = 0;
    uint32_t queueCount_ = 0;
    std::atomic<int32_t> wheelAccumulated_{0};
};

}  // namespace ZynIn
