// input/controllermouse.cpp
#include "input/controllermouse.h"

#include <algorithm>
#include <cmath>

#include "input/inputbase.h"

namespace ZynIn {
namespace {

float ClampUnit(float value) { return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f; }

}  // namespace

bool ControllerMouse::SetButton(uint32_t button, bool down) {
    if (const Base* input = Base::GetInstance()) {
        const Mouse& mouse = input->GetMouse();
        lastChangeX_.store(mouse.x - mouse.centreX, std::memory_order_relaxed);
        lastChangeY_.store(mouse.y - mouse.centreY, std::memory_order_relaxed);
    }
    return MouseButtons::SetButton(button, down);
}

int32_t ControllerMouse::XFromCentre() const {
    const Base* input = Base::GetInstance();
    return input ? input->GetMouse().XFromCentre() : 0;
}

int32_t ControllerMouse::YFromCentre() const {
    const Base* input = Base::GetInstance();
    return input ? input->GetMouse().YFromCentre() : 0;
}

bool ControllerMouse::IsMoving() const {
    const Base* input = Base::GetInstance();
    return input && input->IsMouseEmulationOn();
}

bool ControllerMouse::Move(double now, double step, const ControllerMouseSpeed& speed, int32_t width, int32_t height,
                           int32_t& x, int32_t& y, int32_t& movedX, int32_t& movedY) {
    movedX = movedY = 0;
    const float digitalX = GetDigitalX();
    const float digitalY = GetDigitalY();
    const float inputX = ClampUnit(analogX_.load(std::memory_order_relaxed) + digitalX);
    const float inputY = ClampUnit(analogY_.load(std::memory_order_relaxed) + digitalY);
    if (std::fabs(inputX) < 0.0001f && std::fabs(inputY) < 0.0001f) {
        moveStart_ = -1.0;
        return false;
    }
    const float lengthSquared = inputX * inputX + inputY * inputY;
    if (moveStart_ < 0.0 || lengthSquared < speed.threshold * speed.threshold)
        moveStart_ = now;
    const ZynLib::LinearCurve& curve = digitalX == 0.0f && digitalY == 0.0f ? speed.analog : speed.digital;
    const double pixelsPerSecond = curve.Evaluate(float(now - moveStart_));
    double moveX = pixelsPerSecond * inputX * step + remainderX_;
    double moveY = pixelsPerSecond * inputY * step + remainderY_;
    if (!std::isfinite(moveX) || !std::isfinite(moveY) || width <= 0 || height <= 0) {
        remainderX_ = remainderY_ = 0.0f;
        return false;
    }
    // The window bounds what may move, so the clamped value always fits the pixel type.
    const double targetX = std::clamp(double(x) + moveX, 0.0, double(width - 1));
    const double targetY = std::clamp(double(y) + moveY, 0.0, double(height - 1));
    movedX = int32_t(std::trunc(targetX - double(x)));
    movedY = int32_t(std::trunc(targetY - double(y)));
    // A movement stopped at the edge carries nothing over.
    remainderX_ = targetX == double(x) + moveX ? float(moveX - movedX) : 0.0f;
    remainderY_ = targetY == double(y) + moveY ? float(moveY - movedY) : 0.0f;
    x += movedX;
    y += movedY;
    return movedX != 0 || movedY != 0;
}

}  // namespace ZynIn
