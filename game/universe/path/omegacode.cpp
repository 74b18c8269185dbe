// universe/path/omegacode.cpp
#include "universe/path/omegacode.h"

#include <cmath>

#include "zynlib/core/debuglog.h"

namespace JPM {

#define JPM_OMEGA_CODE template <class T, class R, class Map, int Order, int Variant, bool Switched>
#define JPM_CODE OmegaCode<T, R, Map, Order, Variant, Switched>

JPM_OMEGA_CODE
bool JPM_CODE::ValidAxis(int axis, const char* operation) const {
    if (axis >= 0 && axis < Axes)
        return true;
    Debug::Error("%s::%s(): Invalid axis %d of a planner with %d axes", ClassName(), operation, axis, Axes);
    return false;
}

JPM_OMEGA_CODE
bool JPM_CODE::ValidPositive(R value, const char* operation, const char* what) const {
    if (value > R(0) && std::isfinite(value))
        return true;
    Debug::Error("%s::%s(): Invalid %s %g, must be positive; ignored", ClassName(), operation, what,
                 static_cast<double>(value));
    return false;
}

JPM_OMEGA_CODE
void JPM_CODE::RestartTracker(AxisState<R>& axis, bool keepMark) {
    DistanceTracker<R>& d = axis.distance;
    if (d.distanceMode)
        d.Restart(keepMark);
}

JPM_OMEGA_CODE
void JPM_CODE::SetAxisBrakeToStop(int axis, bool on) {
    if (ValidAxis(axis, "SetAxisBrakeToStop"))
        this->axes[axis].brakeToStop = on;
}

JPM_OMEGA_CODE
bool JPM_CODE::GetAxisBrakeToStop(int axis) const {
    return ReadAxis(axis, "GetAxisBrakeToStop", [&](int i) { return this->axes[i].brakeToStop; });
}

JPM_OMEGA_CODE
void JPM_CODE::SetAxisTargetIsZero(int axis, bool on) {
    if (ValidAxis(axis, "SetAxisTargetIsZero"))
        this->axes[axis].targetIsZero = on;
}

JPM_OMEGA_CODE
bool JPM_CODE::GetAxisTargetIsZero(int axis) const {
    return ReadAxis(axis, "GetAxisTargetIsZero", [&](int i) { return this->axes[i].targetIsZero; });
}

JPM_OMEGA_CODE
void JPM_CODE::SetAxisActive(int axis, bool on) {
    if (ValidAxis(axis, "SetAxisActive"))
        this->axes[axis].active = on;
}

JPM_OMEGA_CODE
bool JPM_CODE::IsAxisActive(int axis) const {
    return ReadAxis(axis, "IsAxisActive", [&](int i) { return this->axes[i].active; });
}

JPM_OMEGA_CODE
void JPM_CODE::SetAxisConfigMask(uint32_t mask, int axis) {
    if (ValidAxis(axis, "SetAxisConfigMask"))
        this->axes[axis].configFlags |= mask;
}

JPM_OMEGA_CODE
void JPM_CODE::SetConfigMask(uint32_t mask) {
    for (int i = 0; i < Axes; ++i)
        this->SetAxisConfigMask(mask, i);
}

JPM_OMEGA_CODE
void JPM_CODE::ClearAxisConfigMask(uint32_t mask, int axis) {
    if (ValidAxis(axis, "ClearAxisConfigMask"))
        this->axes[axis].configFlags &= ~mask;
}

JPM_OMEGA_CODE
void JPM_CODE::ClearConfigMask(uint32_t mask) {
    for (int i = 0; i < Axes; ++i)
        this->ClearAxisConfigMask(mask, i);
}

JPM_OMEGA_CODE
bool JPM_CODE::TestStatusMask(uint32_t mask) const {
    for (int i = 0; i < Axes; ++i)
        if (!this->TestAxisStatusMask(mask, i))
            return false;
    return true;
}

JPM_OMEGA_CODE
bool JPM_CODE::TestAxisStatusMask(uint32_t mask, int axis) const {
    return ReadAxis(axis, "TestAxisStatusMask", [&](int i) { return (this->axes[i].statusFlags & mask) != 0; });
}

JPM_OMEGA_CODE
void JPM_CODE::StopAccelerating() {
    const Value zero{};
    this->SetAcceleration(zero);
    this->SetJerk(zero);
    for (AxisState<R>& a : this->axes) {
        a.rateOverride = false;
        a.brakeToStop = false;
    }
}

JPM_OMEGA_CODE
void JPM_CODE::ZeroMotion() {
    for (AxisState<R>& a : this->axes) {
        a.velocity = 0;
        a.acceleration = 0;
        a.jerk = 0;
    }
}

JPM_OMEGA_CODE
void JPM_CODE::ClearLimits() {
    for (AxisState<R>& a : this->axes) {
        a.maxVelocity = 0;
        a.minVelocity = 0;
        a.maxAcceleration = 0;
        a.minAcceleration = 0;
        a.commandedVelocity = 0;
        a.commandedVelocityNegative = 0;
        a.targetVelocity = 0;
        a.targetAcceleration = 0;
        RestartTracker(a, false);
        a.targetPosition = 0;
        a.kind = 2;
    }
}

JPM_OMEGA_CODE
typename JPM_CODE::Value JPM_CODE::GetTargetVelocity() const {
    Value v{};
    for (int i = 0; i < Axes; ++i)
        Component(v, i) = this->axes[i].targetVelocity;
    return v;
}

JPM_OMEGA_CODE
void JPM_CODE::SetTargetVelocity(const Value& velocity) {
    for (int i = 0; i < Axes; ++i)
        this->axes[i].targetVelocity = Component(velocity, i);
}

JPM_OMEGA_CODE
void JPM_CODE::SetTargetAcceleration(const Value& acceleration) {
    for (int i = 0; i < Axes; ++i)
        this->axes[i].targetAcceleration = Component(acceleration, i);
}

JPM_OMEGA_CODE
void JPM_CODE::SetCommandedVelocityAndTarget(const Value& speed, const Value& target) {
    for (int i = 0; i < Axes; ++i) {
        AxisState<R>& a = this->axes[i];
        a.commandedVelocity = Component(speed, i);
        a.commandedVelocityNegative = -Component(speed, i);
        a.targetPosition = Component(target, i);
    }
    this->storeTarget = false;
}

JPM_OMEGA_CODE
void JPM_CODE::SetCommandedVelocity(const Value& speed) {
    for (int i = 0; i < Axes; ++i) {
        this->axes[i].commandedVelocity = Component(speed, i);
        this->axes[i].commandedVelocityNegative = -Component(speed, i);
    }
    this->storeTarget = true;
}

JPM_OMEGA_CODE
void JPM_CODE::AssignAccelerationLimits(const Value& max, const Value& min) {
    for (int i = 0; i < Axes; ++i) {
        this->axes[i].maxAcceleration = Component(max, i);
        this->axes[i].minAcceleration = Component(min, i);
    }
}

JPM_OMEGA_CODE
void JPM_CODE::AssignVelocityLimits(const Value& max, const Value& min) {
    for (int i = 0; i < Axes; ++i) {
        this->axes[i].maxVelocity = Component(max, i);
        this->axes[i].minVelocity = Component(min, i);
    }
}

namespace {

// The motion value of `index`, or null; const-ness follows the axis.
template <class Axis>
auto MotionField(Axis& a, int index) -> decltype(&a.velocity) {
    switch (index) {
    case 0: return &a.velocity;
    case 1: return &a.acceleration;
    case 2: return &a.jerk;
    case 3: return &a.positionIntegral;
    case 4: return &a.lastPosition;
    default: return nullptr;
    }
}

}  // namespace

JPM_OMEGA_CODE
typename JPM_CODE::Value JPM_CODE::GetMotionValue(int index) const {
    Value v{};
    for (int i = 0; i < Axes; ++i)
        if (const R* field = MotionField(this->axes[i], index))
            Component(v, i) = *field;
    return v;
}

JPM_OMEGA_CODE
void JPM_CODE::SetMotionValue(const Value& values, int index) {
    for (int i = 0; i < Axes; ++i)
        if (R* field = MotionField(this->axes[i], index))
            *field = Component(values, i);
}

JPM_OMEGA_CODE
void JPM_CODE::SetAxisMotionValue(int index, int axis, R value) {
    if (!ValidAxis(axis, "SetAxisMotionValue"))
        return;
    if (R* field = MotionField(this->axes[axis], index))
        *field = value;
}

JPM_OMEGA_CODE
R JPM_CODE::GetAxisStopDistance(int axis) const {
    // Any index other than 1 or 2 reads axis 0, as the three-axis value does.
    return this->stopDistance[(axis == 1 || axis == 2) && axis < Axes ? axis : 0];
}

JPM_OMEGA_CODE
void JPM_CODE::ClearStatus() {
    for (AxisState<R>& a : this->axes)
        a.statusFlags = 0;
}

JPM_OMEGA_CODE
void JPM_CODE::SetGoalTolerances(R goalTolerance, R distanceTolerance) {
    for (int i = 0; i < Axes; ++i)
        this->SetAxisGoalTolerances(i, goalTolerance, distanceTolerance);
}

JPM_OMEGA_CODE
void JPM_CODE::SetAxisGoalTolerances(int axis, R goalTolerance, R distanceTolerance) {
    if (!ValidAxis(axis, "SetAxisGoalTolerances"))
        return;
    this->goalTolerance[axis] = goalTolerance;
    this->distanceTolerance[axis] = distanceTolerance;
}

JPM_OMEGA_CODE
void JPM_CODE::SetPositionTolerance(R tolerance) {
    for (int i = 0; i < Axes; ++i)
        this->SetAxisPositionTolerance(i, tolerance);
}

JPM_OMEGA_CODE
void JPM_CODE::SetAxisPositionTolerance(int axis, R tolerance) {
    if (ValidAxis(axis, "SetAxisPositionTolerance"))
        this->positionTolerance[axis] = tolerance;
}

JPM_OMEGA_CODE
R JPM_CODE::GetAxisGoalTolerance(int axis) const {
    return ReadAxis(axis, "GetAxisGoalTolerance", [&](int i) { return this->goalTolerance[i]; });
}

JPM_OMEGA_CODE
R JPM_CODE::GetAxisDistanceTolerance(int axis) const {
    return ReadAxis(axis, "GetAxisDistanceTolerance", [&](int i) { return this->distanceTolerance[i]; });
}

JPM_OMEGA_CODE
R JPM_CODE::GetAxisPositionTolerance(int axis) const {
    return ReadAxis(axis, "GetAxisPositionTolerance", [&](int i) { return this->positionTolerance[i]; });
}

JPM_OMEGA_CODE
void JPM_CODE::SetMinResponseTime(R time) {
    if (ValidPositive(time, "SetMinResponseTime", "minimum response time"))
        this->minResponseTime = time;
}

JPM_OMEGA_CODE
void JPM_CODE::SetStepTime(R stepTime) {
    if (!ValidPositive(stepTime, "SetStepTime", "step time"))
        return;
    // Small changes keep the step, and with it every cached rate.
    if (static_cast<double>(std::abs(stepTime - this->stepTime)) > 1e-5)
        this->stepTime = stepTime;
}

JPM_OMEGA_CODE
void JPM_CODE::SetFeedForwardOrder(int order) {
    if (order < 0 || order > 2) {
        Debug::Error("%s::SetFeedForwardOrder(): Invalid order %d, must be 0, 1 or 2; ignored", ClassName(), order);
        return;
    }
    this->feedForwardOrder = order;
}

#undef JPM_CODE
#undef JPM_OMEGA_CODE

// The nine planner kinds.
template class OmegaCode<JPScalar, double, MapCTC, 3, 20, false>;
template class OmegaCode<JPScalar, double, MapCTT, 3, 20, false>;
template class OmegaCode<JPScalar, float, MapCTT, 3, 20, false>;
template class OmegaCode<JPVec3, double, MapCTC, 3, 20, false>;
template class OmegaCode<JPVec3, double, MapCTT, 3, 20, false>;
template class OmegaCode<JPScalar, double, MapCTC, 3, 20, true>;
template class OmegaCode<JPScalar, double, MapCTT, 3, 20, true>;
template class OmegaCode<JPScalar, float, MapCTC, 3, 20, true>;
template class OmegaCode<JPVec3, double, MapCTC, 3, 20, true>;

}  // namespace JPM
