// input/mousebuttons.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "zynlib/core/mutex.h"

namespace ZynIn {

class InputMapping;
class InputCallbackInterface;

// The buttons of a pointer device, the physical mouse or the controller-driven pointer:
// changes wait in a queue until the once-a-frame pass turns them into presses of the
// mapping, with clicks and double-clicks kept per button for the user interface.
class MouseButtons {
public:
    static constexpr uint32_t ButtonCount = 14;
    // Modifier bits recorded with a button change.
    static constexpr uint32_t ModifierShift = 0x100;
    static constexpr uint32_t ModifierControl = 0x200;
    // A release this soon after its press is a click; a second press this soon after the
    // first is a double-click (the physical mouse only).
    static constexpr double ClickSeconds = 0.2;

    struct ButtonEvent {
        uint32_t button;
        bool down;
        double time;         // seconds since the device was made
        uint32_t modifiers;  // ModifierShift and ModifierControl, as held at the change
    };

    // What the user interface reads of one button; this frame's marks are cleared at the
    // end of every pass.
    struct ButtonRecord {
        double clickDeadline = -1.0;
        double doubleClickDeadline = -1.0;
        uint32_t clickCount = 0;
        bool down = false;
        bool doubleClickDown = false;
        bool doubleClick = false;
        bool pressedThisFrame = false;
        bool releasedThisFrame = false;
        bool pressDuringCapture = false;
        uint32_t modifiers = 0;
    };

    // `source`: 19 for the mouse, 29 for the controller's emulated buttons.
    MouseButtons(uint32_t source, bool realMouse);
    virtual ~MouseButtons() = default;
    MouseButtons(const MouseButtons&) = delete;
    MouseButtons& operator=(const MouseButtons&) = delete;

    // Records a change of button 0-13 with its time and the held modifier keys and answers
    // true. No change, or a button outside 0-13, answers false and records nothing.
    virtual bool SetButton(uint32_t button, bool down);
    // The same at a given time in seconds since the device was made (tests, replays).
    bool SetButtonAt(uint32_t button, bool down, double time, uint32_t modifiers);
    bool IsButtonDown(uint32_t button) const {
        return button < ButtonCount && (buttons_.load(std::memory_order_acquire) & (1ull << button)) != 0;
    }

    // Whether a button change waits for the pass.
    bool HasButtonChanges() const;
    // Takes the oldest queued change; false when none is queued.
    bool PopButtonChange(ButtonEvent& change);

    // The pass of the game thread: every queued change of buttons 1-13 becomes a press or
    // release of (source, code) in the mapping; the second press of a double-click presses
    // the next even code (left 1 -> 2, right 3 -> 4, ...), and its release releases it. In
    // capture mode a press is handed to the mapping for capture only. When any press was
    // handled, the device is marked moved and the client told through its callbacks.
    void ProcessButtonEvents(InputMapping& mapping, InputCallbackInterface* callbacks);
    ButtonRecord GetRecord(uint32_t button) const;

    uint32_t GetSource() const { return source_; }
    bool IsRealMouse() const { return realMouse_; }
    // Seconds since the device was made, on the monotonic clock.
    double Now() const;

    // Whether the second press of a button within the click time was a double-click.
    virtual bool IsDoubleClick(uint32_t button) const;
    // The device was used: the mouse stops counting as idle.
    virtual void MarkMoved() {}

    // The pointer as the user interface reads it through the current device: in window
    // pixels, from the window centre, and the last press from the centre. While the cursor
    // is hidden the pointer rests at the centre.
    virtual int32_t PointerX() const { return 0; }
    virtual int32_t PointerY() const { return 0; }
    virtual int32_t XFromCentre() const { return 0; }
    virtual int32_t YFromCentre() const { return 0; }
    virtual int32_t LastPressXFromCentre() const { return 0; }
    virtual int32_t LastPressYFromCentre() const { return 0; }
    // Whether the device is in use for pointing now.
    virtual bool IsMoving() const { return false; }

private:
    // The game thread drains the queue once a frame; more than a frame's worth of clicks is
    // not lost input but a stalled game thread, and the oldest change makes way.
    static constexpr uint32_t QueueSize = 64;

    const uint32_t source_;
    const bool realMouse_;
    const int64_t createdNs_;
    std::atomic<uint64_t> buttons_{0};

    mutable ZynLib::Mutex queueLock_;
    std::array<ButtonEvent, QueueSize> queue_{};
    uint32_t queueHead_ = 0;
    uint32_t queueCount_ = 0;

    mutable ZynLib::Mutex recordLock_;
    std::array<ButtonRecord, ButtonCount> records_{};
};

}  // namespace ZynIn
