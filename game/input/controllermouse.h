// input/controllermouse.h
#pragma once
#include <atomic>
#include <cstdint>

#include "input/mousebuttons.h"
#include "zynlib/math/curve.h"

namespace ZynIn {

// How fast the controller's pointer moves: the curves give pixels per second at the time
// since a movement started, one for the stick and one for digital directions; an input
// below the threshold (by length) keeps restarting its curve.
struct ControllerMouseSpeed {
    float threshold = 0.0f;
    ZynLib::LinearCurve analog = ZynLib::LinearCurve(0.0f);
    ZynLib::LinearCurve digital = ZynLib::LinearCurve(0.0f);
};

// The pointer as a controller drives it (mouse emulation): a stick through the cursor
// ranges, digital directions through the controller-mouse states, and three emulated
// buttons.
class ControllerMouse : public MouseButtons {
public:
    ControllerMouse() : MouseButtons(29, false) {}

    // Keeps the pointer's offset from the window centre at each button change, which is
    // where the user interface sees the click.
    bool SetButton(uint32_t button, bool down) override;
    int32_t GetLastChangeX() const { return lastChangeX_.load(std::memory_order_relaxed); }
    int32_t GetLastChangeY() const { return lastChangeY_.load(std::memory_order_relaxed); }
    // The pointer is the mouse's, which the warps move; a click is where the last button
    // changed.
    int32_t XFromCentre() const override;
    int32_t YFromCentre() const override;
    int32_t LastPressXFromCentre() const override { return GetLastChangeX(); }
    int32_t LastPressYFromCentre() const override { return GetLastChangeY(); }
    bool IsMoving() const override;

    // Stick input of the cursor ranges and digital input of the direction states, -1..1.
    // The digital input is written by the main thread's key filter.
    void SetAnalogX(float value) { analogX_.store(value, std::memory_order_relaxed); }
    void SetAnalogY(float value) { analogY_.store(value, std::memory_order_relaxed); }
    void SetDigitalX(float value) { digitalX_.store(value, std::memory_order_relaxed); }
    void SetDigitalY(float value) { digitalY_.store(value, std::memory_order_relaxed); }
    float GetAnalogX() const { return analogX_.load(std::memory_order_relaxed); }
    float GetAnalogY() const { return analogY_.load(std::memory_order_relaxed); }
    float GetDigitalX() const { return digitalX_.load(std::memory_order_relaxed); }
    float GetDigitalY() const { return digitalY_.load(std::memory_order_relaxed); }

    // One frame's movement from the pointer at (x, y) in a window of width x height
    // pixels, at time `now` after a step of `step` seconds. Answers whether the pointer
    // moves; (x, y) then holds the new pointer, clamped to the window, and (movedX,
    // movedY) the whole pixels moved. The movement is clamped to the window while still in
    // floating point, and a non-finite one (a broken speed curve, a huge step) moves
    // nothing, so no out-of-range value ever reaches the pixel conversion.
    bool Move(double now, double step, const ControllerMouseSpeed& speed, int32_t width, int32_t height, int32_t& x,
              int32_t& y, int32_t& movedX, int32_t& movedY);
    double GetMoveStart() const { return moveStart_; }

private:
    std::atomic<float> analogX_{0.0f}, analogY_{0.0f};
    std::atomic<float> digitalX_{0.0f}, digitalY_{0.0f};
    float remainderX_ = 0.0f, remainderY_ = 0.0f;
    double moveStart_ = -1.0;
    std::atomic<int32_t> lastChangeX_{0}, lastChangeY_{0};
};

}  // namespace ZynIn
