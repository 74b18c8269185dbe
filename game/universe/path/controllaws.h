// universe/path/controllaws.h
#pragma once
#include <cmath>
#include <cstdint>

#include "universe/path/axisstate.h"
#include "universe/path/responseprofile.h"

// The per-step control laws of the planners: discrete critically damped third-order
// followers with three equal poles at 1 - rate * step. The caller owns the value and
// passes it in and out; velocity, acceleration, jerk and the sums live in the axis.
// Every law requires a positive step time; the planners' setters guarantee it.
namespace JPM {

// One step of the value toward `target`: from rest and with a fixed target the approach
// is monotone; a response time shorter than one step lands on the target in one step.
// Order 1 or 2 feed-forward adds the target's velocity (and acceleration) lead, so a
// target moving at constant velocity (acceleration) is followed without standing error.
// With `hold` the error is taken as 0 and the motion decays where it is.
template <class R>
void TrackingLaw(R& position, ResponseProfile<R>& profile, int feedForwardOrder, bool hold, AxisState<R>& axis,
                 R target, R stepTime);

// The velocity follows the velocity limit toward the target (0 with brakeToStop, the
// solved velocity in a final deceleration); the value is integrated. Returns the value.
template <class R>
R CruiseLaw(R& value, ResponseProfile<R>& profile, AxisState<R>& axis, R target, R stepTime);

// The velocity follows the commanded velocity toward the target.
template <class R>
void CommandedVelocityLaw(R& value, ResponseProfile<R>& profile, AxisState<R>& axis, R target, R stepTime);

// The travelled distance follows `distanceTarget`, the value acting as its velocity. The
// rate is fixed on the first step of an approach.
template <class R>
void DistanceLaw(R& value, ResponseProfile<R>& profile, AxisState<R>& axis, R distanceTarget, R stepTime);

// During a distance move, before the law selection: marks the move reached within
// `tolerance`, or begins the final deceleration once the stop value says braking now
// covers the rest (the target then becomes the move's end value).
template <class R>
void UpdateDistanceGoal(AxisState<R>& axis, R& target, R stopValue, R value, R tolerance, R stepTime);

// Distance the axis still travels if it brakes now through `profile`; never negative.
template <class R>
R StopDistance(ResponseProfile<R>& profile, const AxisState<R>& axis, R stepTime);

namespace LawDetail {

// Direction check of the laws: is the error pointing where the owner expects?
template <class R>
void CheckDirection(AxisState<R>& axis, R error) {
    if (!(axis.configFlags & ConfigTrackDirection) || axis.expectedDirection == 0)
        return;
    if (static_cast<int32_t>(Sign0(error)) == axis.expectedDirection)
        axis.statusFlags &= ~uint32_t(StatusWrongDirection);
    else
        axis.statusFlags |= StatusWrongDirection;
}

// The solved velocity replaces the limit only in a final deceleration that ends at rest.
template <class R>
bool UsesSolvedVelocity(const AxisState<R>& axis, R limit) {
    const DistanceTracker<R>& d = axis.distance;
    return d.distanceMode && d.goalActive && d.useSolvedVelocity && d.goalSteps != 0 &&
           Sign1(d.solvedVelocity) == Sign1(limit) && std::abs(d.moveEndValue) < Eps<R>;
}

}  // namespace LawDetail

// Defined here so that the planners' steps inline it: it runs once per axis per step.
template <class R>
void TrackingLaw(R& position, ResponseProfile<R>& profile, int feedForwardOrder, bool hold, AxisState<R>& axis,
                 R target, R stepTime) {
    DistanceTracker<R>& d = axis.distance;
    const R dt = stepTime;
    if (axis.targetIsZero)
        target = 0;
    ResponseRate(profile, dt);
    const R r = axis.rateOverride ? axis.overrideBrakeRate : profile.rate;
    if (feedForwardOrder != 0)
        LeadGains(profile, r, dt, feedForwardOrder);

    R e = hold ? R(0) : target - position;
    const R error = e;  // before the lead terms: the reference speed and direction use it
    LawDetail::CheckDirection(axis, e);
    if (feedForwardOrder == 1)
        e += axis.targetVelocity * profile.leadGainVelocity;
    else if (feedForwardOrder == 2)
        e += axis.targetVelocity * profile.leadGainVelocity + axis.targetAcceleration * profile.leadGainAcceleration;

    const R w = r * dt;
    const R rest = R(1) - w;
    const R acceleration =
        r * r * w * e - r * w * (R(3) - R(2) * w) * axis.velocity + rest * rest * rest * axis.acceleration;
    const R velocity = axis.velocity + dt * acceleration;
    const R x = position + dt * velocity;
    axis.jerk = 0;
    axis.velocity = velocity;
    axis.acceleration = acceleration;
    position = x;
    axis.positionIntegral += dt * x;

    if (axis.configFlags & ConfigReportDeceleration) {
        if (acceleration < R(0))
            axis.statusFlags |= StatusDecelerating | StatusBraking;
        else
            axis.statusFlags &= ~uint32_t(StatusDecelerating);
    }
    if (hold && std::abs(velocity) < R(1e-7) && std::abs(acceleration) < R(1e-7))
        axis.statusFlags |= StatusHeldAtRest;

    d.stepPosition = x;
    d.stepPositionDt = x * dt;
    d.stepVelocityDt = velocity * dt;
    if (d.distanceMode) {
        R reference = error < R(0) ? axis.minVelocity : axis.maxVelocity;
        if (LawDetail::UsesSolvedVelocity(axis, reference))
            reference = d.solvedVelocity;
        d.travelled += x * dt;
        d.travelledTotal += x * dt;
        if (std::abs(velocity) > R(0.02) * std::abs(reference))
            ++d.fastStepCount;
        if (d.travelled >= d.distanceTarget)
            axis.statusFlags |= StatusDistanceReached;
    }
    axis.lastPosition = x;
}

}  // namespace JPM
