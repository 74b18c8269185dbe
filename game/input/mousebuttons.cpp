// input/mousebuttons.cpp
#include "input/mousebuttons.h"

#include "input/inputbase.h"
#include "input/inputcallbackinterface.h"
#include "input/inputmapping.h"
#include "zynlib/core/clock.h"

namespace ZynIn {
namespace {

// Odd codes are single clicks; the code above each is its double-click.
uint32_t DoubleClickCode(uint32_t button) { return (button & 1) != 0 ? button + 1 : button; }

}  // namespace

MouseButtons::MouseButtons(uint32_t source, bool realMouse)
    : source_(source), realMouse_(realMouse), createdNs_(ZynLib::GetMonotonicTimeNs()) {}

double MouseButtons::Now() const { return ZynLib::SecondsSince(createdNs_); }

bool MouseButtons::SetButton(uint32_t button, bool down) {
    const Base* input = Base::GetInstance();
    return SetButtonAt(button, down, Now(), input ? input->GetModifierBits() : 0);
}

bool MouseButtons::SetButtonAt(uint32_t button, bool down, double time, uint32_t modifiers) {
    if (button >= ButtonCount)
        return false;
    const uint64_t bit = 1ull << button;
    const uint64_t before = down ? buttons_.fetch_or(bit, std::memory_order_acq_rel)
                                 : buttons_.fetch_and(~bit, std::memory_order_acq_rel);
    if (((before & bit) != 0) == down)
        return false;
    ZynLib::MutexLock lock(queueLock_);
    if (queueCount_ == QueueSize) {
        queueHead_ = (queueHead_ + 1) % QueueSize;
        --queueCount_;
    }
    queue_[(queueHead_ + queueCount_) % QueueSize] = {button, down, time, modifiers & 0x300};
    ++queueCount_;
    return true;
}

bool MouseButtons::HasButtonChanges() const {
    ZynLib::MutexLock lock(queueLock_);
    return queueCount_ != 0;
}

bool MouseButtons::PopButtonChange(ButtonEvent& change) {
    ZynLib::MutexLock lock(queueLock_);
    if (queueCount_ == 0)
        return false;
    change = queue_[queueHead_];
    queueHead_ = (queueHead_ + 1) % QueueSize;
    --queueCount_;
    return true;
}

MouseButtons::ButtonRecord MouseButtons::GetRecord(uint32_t button) const {
    ZynLib::MutexLock lock(recordLock_);
    return button < ButtonCount ? records_[button] : ButtonRecord{};
}

bool MouseButtons::IsDoubleClick(uint32_t button) const { return GetRecord(button).doubleClick; }

void MouseButtons::ProcessButtonEvents(InputMapping& mapping, InputCallbackInterface* callbacks) {
    bool pressed = false;
    bool any = false;
    ButtonEvent event{};
    while (PopButtonChange(event)) {
        any = true;
        if (event.button < 1 || event.button >= ButtonCount)
            continue;
        InputKey key{source_, event.button, 0};
        if (event.down) {
            {
                ZynLib::MutexLock lock(recordLock_);
                ButtonRecord& record = records_[event.button];
                if (mapping.IsCapturing()) {
                    record.pressDuringCapture = true;
                } else {
                    if (record.doubleClickDeadline >= 0.0 && event.time < record.doubleClickDeadline) {
                        record.down = false;
                        record.doubleClickDown = true;
                        record.doubleClick = true;
                        record.doubleClickDeadline = -1.0;
                    } else {
                        record.doubleClick = false;
                        record.doubleClickDown = false;
                        record.down = true;
                        record.clickDeadline = event.time + ClickSeconds;
                        if (realMouse_)
                            record.doubleClickDeadline = record.clickDeadline;
                    }
                    record.pressedThisFrame = true;
                    record.modifiers = event.modifiers;
                }
                if (record.doubleClick)
                    key.code = DoubleClickCode(event.button);
            }
            static_cast<void>(mapping.Press(key, event.modifiers));
            pressed = true;
            continue;
        }
        {
            ZynLib::MutexLock lock(recordLock_);
            ButtonRecord& record = records_[event.button];
            if (record.doubleClickDown)
                key.code = DoubleClickCode(event.button);
            if (record.pressDuringCapture) {
                record.pressDuringCapture = false;
            } else {
                if (record.down && event.time < record.clickDeadline)
                    ++record.clickCount;
                record.clickDeadline = -1.0;
                record.down = false;
                record.doubleClickDown = false;
                record.releasedThisFrame = true;
                record.modifiers = event.modifiers;
            }
        }
        mapping.Release(key);
    }
    if (pressed) {
        MarkMoved();
        if (callbacks)
            static_cast<void>(callbacks->PointerNotification());
    }
    // This frame's marks are only ever set by a pass with events.
    if (!any)
        return;
    ZynLib::MutexLock lock(recordLock_);
    for (uint32_t button = 1; button < ButtonCount; ++button) {
        ButtonRecord& record = records_[button];
        record.clickCount = 0;
        record.doubleClick = false;
        record.pressedThisFrame = false;
        record.releasedThisFrame = false;
        record.modifiers = 0;
    }
}

}  // namespace ZynIn
