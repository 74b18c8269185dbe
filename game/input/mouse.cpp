// input/mouse.cpp
#include "input/mouse.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "input/inputbase.h"

namespace ZynIn {

bool Mouse::SetButton(uint32_t button, bool down) {
    if (down && button < ButtonCount && !IsButtonDown(button)) {
        lastPressX = x;
        lastPressY = y;
    }
    return MouseButtons::SetButton(button, down);
}

bool Mouse::PointerShown() const {
    const Base* input = Base::GetInstance();
    return input && (input->IsMouseMode() || input->IsMouseEmulationOn()) && !cursorHidden.load(std::memory_order_acquire);
}

bool Mouse::IsMoving() const {
    const Base* input = Base::GetInstance();
    return input && input->IsMouseMode() && !idle;
}

void Mouse::WarpedTo(int32_t warpX, int32_t warpY) {
    // The update must not read the jump of the position as motion: from here on it reads
    // the relative motion, of which the warp brings none.
    relativeReported = true;
    warpPending_ = true;
    warpX_ = x = warpX;
    warpY_ = y = warpY;
}

bool Mouse::TakeWarpMotion(int32_t eventX, int32_t eventY) {
    if (!warpPending_ || eventX != warpX_ || eventY != warpY_)
        return false;
    warpPending_ = false;
    return true;
}

void Mouse::AddWheel(int32_t amount) {
    wheelDelta = amount;
    // Saturating add: a stalled game thread must not let the sum wrap.
    int32_t current = wheelAccumulated_.load(std::memory_order_relaxed);
    int64_t sum = 0;
    do {
        sum = std::clamp<int64_t>(int64_t(current) + amount, INT32_MIN, INT32_MAX);
    } while (!wheelAccumulated_.compare_exchange_weak(current, int32_t(sum), std::memory_order_acq_rel));
}

int32_t Mouse::TakeWheel() {
    const int32_t taken = wheelAccumulated_.exchange(0, std::memory_order_acq_rel);
    return std::clamp<int32_t>(taken, INT16_MIN, INT16_MAX);
}

}  // namespace ZynIn
