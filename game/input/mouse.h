// input/mouse.h
#pragma once
#include <atomic>
#include <cstdint>

#include "input/mousebuttons.h"

namespace ZynIn {

// The physical mouse as the input system sees it: pointer, wheel, relative motion and the
// buttons. The main thread's event dispatch writes it; the game thread's update reads it.
class Mouse : public MouseButtons {
public:
    Mouse() : MouseButtons(19, true) {}

    // A press also makes the pointer position the last press position.
    bool SetButton(uint32_t button, bool down) override;
    void MarkMoved() override { moved = true; }
    int32_t PointerX() const override { return PointerShown() ? x : centreX; }
    int32_t PointerY() const override { return PointerShown() ? y : centreY; }
    int32_t XFromCentre() const override { return PointerShown() ? x - centreX : 0; }
    int32_t YFromCentre() const override { return PointerShown() ? y - centreY : 0; }
    int32_t LastPressXFromCentre() const override { return PointerShown() ? lastPressX - centreX : 0; }
    int32_t LastPressYFromCentre() const override { return PointerShown() ? lastPressY - centreY : 0; }
    bool IsMoving() const override;
    // A pointer is shown: (mouse mode or mouse emulation) and the cursor not hidden.
    bool PointerShown() const;

    // The main thread warped the pointer to (warpX, warpY): the pointer is there now, and
    // the motion event the warp causes is no motion of the player's (it would count as the
    // mouse being used and end mouse emulation). Main thread only.
    void WarpedTo(int32_t warpX, int32_t warpY);
    // Whether a motion event to (eventX, eventY) is the warp's own, which it then uses up.
    bool TakeWarpMotion(int32_t eventX, int32_t eventY);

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
    // The window centre (size / 2) and the half-extents of the grab, -1 when not grabbed;
    // written where the grab is applied.
    int32_t centreX = 0, centreY = 0;
    int32_t grabHalfX = -1, grabHalfY = -1;
    // Pointer minus centre when the cursor was hidden, moved on by pointer warps.
    int32_t virtualOffsetX = 0, virtualOffsetY = 0;
    // Events whose buttons are not to be read (after a pointer warp, for instance).
    std::atomic<uint32_t> skipButtonEvents{0};
    // Updates that skip the motion after the focus returns.
    std::atomic<uint32_t> skipFrames{0};
    bool relativeMotionOff = false;
    // The cursor is hidden (relative mode): motion then drives the mouse axes.
    std::atomic<bool> cursorHidden{false};

private:
    std::atomic<int32_t> wheelAccumulated_{0};
    bool warpPending_ = false;
    int32_t warpX_ = 0, warpY_ = 0;
};

}  // namespace ZynIn
