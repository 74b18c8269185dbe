// universe/path/controllaws.cpp
#include "universe/path/controllaws.h"

#include <algorithm>
#include <cmath>

namespace JPM {

namespace {

// The velocity reaches w through three equal poles: c[0] (w - v) - c[1] a - c[2] j.
template <class R>
void VelocityUpdate(R& value, AxisState<R>& axis, R w, const R (&c)[3], R stepTime) {
    const R jerk = (w - axis.velocity) * c[0] - c[1] * axis.acceleration - c[2] * axis.jerk;
    const R acceleration = axis.acceleration + jerk * stepTime;
    const R velocity = axis.velocity + acceleration * stepTime;
    value = value + velocity * stepTime;
    axis.jerk = jerk;
    axis.acceleration = acceleration;
    axis.velocity = velocity;
}

template <class R>
void RecordStep(AxisState<R>& axis, R value, R stepTime) {
    axis.positionIntegral += value * stepTime;
    axis.distance.stepPosition = value;
    axis.distance.stepPositionDt = value * stepTime;
    axis.distance.stepVelocityDt = axis.velocity * stepTime;
}

}  // namespace

template <class R>
R CruiseLaw(R& value, ResponseProfile<R>& profile, AxisState<R>& axis, R target, R stepTime) {
    DistanceTracker<R>& d = axis.distance;
    ResponseRate(profile, stepTime);
    const R r = axis.rateOverride ? axis.overrideCruiseRate : profile.rate;
    const R t = axis.targetIsZero ? R(0) : target;
    const R error = t - value;
    R w = error < R(0) ? axis.minVelocity : axis.maxVelocity;
    if (LawDetail::UsesSolvedVelocity(axis, w))
        w = d.solvedVelocity;
    if (axis.brakeToStop)
        w = 0;
    LawDetail::CheckDirection(axis, error);

    const R u = r * stepTime;
    const R rest = R(1) - u;
    const R c[3] = {r * r * u, (R(3) - R(2) * u) * r * u, -(rest * rest * rest)};
    VelocityUpdate(value, axis, w, c, stepTime);

    const R before = axis.positionIntegral;
    RecordStep(axis, value, stepTime);
    if (d.distanceMode) {
        d.travelled += value * stepTime;
        ++d.stepCount;
        d.travelledTotal += value * stepTime;
        // Only a crossing within this step counts: the integral started behind the target.
        const R s = Sign1(d.distanceTarget);
        if (s * d.distanceTarget > s * before && s * axis.positionIntegral > s * d.distanceTarget)
            axis.statusFlags |= StatusDistanceReached;
    }
    axis.lastPosition = value;
    return value;
}

template <class R>
void CommandedVelocityLaw(R& value, ResponseProfile<R>& profile, AxisState<R>& axis, R target, R stepTime) {
    const R r = ResponseRate(profile, stepTime);
    const R* coefficients = VelocityLawCoefficients(profile, r, stepTime);
    const R c[3] = {coefficients[0], coefficients[1], coefficients[2]};
    const R error = target - value;
    const R w = error < R(0) ? axis.commandedVelocityNegative : axis.commandedVelocity;
    LawDetail::CheckDirection(axis, error);
    VelocityUpdate(value, axis, w, c, stepTime);
}

template <class R>
void DistanceLaw(R& value, ResponseProfile<R>& profile, AxisState<R>& axis, R distanceTarget, R stepTime) {
    DistanceTracker<R>& d = axis.distance;
    const R dt = stepTime;
    R r;
    if (d.approachStarted) {
        r = d.distanceLawRate;
    } else {
        R h;
        if (d.adaptiveApproach)
            h = std::clamp(R(3) * std::abs(distanceTarget - axis.positionIntegral) /
                               std::max(R(1), std::abs(value)),
                           R(0.5), R(2.0));
        else
            h = std::max(R(0.1), static_cast<R>(d.plannedSteps - d.fastStepCount) * dt);
        r = ResponseRate(profile, h, dt);
        d.distanceLawRate = r;
    }
    const R e = distanceTarget - axis.positionIntegral;
    const R u = r * dt;
    const R rest = R(1) - u;
    const R velocity = r * r * u * e - (R(3) - R(2) * u) * r * u * value + rest * rest * rest * axis.velocity;
    const R acceleration = (velocity - axis.velocity) / dt;
    axis.jerk = (acceleration - axis.acceleration) / dt;
    d.approachStarted = true;
    axis.velocity = velocity;
    axis.acceleration = acceleration;

    value = value + velocity * dt;
    RecordStep(axis, value, dt);
    if (d.distanceMode) {
        d.travelled += value * dt;
        d.travelledTotal += value * dt;
        if (d.travelled >= d.distanceTarget)
            axis.statusFlags |= StatusDistanceReached;
    }
    axis.lastPosition = value;
}

template <class R>
void UpdateDistanceGoal(AxisState<R>& axis, R& target, R stopValue, R value, R tolerance, R stepTime) {
    DistanceTracker<R>& d = axis.distance;
    const R eps = Eps<R>;
    const R ahead = d.lookAhead ? value * stepTime : R(0);
    const R covered = d.travelled + ahead;

    bool complete;
    if (std::abs(d.moveEndValue) > eps)
        complete = tolerance > (d.distanceTarget - covered) * Sign1(d.distanceTarget) &&
                   std::abs(value - d.moveEndValue) < R(100) * tolerance;
    else
        complete = tolerance > std::abs(d.distanceTarget - covered) &&
                   std::abs(value - d.moveEndValue) < R(10) * tolerance;
    if (complete) {
        d.distanceState = 3;
        d.goalPending = true;
        d.goalActive = true;
        axis.statusFlags |= StatusGoalReachedMark;
        return;
    }

    if (Sign0(value) != Sign0(stopValue))
        stopValue = 0;
    d.lastStopValue = stopValue;
    d.lastTravelled = d.travelled;
    if (d.goalActive || !d.acceptGoals)
        return;
    const R g = Sign1(d.distanceTarget);
    if (!((d.travelled + stopValue + ahead) * g > d.distanceTarget * g))
        return;

    // Braking now covers the rest: begin the final deceleration.
    if (std::abs((d.travelled + stopValue) * g - d.distanceTarget * g) > R(1))
        d.distanceTarget = d.travelled + stopValue;
    d.travelledTotal = 0;
    d.startPosition = value;
    if (g * stopValue >= R(0)) {
        target = d.moveEndValue;
        d.stepCount = 0;
        d.fastStepCount = 0;
    }
    d.moveBrakingStarted = true;
    d.goalActive = true;
    d.approachStarted = false;
    d.distanceState = 2;
    axis.statusFlags |= StatusGoalApproachMark;

    const R limit = value > R(0) ? axis.minVelocity : axis.maxVelocity;
    R vw = axis.velocity;
    R aw = axis.acceleration;
    if (std::abs(target - axis.lastTarget) > R(0.001) && Sign1(limit) != Sign1(vw) &&
        std::abs(vw) > R(0.02) * std::abs(limit)) {
        vw = 0;
        aw = 0;
    }
    axis.jerk = 0;
    const R remaining = d.distanceTarget - d.travelled;

    const int32_t n = d.goalSteps;
    if (std::abs(d.moveEndValue) < eps && d.useSolvedVelocity && n != 0) {
        const StopCoefficients<R>& s = axis.stopModel;
        const R x = value;
        R numerator, denominator;
        if (n > 0) {
            const R nr = static_cast<R>(n);
            const R nn = nr * nr;
            const R a1 = s.c32 + s.c30 * nn + s.c31 * nr;
            const R f = s.c25 * nr + s.c26;
            const R e = std::pow(s.decay, nr);
            numerator = vw * f + (vw * a1 - (s.c33 * nn + s.c34 * nr + s.c35) * aw) * e - (s.c29 + stepTime * nr) * x -
                        aw * (s.c27 * nr + s.c28) + remaining;
            denominator = s.c23 * nr + s.c22 * nn + s.c24 + a1 * e + f;
        } else {
            numerator = vw * s.c32 - s.c35 * aw + vw * s.c26 - x * s.c29 - aw * s.c28 + remaining;
            denominator = s.c32 + s.c24 + s.c26;
        }
        // A degenerate model keeps the previous solution rather than dividing by zero.
        if (std::abs(denominator) > eps)
            d.solvedVelocity = numerator / denominator;
    }
    d.plannedDistance = stopValue + d.travelled;
    d.resetMark = false;
    d.goalCorrection = remaining;
}

template <class R>
R StopDistance(ResponseProfile<R>& profile, const AxisState<R>& axis, R stepTime) {
    const R r = ResponseRate(profile, stepTime);
    const R* k = StopTerms(profile, r, stepTime);
    R v = axis.velocity;
    R a = axis.acceleration;
    if (v < R(0)) {
        v = -v;
        a = -a;
    }
    const R distance = a * k[1] + v * k[0];
    return distance < R(0) ? v * k[0] : distance;
}

#define JPM_INSTANTIATE(R)                                                                                 \
    template R CruiseLaw<R>(R&, ResponseProfile<R>&, AxisState<R>&, R, R);                                 \
    template void CommandedVelocityLaw<R>(R&, ResponseProfile<R>&, AxisState<R>&, R, R);                   \
    template void DistanceLaw<R>(R&, ResponseProfile<R>&, AxisState<R>&, R, R);                            \
    template void UpdateDistanceGoal<R>(AxisState<R>&, R&, R, R, R, R);                                    \
    template R StopDistance<R>(ResponseProfile<R>&, const AxisState<R>&, R);
JPM_INSTANTIATE(float)
JPM_INSTANTIATE(double)
#undef JPM_INSTANTIATE

}  // namespace JPM
