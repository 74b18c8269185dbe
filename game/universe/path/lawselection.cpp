// universe/path/lawselection.cpp
#include "universe/path/lawselection.h"

#include <cmath>

#include "universe/path/responsepredictors.h"

namespace JPM {

namespace {

bool IsCruiseLaw(int32_t law) { return law <= 1; }

}  // namespace

template <class R>
void SelectCruiseLaw(int32_t& lawIndex, ResponseProfile<R> (&profiles)[4], AxisState<R>& axis, R value, R target,
                     R stepTime) {
    const R d = Sign1(target - value);
    const R c = d < R(0) ? axis.commandedVelocityNegative : axis.commandedVelocity;
    const R f = axis.targetPosition - value;
    const R v = axis.velocity;
    const bool slowing = Sign1(c - v) < R(0);
    const int32_t holdLaw = slowing ? 3 : 2;
    if (d != Sign1(f)) {
        lawIndex = holdLaw;
        return;
    }

    ResponseProfile<R>& p = profiles[slowing ? 1 : 0];
    const R rate = ResponseRate(p, stepTime);
    const R coefficient = CruiseDistanceCoefficient(p, rate, stepTime);
    const R h = p.responseTime;
    // Distance still needed to settle on the commanded velocity from velocity u.
    const auto need = [&](R u) { return ((c - u) * coefficient + h * c) * d; };

    if (axis.configFlags & ConfigTrackBraking) {
        if (std::abs(f) < R(0.001)) {
            axis.statusFlags |= StatusBraking;
            lawIndex = holdLaw;
            return;
        }
        const R limit = d < R(0) ? axis.minVelocity : axis.maxVelocity;
        if (need(limit) > f * d)
            axis.statusFlags |= StatusBraking;
        else
            axis.statusFlags &= ~uint32_t(StatusBraking);
    } else if (std::abs(f) < R(0.001)) {
        lawIndex = holdLaw;
        return;
    }
    if (need(v) > f * d)
        lawIndex = holdLaw;
    else
        lawIndex = slowing ? 1 : 0;
}

template <class R>
void SelectPositionLaw(int32_t& lawIndex, int& direction, ResponseProfile<R> (&profiles)[4], int feedForwardOrder,
                       AxisState<R>& axis, R value, R target, R stepTime) {
    const R eps = Eps<R>;
    const R dt = stepTime;
    DistanceTracker<R>& d = axis.distance;
    const int32_t previous = lawIndex;

    // 1. Error; a target that moved since the last step counts twice.
    R y = target;
    R e;
    if (axis.targetIsZero) {
        y = 0;
        e = -value;
    } else {
        e = y - value;
        if (std::abs(y - axis.lastTarget) > eps && std::abs(y) > eps)
            e = R(2) * e;
    }
    const R g = Sign1(e);
    const int i = g < R(0) ? 1 : 0;
    direction = i;

    // 2. A distance approach already under way keeps tracking.
    if (d.goalActive && d.approachStarted) {
        lawIndex = 2 + i;
        return;
    }

    // 3. Limit and profiles.
    R limit = g > R(0) ? axis.maxVelocity : axis.minVelocity;
    if (d.goalActive && d.distanceMode && d.useSolvedVelocity && d.goalSteps != 0 &&
        Sign1(d.solvedVelocity) == Sign1(limit) && std::abs(d.moveEndValue) < eps)
        limit = d.solvedVelocity;
    ResponseProfile<R>& brake = profiles[2 + i];
    ResponseProfile<R>& cruise = profiles[i];
    ResponseRate(brake, dt);
    ResponseRate(cruise, dt);
    const R brakeTime = brake.responseTime;
    const R cruiseTime = cruise.responseTime;

    // 4. A target that jumped behind a fast motion stops it. A moving target advances by
    // its own velocity every step; only a change beyond that is a jump, else an axis that
    // follows it closely would be stopped dead whenever rounding puts it a hair ahead.
    const R expected = axis.lastTarget + dt * axis.targetVelocity;
    if (!(axis.keepMotionOnJump && d.resetMark) && std::abs(y - expected) > R(0.001) &&
        Sign1(limit) != Sign1(axis.velocity) && std::abs(axis.velocity) > R(0.02) * std::abs(limit)) {
        axis.velocity = 0;
        axis.acceleration = 0;
    }
    if (std::abs(axis.lastTarget) > eps && std::abs(y) < eps)
        axis.jerk = 0;

    // 5. Plan bookkeeping.
    const R planned = axis.planBrakeTime;
    bool restartJerk = false;
    const auto commit = [&] {
        axis.planBrakeTime = brakeTime;
        axis.planCruiseTime = cruiseTime;
        axis.lastTarget = y;
    };
    const auto clearingCommit = [&] {
        commit();
        axis.rateOverride = false;
        axis.brakeToStop = false;
    };
    const auto differentSign = [&] { return Sign0(axis.velocity) != Sign0(limit); };
    const auto startPlan = [&] {
        if (d.distanceMode) {
            clearingCommit();
            return;
        }
        if (axis.rateOverride && !axis.brakeToStop && differentSign())
            axis.brakeToStop = true;
        if (d.goalActive)
            clearingCommit();
        else
            commit();
    };
    const auto distanceReset = [&] {
        axis.jerk = 0;
        d.Restart(true);
    };
    const auto crossingAhead = [&] {
        int kind = CrossingNone;
        const R steps = PredictCrossing(brake.peakCache, kind, e, axis.velocity, axis.acceleration, brake.rate, dt);
        return (kind == CrossingOne || kind == CrossingTwo) && steps > R(1);
    };
    const auto dropOverride = [&] {
        axis.rateOverride = false;
        axis.brakeToStop = false;
        if (d.distanceMode) {
            distanceReset();
            clearingCommit();
        } else {
            axis.jerk = 0;
            startPlan();
        }
    };

    if (d.distanceMode && d.goalActive) {
        clearingCommit();
        lawIndex = (d.goalSteps != 0 && d.fastStepCount <= 0 && d.goalSteps > d.stepCount) ? i : 2 + i;
        return;
    }
    const bool overridden = axis.rateOverride;
    if (std::abs(planned) <= eps) {
        startPlan();
    } else if (brakeTime > planned) {
        // The braking response became slower during the motion: keep braking at the
        // planned rate while the motion would still reverse.
        if (!overridden)
            restartJerk = true;
        const bool crossing = crossingAhead();
        if (crossing && !overridden) {
            axis.overrideBrakeRate = RateOfResponseTime(planned, dt);
            axis.overrideCruiseRate = RateOfResponseTime(axis.planCruiseTime, dt);
            axis.rateOverride = true;
            axis.brakeToStop = false;
            if (d.distanceMode) {
                distanceReset();
                restartJerk = true;
                if (differentSign())
                    axis.brakeToStop = true;
                clearingCommit();
            } else {
                axis.jerk = 0;
                restartJerk = true;
                if (differentSign())
                    axis.brakeToStop = true;
                if (d.goalActive)
                    clearingCommit();
                else
                    commit();
            }
        } else if (!crossing && overridden) {
            dropOverride();
        } else {
            startPlan();
        }
    } else if (!overridden || crossingAhead()) {
        startPlan();
    } else {
        dropOverride();
    }

    // 6. Lag of the tracking law at the braking rate.
    const R w = axis.rateOverride ? axis.overrideBrakeRate : brake.rate;
    const R* lag = LagCoefficients(brake, w, dt);
    const R lagDistance =
        lag[0] * axis.velocity + lag[1] * axis.acceleration + (previous <= 1 ? dt * limit : R(0));

    // 7. Feed-forward of a moving target.
    if (feedForwardOrder == 1 || feedForwardOrder == 2) {
        LeadGains(brake, w, dt, feedForwardOrder);
        e += brake.leadGainVelocity * axis.targetVelocity;
        if (feedForwardOrder == 2)
            e += brake.leadGainAcceleration * axis.targetAcceleration;
    }

    // 8. Braking status.
    if (axis.configFlags & ConfigTrackBraking) {
        if (std::abs(e) < R(0.001) || lag[0] * limit * g > e * g)
            axis.statusFlags |= StatusBraking;
        else
            axis.statusFlags &= ~uint32_t(StatusBraking);
    }

    // 9. Peak of the free tracking response.
    R peakStep = 0;
    const R peak = PredictPeak(brake.peakCache, peakStep, e, axis.velocity, axis.acceleration, w, dt);
    axis.predictedPeak = peak;
    const R threshold = (axis.tightApproach ? R(0.95) : R(0.005)) * limit;
    const auto cruiseTest = [&]() -> int32_t {
        if (i == 0)
            return peak > threshold ? 0 : 2;
        return peak < threshold ? 1 : 3;
    };
    const auto keepCruising = [&]() -> int32_t { return previous == i ? i : cruiseTest(); };

    // 10. Decision.
    int32_t law;
    const bool small = std::abs(e) < R(0.001);
    if (g * e > g * lagDistance) {
        if (small)
            law = 2 + i;
        else if (previous > 1)
            law = cruiseTest();
        else
            law = keepCruising();
    } else {
        const bool withinLimit = i == 0 ? peak <= limit : peak >= limit;
        law = (withinLimit || small) ? 2 + i : keepCruising();
    }

    // 11. Braking to a stop brakes with the profile of the current motion.
    if (IsCruiseLaw(law) && axis.brakeToStop)
        law = axis.velocity > R(0) ? 1 : 0;

    // 12. A change of law family restarts the jerk.
    if (restartJerk || IsCruiseLaw(law) != IsCruiseLaw(previous))
        axis.jerk = 0;
    lawIndex = law;
}

#define JPM_INSTANTIATE(R)                                                                                   \
    template void SelectCruiseLaw<R>(int32_t&, ResponseProfile<R>(&)[4], AxisState<R>&, R, R, R);            \
    template void SelectPositionLaw<R>(int32_t&, int&, ResponseProfile<R>(&)[4], int, AxisState<R>&, R, R, R);
JPM_INSTANTIATE(float)
JPM_INSTANTIATE(double)
#undef JPM_INSTANTIATE

}  // namespace JPM
