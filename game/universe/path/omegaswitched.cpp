// universe/path/omegaswitched.cpp
#include "universe/path/omegaswitched.h"

#include <algorithm>
#include <cmath>

#include "universe/path/controllaws.h"
#include "universe/path/lawselection.h"
#include "universe/path/stopmodel.h"
#include "zynlib/core/debuglog.h"

namespace JPM {

#define JPM_OMEGA template <class T, class R, class Map, int Order, int Variant>
#define JPM_SWITCHED OmegaSwitched<T, R, Map, Order, Variant>

JPM_OMEGA
JPM_SWITCHED::OmegaSwitched() {
    // The first planner of a precision computes the start-up constants, not its first step.
    SettleConstantsOf<R>();
}

JPM_OMEGA
bool JPM_SWITCHED::AllFinite(const Value& v, const char* operation) const {
    for (int i = 0; i < Axes; ++i) {
        if (!std::isfinite(Component(v, i))) {
            Debug::Error("OmegaSwitched::%s(): Invalid value %g on axis %d; ignored", operation,
                         static_cast<double>(Component(v, i)), i);
            return false;
        }
    }
    return true;
}

JPM_OMEGA
void JPM_SWITCHED::RestartAxisDistance(int axis) {
    if (this->ValidAxis(axis, "RestartAxisDistance"))
        this->RestartTracker(this->axes[axis], true);
}

JPM_OMEGA
void JPM_SWITCHED::RestartDistance() {
    for (int i = 0; i < Axes; ++i)
        this->RestartAxisDistance(i);
}

JPM_OMEGA
int JPM_SWITCHED::GetLawIndex(int axis) const {
    return this->ReadAxis(axis, "GetLawIndex", [&](int i) { return this->lawIndex[i]; });
}

JPM_OMEGA
bool JPM_SWITCHED::HasAxisCommandedVelocity(int axis) const {
    return this->ValidAxis(axis, "HasAxisCommandedVelocity") &&
           std::abs(static_cast<double>(this->axes[axis].commandedVelocity)) > 1e-4;
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisRate(int axis) const {
    return this->ReadAxis(axis, "GetAxisRate", [&](int i) { return this->ProfilesOf(i)[0].rate; });
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisBrakeRate(int axis) const {
    return this->ReadAxis(axis, "GetAxisBrakeRate", [&](int i) { return this->ProfilesOf(i)[2].rate; });
}

JPM_OMEGA
typename JPM_SWITCHED::Value JPM_SWITCHED::GetBrakeRates() const {
    Value v{};
    for (int i = 0; i < Axes; ++i)
        Component(v, i) = this->ProfilesOf(i)[2].rate;
    return v;
}

JPM_OMEGA
R JPM_SWITCHED::GetMaxBrakeRate() const {
    R result = 0;
    for (int i = 0; i < Axes; ++i)
        result = std::max(result, this->ProfilesOf(i)[2].rate);
    return result;
}

JPM_OMEGA
R JPM_SWITCHED::GetMinBrakeRate() const {
    R result = 100;
    for (int i = 0; i < Axes; ++i)
        result = std::min(result, this->ProfilesOf(i)[2].rate);
    return result;
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisResponseTime(int axis, int profile) const {
    if (!this->ValidAxis(axis, "GetAxisResponseTime"))
        return 0;
    if (profile < 0 || profile > 3) {
        Debug::Error("OmegaSwitched::GetAxisResponseTime(): Invalid profile %d, must be 0 to 3", profile);
        return 0;
    }
    return this->ProfilesOf(axis)[profile].responseTime;
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisLastPosition(int axis) const {
    return this->ReadAxis(axis, "GetAxisLastPosition", [&](int i) { return this->axes[i].lastPosition; });
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisTravelled(int axis) const {
    return this->ReadAxis(axis, "GetAxisTravelled", [&](int i) { return this->axes[i].distance.travelled; });
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisRemainingDistance(int axis) const {
    if (!this->ValidAxis(axis, "GetAxisRemainingDistance"))
        return 0;
    const DistanceTracker<R>& d = this->axes[axis].distance;
    return d.distanceTarget - d.travelled;
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisStepPositionDt(int axis) const {
    return this->ReadAxis(axis, "GetAxisStepPositionDt", [&](int i) { return this->axes[i].distance.stepPositionDt; });
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisStepVelocityDt(int axis) const {
    return this->ReadAxis(axis, "GetAxisStepVelocityDt", [&](int i) { return this->axes[i].distance.stepVelocityDt; });
}

JPM_OMEGA
bool JPM_SWITCHED::IsAnyDistanceMoveActive() const {
    for (int i = 0; i < Axes; ++i)
        if (this->IsAxisDistanceMoveActive(i))
            return true;
    return false;
}

JPM_OMEGA
bool JPM_SWITCHED::AreAllDistanceMovesActive() const {
    for (int i = 0; i < Axes; ++i)
        if (!this->IsAxisDistanceMoveActive(i))
            return false;
    return true;
}

JPM_OMEGA
bool JPM_SWITCHED::IsAxisDistanceMoveActive(int axis) const {
    return this->ReadAxis(axis, "IsAxisDistanceMoveActive", [&](int i) { return this->axes[i].distance.distanceMode; });
}

JPM_OMEGA
void JPM_SWITCHED::StartDistanceMove(const Value& distance) {
    for (int i = 0; i < Axes; ++i)
        this->StartAxisDistanceMove(i, Component(distance, i), R(0));
}

JPM_OMEGA
void JPM_SWITCHED::StartDistanceMoveWithEnd(const Value& distance, const Value& endValue) {
    for (int i = 0; i < Axes; ++i)
        this->StartAxisDistanceMove(i, Component(distance, i), Component(endValue, i));
}

JPM_OMEGA
void JPM_SWITCHED::StartAxisDistanceMove(int axis, R distance, R endValue) {
    if (this->ValidAxis(axis, "StartAxisDistanceMove"))
        StartMove(axis, distance, endValue);
}

JPM_OMEGA
void JPM_SWITCHED::StartFirstAxisDistanceMove(R distance, R endValue) {
    StartMove(0, distance, endValue);
}

JPM_OMEGA
void JPM_SWITCHED::StartMove(int axis, R distance, R endValue) {
    if (!std::isfinite(distance) || !std::isfinite(endValue)) {
        Debug::Error("OmegaSwitched::StartAxisDistanceMove(): Invalid distance %g or end value %g; ignored",
                     static_cast<double>(distance), static_cast<double>(endValue));
        return;
    }
    const R eps = Eps<R>;
    AxisState<R>& a = this->axes[axis];
    DistanceTracker<R>& d = a.distance;
    const bool moving = d.distanceMode;
    if (moving && !(std::abs(d.distanceTarget - distance) > R(1e-5)) && !(std::abs(d.moveEndValue - endValue) > R(1e-5)))
        return;
    d.resetMark = d.goalActive;
    d.goalActive = false;
    d.distanceTarget = distance;
    d.plannedDistance = distance;
    d.moveEndValue = endValue;
    d.travelled = 0;
    if (moving) {
        if (std::abs(distance) < eps) {
            d.distanceState = 0;
            d.goalActive = false;
            d.approachStarted = false;
            d.distanceMode = false;
            d.adaptiveApproach = false;
            d.acceptGoals = false;
        } else {
            d.distanceState = 1;
        }
    } else {
        d.distanceState = 1;
        if (std::abs(distance) > eps) {
            d.resetMark = false;
            d.goalActive = false;
            d.approachStarted = false;
            d.distanceMode = true;
            d.adaptiveApproach = false;
            d.acceptGoals = false;
            d.stepPosition = 0;
            d.goalSteps = 0;
            d.plannedSteps = 0;
            d.stepCount = 0;
            d.fastStepCount = 0;
        }
    }
    this->MarkAxisDirty(axis);
    a.statusFlags &= ~uint32_t(StatusGoalBits);
}

JPM_OMEGA
typename JPM_SWITCHED::Value JPM_SWITCHED::GetDistanceTargets() const {
    Value v{};
    for (int i = 0; i < Axes; ++i)
        Component(v, i) = this->axes[i].distance.distanceTarget;
    return v;
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisDistanceTarget(int axis) const {
    return this->ReadAxis(axis, "GetAxisDistanceTarget", [&](int i) { return this->axes[i].distance.distanceTarget; });
}

JPM_OMEGA
typename JPM_SWITCHED::Value JPM_SWITCHED::GetTravelledPerAxis() const {
    Value v{};
    for (int i = 0; i < Axes; ++i)
        Component(v, i) = this->axes[i].distance.travelled;
    return v;
}

JPM_OMEGA
typename JPM_SWITCHED::Value JPM_SWITCHED::GetMoveEndValues() const {
    Value v{};
    for (int i = 0; i < Axes; ++i)
        Component(v, i) = this->axes[i].distance.moveEndValue;
    return v;
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisMoveEndValue(int axis) const {
    return this->ReadAxis(axis, "GetAxisMoveEndValue", [&](int i) { return this->axes[i].distance.moveEndValue; });
}

JPM_OMEGA
bool JPM_SWITCHED::IsAxisDistanceSettled(int axis) const {
    if (!this->ValidAxis(axis, "IsAxisDistanceSettled"))
        return false;
    const AxisState<R>& a = this->axes[axis];
    const DistanceTracker<R>& d = a.distance;
    const R last = a.lastPosition;
    const R tolD = this->distanceTolerance[axis];
    const R tolP = this->positionTolerance[axis];
    const R covered = d.travelled + (d.lookAhead ? this->stepTime * last : R(0));
    if (std::abs(d.moveEndValue) > Eps<R>) {
        // Ending in motion: overshooting the distance counts as settled.
        const R s = Sign1(d.distanceTarget);
        return s * (d.distanceTarget - covered) < tolD && std::abs(last - d.moveEndValue) < R(10) * tolP;
    }
    return std::abs(d.distanceTarget - covered) < tolD && std::abs(last - d.moveEndValue) < tolP;
}

JPM_OMEGA
bool JPM_SWITCHED::IsAxisGoalActive(int axis) const {
    return this->ReadAxis(axis, "IsAxisGoalActive", [&](int i) { return this->axes[i].distance.goalActive; });
}

JPM_OMEGA
void JPM_SWITCHED::CancelDistanceMoves() {
    for (int i = 0; i < Axes; ++i)
        this->CancelAxisDistanceMove(i);
}

JPM_OMEGA
void JPM_SWITCHED::CancelAxisDistanceMove(int axis) {
    if (!this->ValidAxis(axis, "CancelAxisDistanceMove"))
        return;
    DistanceTracker<R>& d = this->axes[axis].distance;
    d.distanceTarget = 0;
    d.plannedDistance = 0;
    d.moveEndValue = 0;
    if (d.distanceMode) {
        d.distanceState = 0;
        d.goalActive = false;
        d.approachStarted = false;
        d.distanceMode = false;
        d.adaptiveApproach = false;
        d.acceptGoals = false;
    }
}

JPM_OMEGA
void JPM_SWITCHED::SetAxisUseSolvedVelocity(int axis, bool on) {
    if (this->ValidAxis(axis, "SetAxisUseSolvedVelocity"))
        this->axes[axis].distance.useSolvedVelocity = on;
}

JPM_OMEGA
void JPM_SWITCHED::SetAxisLookAhead(int axis, bool on) {
    if (this->ValidAxis(axis, "SetAxisLookAhead"))
        this->axes[axis].distance.lookAhead = on;
}

JPM_OMEGA
void JPM_SWITCHED::SetAxisMoveOption3(int axis, bool on) {
    if (this->ValidAxis(axis, "SetAxisMoveOption3"))
        this->axes[axis].distance.moveOption3 = on;
}

JPM_OMEGA
void JPM_SWITCHED::SetAxisRestartAfterTenSteps(int axis, bool on) {
    if (this->ValidAxis(axis, "SetAxisRestartAfterTenSteps"))
        this->axes[axis].distance.restartAfterTenSteps = on;
}

JPM_OMEGA
typename JPM_SWITCHED::Value JPM_SWITCHED::GetCruiseStopDistance() {
    Value v{};
    const R dt = this->stepTime;
    for (int i = 0; i < Axes; ++i) {
        // Always the negative direction's braking profile, whatever the sign of the limit.
        ResponseProfile<R>& p = this->ProfilesOf(i)[3];
        const R* k = StopTerms(p, ResponseRate(p, dt), dt);
        Component(v, i) = k[0] * std::abs(this->axes[i].maxVelocity);
    }
    return v;
}

JPM_OMEGA
typename JPM_SWITCHED::Value JPM_SWITCHED::GetStopValue() {
    Value v{};
    for (int i = 0; i < Axes; ++i)
        Component(v, i) = this->GetAxisStopValue(i, false);
    return v;
}

JPM_OMEGA
R JPM_SWITCHED::ComputeStopValue(int axis) {
    AxisState<R>& a = this->axes[axis];
    ResponseProfile<R>(&p)[4] = this->ProfilesOf(axis);
    // A positive value must come down: the negative direction's profiles and limit.
    const bool down = a.lastPosition > R(0);
    const R limit = down ? a.minVelocity : a.maxVelocity;
    this->stopValue[axis] = PredictStopValue(p[down ? 1 : 0], p[down ? 3 : 2], a, a.lastPosition, a.velocity,
                                             a.acceleration, limit, this->stepTime, a.distance.moveEndValue);
    this->axisDirty[axis] = false;
    return this->stopValue[axis];
}

JPM_OMEGA
R JPM_SWITCHED::GetAxisStopValue(int axis, bool force) {
    if (!this->ValidAxis(axis, "GetAxisStopValue"))
        return 0;
    const AxisState<R>& a = this->axes[axis];
    if ((!this->stopValueEnabled && !a.distance.distanceMode) || (a.distance.goalActive && !force) ||
        !this->axisDirty[axis])
        return this->stopValue[axis];
    return ComputeStopValue(axis);
}

JPM_OMEGA
R JPM_SWITCHED::EstimateMoveDistance(int axis, R value, R velocity, R limit, R factor, R endValue) {
    if (!this->ValidAxis(axis, "EstimateMoveDistance"))
        return 0;
    if (!std::isfinite(value) || !std::isfinite(velocity) || !std::isfinite(limit) || !std::isfinite(endValue) ||
        !(factor > R(0)) || !std::isfinite(factor)) {
        Debug::Error("OmegaSwitched::EstimateMoveDistance(): Invalid input (value %g, velocity %g, limit %g, factor "
                     "%g, end %g); estimating 0",
                     static_cast<double>(value), static_cast<double>(velocity), static_cast<double>(limit),
                     static_cast<double>(factor), static_cast<double>(endValue));
        return 0;
    }
    if (!this->rawLimits)
        limit = limit / this->GetPeakAccelerationFactor();
    // Floored as the limit setters floor it, so a zero limit gives a long response, not
    // an infinite one.
    if (std::abs(limit) < R(1e-4))
        limit = limit < R(0) ? R(-1e-4) : R(1e-4);
    const R rise = std::max(R(0.98) * velocity / limit, R(0.1));
    const R brake = std::abs(factor - R(1)) <= Eps<R> ? rise : factor * rise;
    AxisState<R>& a = this->axes[axis];
    return PredictMoveFromRest(a.estimateModel, a.distance.lookAhead, value, velocity, rise, brake, this->stepTime,
                               endValue);
}

JPM_OMEGA
void JPM_SWITCHED::MarkAxisDirty(int axis) {
    if (this->ValidAxis(axis, "MarkAxisDirty"))
        this->axisDirty[axis] = true;
}

JPM_OMEGA
void JPM_SWITCHED::SetRate(R rate) {
    if (!this->ValidPositive(rate, "SetRate", "rate"))
        return;
    for (auto& set : this->profiles)
        for (ResponseProfile<R>& p : set)
            if (static_cast<double>(std::abs(p.rate - rate)) > 1e-8)
                p.rate = rate;
}

JPM_OMEGA
void JPM_SWITCHED::SetResponseTime(R time) {
    if (!this->ValidPositive(time, "SetResponseTime", "response time"))
        return;
    for (auto& set : this->profiles) {
        for (ResponseProfile<R>& p : set) {
            if (static_cast<double>(std::abs(p.responseTime - time)) > 1e-8) {
                p.responseTime = time;
                p.changeMark = 0;
            }
        }
    }
}

JPM_OMEGA
void JPM_SWITCHED::SetResponseTimes(const Value (&times)[4]) {
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < Axes; ++i)
            if (!this->ValidPositive(Component(times[k], i), "SetResponseTimes", "response time"))
                return;
    for (int i = 0; i < Axes; ++i) {
        for (int k = 0; k < 4; ++k) {
            ResponseProfile<R>& p = this->ProfilesOf(i)[k];
            const R time = Component(times[k], i);
            if (static_cast<double>(std::abs(p.responseTime - time)) > 1e-8) {
                p.responseTime = time;
                p.changeMark = 0;
            }
        }
    }
}

JPM_OMEGA
void JPM_SWITCHED::ApplyLimitResponseTimes() {
    Value times[4] = {};
    for (int i = 0; i < Axes; ++i) {
        R t[4] = {this->minResponseTime, this->minResponseTime, this->minResponseTime, this->minResponseTime};
        ComputeResponseTimes(t, this->axes[i], this->brakeTimeScale[i]);
        for (int k = 0; k < 4; ++k)
            Component(times[k], i) = t[k];
    }
    this->SetResponseTimes(times);
    this->limitsSet = true;
}

JPM_OMEGA
void JPM_SWITCHED::SetLimits(const Value& maxVelocity, const Value& minVelocityMagnitude, const Value& maxAcceleration,
                             const Value& minAccelerationMagnitude) {
    if (!AllFinite(maxVelocity, "SetLimits") || !AllFinite(minVelocityMagnitude, "SetLimits") ||
        !AllFinite(maxAcceleration, "SetLimits") || !AllFinite(minAccelerationMagnitude, "SetLimits"))
        return;
    this->ClearLimits();
    // Unless raw, the given accelerations bound the response's peak, not its mean.
    const R scale = this->rawLimits ? R(1) : R(1) / this->GetPeakAccelerationFactor();
    Value up{}, down{}, negativeVelocity{};
    for (int i = 0; i < Axes; ++i) {
        Component(up, i) = Component(maxAcceleration, i) * scale;
        Component(down, i) = -Component(minAccelerationMagnitude, i) * scale;
        Component(negativeVelocity, i) = -Component(minVelocityMagnitude, i);
    }
    this->AssignAccelerationLimits(up, down);
    this->AssignVelocityLimits(maxVelocity, negativeVelocity);
    ApplyLimitResponseTimes();
}

JPM_OMEGA
void JPM_SWITCHED::SetVelocityLimits(const Value& maxVelocity, const Value& minVelocityMagnitude) {
    if (!AllFinite(maxVelocity, "SetVelocityLimits") || !AllFinite(minVelocityMagnitude, "SetVelocityLimits"))
        return;
    Value negativeVelocity{};
    for (int i = 0; i < Axes; ++i)
        Component(negativeVelocity, i) = -Component(minVelocityMagnitude, i);
    this->AssignVelocityLimits(maxVelocity, negativeVelocity);
    ApplyLimitResponseTimes();
}

JPM_OMEGA
void JPM_SWITCHED::SetMaxVelocity(const Value& velocity) {
    if (!AllFinite(velocity, "SetMaxVelocity"))
        return;
    for (int i = 0; i < Axes; ++i)
        this->axes[i].maxVelocity = Component(velocity, i);
}

JPM_OMEGA
void JPM_SWITCHED::RequestStop() {
    for (int i = 0; i < Axes; ++i) {
        DistanceTracker<R>& d = this->axes[i].distance;
        if (!d.stopRequested && this->stopValueEnabled && !d.goalActive) {
            this->axisDirty[i] = true;
            d.stopRequested = true;
        }
    }
}

JPM_OMEGA
void JPM_SWITCHED::SetBrakeTimeScale(const Value& scale) {
    for (int i = 0; i < Axes; ++i)
        if (!this->ValidPositive(Component(scale, i), "SetBrakeTimeScale", "brake time scale"))
            return;
    for (int i = 0; i < Axes; ++i)
        this->brakeTimeScale[i] = Component(scale, i);
}

JPM_OMEGA
R JPM_SWITCHED::Step(Value& value, Value& target) {
    const R dt = this->stepTime;
    this->elapsedTime += dt;
    // Crowds of planners are stepped from memory: ask for every line the step touches at
    // once, so that their misses overlap instead of queuing axis after axis.
    for (int i = 0; i < Axes; ++i) {
        __builtin_prefetch(&this->axes[i].velocity, 1);
        __builtin_prefetch(&this->axes[i].distance, 1);
        __builtin_prefetch(&this->axes[i].planBrakeTime, 1);
        // The profiles of the direction toward the target: cruise, and braking with its
        // predictor cache.
        const int direction = Component(target, i) - Component(value, i) < R(0) ? 1 : 0;
        const ResponseProfile<R>(&p)[4] = this->ProfilesOf(i);
        __builtin_prefetch(&p[direction], 1);
        __builtin_prefetch(&p[2 + direction], 1);
        __builtin_prefetch(&p[2 + direction].peakCache, 1);
        __builtin_prefetch(&p[2 + direction].peakCache.cj[2], 1);
    }
    for (int i = 0; i < Axes; ++i) {
        AxisState<R>& a = this->axes[i];
        DistanceTracker<R>& d = a.distance;
        ResponseProfile<R>(&profiles)[4] = this->ProfilesOf(i);
        int32_t& law = this->lawIndex[i];
        R& x = Component(value, i);
        R& y = Component(target, i);

        // A caller who moved the value invalidates the cached stop value.
        if (std::abs(x - a.lastPosition) > Eps<R>) {
            a.lastPosition = x;
            this->axisDirty[i] = true;
        }
        if (!a.active)
            continue;

        if (this->HasAxisCommandedVelocity(i)) {
            if (this->storeTarget)
                a.targetPosition = y;
            SelectCruiseLaw(law, profiles, a, x, y, dt);
            if (law <= 1) {
                CruiseLaw(x, profiles[law], a, y, dt);
                if (a.configFlags & ConfigTrackVelocityLimit) {
                    // Velocity mode compares with the positive limit in either direction.
                    if (std::abs(a.maxVelocity - a.velocity) < R(1e-5))
                        a.statusFlags |= StatusAtVelocityLimit;
                    else
                        a.statusFlags &= ~uint32_t(StatusAtVelocityLimit);
                }
            } else {
                CommandedVelocityLaw(x, profiles[law - 2], a, y, dt);
            }
            continue;
        }

        d.stopRequested = false;
        if (d.distanceMode) {
            const R stop = this->GetAxisStopValue(i, false);
            UpdateDistanceGoal(a, y, stop, x, this->goalTolerance[i], dt);
        }
        int direction = 0;
        SelectPositionLaw(law, direction, profiles, this->feedForwardOrder, a, x, y, dt);
        ResponseProfile<R>& p = profiles[law];
        const bool distanceLaw = d.distanceMode && d.adaptiveApproach;
        if (law >= 2 || this->holdPosition || a.brakeToStop) {
            if (distanceLaw) {
                a.positionIntegral = d.travelled;
                DistanceLaw(x, p, a, d.distanceTarget, dt);
            } else {
                TrackingLaw(x, p, this->feedForwardOrder, this->holdPosition || a.brakeToStop, a, y, dt);
            }
        } else {
            CruiseLaw(x, p, a, y, dt);
            if (a.configFlags & ConfigTrackVelocityLimit) {
                const R limit = direction == 0 ? a.maxVelocity : a.minVelocity;
                if (std::abs(limit - a.velocity) < R(1e-5))
                    a.statusFlags |= StatusAtVelocityLimit;
                else
                    a.statusFlags &= ~uint32_t(StatusAtVelocityLimit);
            }
        }
        if (this->stopDistanceEnabled)
            this->stopDistance[i] = StopDistance(profiles[a.velocity > R(0) ? 2 : 3], a, dt);
        a.targetVelocity += a.targetAcceleration * dt;
        this->axisDirty[i] = true;
        if (d.restartAfterTenSteps && law <= 1 && d.distanceMode && d.goalActive && d.stepCount == 10)
            this->RestartAxisDistance(i);
    }

    const Value targetVelocity = this->GetTargetVelocity();
    for (int i = 0; i < Axes; ++i)
        Component(target, i) += dt * Component(targetVelocity, i);
    return Component(targetVelocity, Axes - 1);
}

#undef JPM_SWITCHED
#undef JPM_OMEGA

template class OmegaSwitched<JPScalar, double, MapCTC, 3, 20>;
template class OmegaSwitched<JPScalar, double, MapCTT, 3, 20>;
template class OmegaSwitched<JPScalar, float, MapCTC, 3, 20>;
template class OmegaSwitched<JPVec3, double, MapCTC, 3, 20>;

}  // namespace JPM
