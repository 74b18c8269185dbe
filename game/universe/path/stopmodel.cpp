// universe/path/stopmodel.cpp
#include "universe/path/stopmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace JPM {

template <class R>
void ComputeStopCoefficients(StopCoefficients<R>& s, R k1, R k2, R h) {
    if (!Moved(k1, s.c0) && !Moved(k2, s.c1) && !Moved(h, s.c2))
        return;
    s.c0 = k1;
    s.c1 = k2;
    s.c2 = h;
    // A response shorter than one step has rate 1/h, so r1 is 0 or a rounding error
    // around it; its transient is gone after the first step, and the terms that divide
    // by r1 or f only ever multiply that transient.
    const R r1 = std::max(R(0), R(1) - k1 * h);
    const R f = r1 / k1;
    const R g = f * f;
    const R q = (R(1) - k2 * h) / k2;
    const R u1 = R(1) / k1;
    const R u2 = R(1) / k2;
    const R ratio = k1 / k2;
    const R cc = R(1) - ratio;
    const R bb = R(1) - R(1) / ratio;
    const R t = h * h / R(2);
    s.c8 = ((R(3) * (q * q + h * q) + h * h) * k1 * k1 - (R(2) * h + R(3) * q) * k1 + R(1)) * t;
    s.c9 = R(3) * (f - q);
    const R m = (R(3) * (q * q - f * q) + g) * k1 * h;
    s.c10 = m;
    s.c11 = f > R(0) ? (R(0.5) * m / f + (s.c9 - f)) * k1 * h : R(0);
    const R l = R(3) * (q * q - g);
    s.c12 = l;
    s.c13 = (R(3) * f * q + l - m) * k1 * h;
    s.c14 = R(3) * q + h;
    s.logDecay = std::log(r1);
    s.decay = r1;
    s.c17 = f;
    s.c18 = g;
    s.invLogDecay = R(1) / s.logDecay;
    s.c22 = t;
    s.c23 = (R(6) * u2 - R(5) * h) * h / R(2);
    s.c24 = R(3) * q * q;
    s.c25 = R(-3) * f * h;
    s.c26 = (h - R(3) * u2 + R(2) * u1) * R(3) * f;
    s.c27 = R(3) * f * f * h;
    s.c28 = (h - R(9) * u2 + R(8) * u1) * (-g);
    s.c29 = R(3) * q;
    s.c30 = r1 > R(0) ? -t * cc * cc * cc / r1 : R(0);
    s.c31 = f > R(0) ? bb * bb * (h / R(2)) / f / k2 / k2 * (k1 * h * (R(5) + ratio) - R(6)) : R(0);
    s.c32 = (h + u2 - R(2) * u1) * R(3) * (u1 - u2);
    s.c33 = h * h * cc * cc * cc / k1;
    s.c34 = (u1 - u2) * (u1 - u2) * f * (R(5) + ratio) * k1 * h;
    s.c35 = ((R(8) * u1 - u2) * u1 - u2 * u2 + R(3) * h * (u2 - R(5) * u1 + R(2) * h)) * (u1 - u2);
    s.n0 = ToStepCount(std::trunc(std::log(R(1e-4)) / s.logDecay));
}

template <class R>
R SolveStopCrossing(StopCoefficients<R>& s) {
    constexpr R Horizon = R(10000);
    s.crossingCount = 0;
    s.RefreshSlopePoints();

    R bounds[4] = {R(0)};
    int boundCount = 1;
    R inner[2] = {s.slopePoints[0], s.slopePoints[1]};
    if (inner[1] < inner[0])
        std::swap(inner[0], inner[1]);
    for (R p : inner)
        if (p > R(0) && p < Horizon)  // also drops the -1 of an absent point and not-a-number
            bounds[boundCount++] = p;
    bounds[boundCount++] = Horizon;

    const R d = s.slopeOffset;
    const R e = s.crossingOffset;
    const auto gValue = [&](R t) { return d * t + e - s.Transient(t); };
    const auto gSlope = [&](R t) { return d - s.TransientSlope(t); };
    const auto gCurvature = [&](R t) { return -s.TransientCurvature(t); };
    int32_t evaluations = 0;

    // Newton on `fn` from `t`, kept inside [t0, t1] so that a flat spot cannot throw it
    // out of the bracket it is meant to search.
    const auto newton = [&](auto fn, auto slope, R t, R t0, R t1, R tolerance) {
        for (int i = 0; i < 9; ++i) {
            const R step = fn(t) / slope(t);
            evaluations += 2;
            if (!std::isfinite(step))
                break;
            t = std::clamp(t - step, t0, t1);
            if (std::abs(step) <= tolerance)
                break;
        }
        return t;
    };

    bool found = false;
    R root = R(-1);
    for (int b = 0; b + 1 < boundCount && !found; ++b) {
        const R t0 = bounds[b];
        const R t1 = bounds[b + 1];
        s.searchBracket[0] = t0;
        s.searchBracket[1] = t1;
        evaluations += 4;
        if (std::signbit(gSlope(t0)) != std::signbit(gSlope(t1))) {
            s.MaxCurvatureOnInterval(t0, t1);
            const R extremum = newton(gSlope, gCurvature, s.maxCurvature.t, t0, t1, R(0.001));
            if (s.crossingCount < StopCoefficients<R>::MaxCrossings)
                s.crossings[s.crossingCount++] = extremum;
        }
        if (std::signbit(gValue(t0)) != std::signbit(gValue(t1))) {
            s.MaxSlopeOnInterval(t0, t1);
            root = newton(gValue, gSlope, s.maxSlope.t, t0, t1, R(1e-5));
            found = true;
        }
    }

    R result = R(-1);
    if (found) {
        result = root;
        if (s.crossingCount > 0) {
            const R c = s.crossings[0];
            if (!(s.Transient(root + R(1)) - s.Transient(root) + d * std::floor(c) + e <= s.Transient(std::ceil(c))))
                result = c;
        }
    }
    s.searchIterations = evaluations;
    s.stepEstimate = result;
    return result;
}

namespace {

// Steps 6 to 11 of the prediction, shared by the stop value and the move estimate.
// `fromRest` keeps the decaying tail of the immediate stop always (the estimate's rule);
// the stop value keeps it only while the transient lasts at least one step.
template <class R>
R EvaluateStopModel(StopCoefficients<R>& s, R x, R v, R a, R w, R h, R e, bool brakeToStop, bool fromRest,
                    R brakeTime, int32_t& goalSteps, int32_t& plannedSteps) {
    const R eps = Eps<R>;
    const R dv = w - v;
    const R dx = x - e;
    s.crossingOffset = dx - R(3) * (dv * s.c17 - s.c18 * a) + s.c14 * w;
    s.slopeOffset = h * w;
    s.quadA = s.c17 > R(0) ? (R(2) * a - dv / s.c17) * s.c8 : R(0);
    s.quadB = -(s.c11 * dv + s.c13 * a);
    s.quadC = -(s.c9 * dv + s.c12 * a);
    if (std::abs(s.quadA) > eps) {
        s.halfBOverA = R(0.5) * s.quadB / s.quadA;
        s.minusCOverA = -s.quadC / s.quadA;
    } else {
        s.halfBOverA = 0;
        s.minusCOverA = 0;
    }
    s.slopePointsDirty = true;
    s.curvaturePointsDirty = true;
    s.maxCurvatureStale = true;
    s.maxSlopeStale = true;

    // Without a velocity limit there is no cruise: the line never reaches the end, and
    // dividing by it would give an infinite step count.
    int32_t n = 0;
    if (std::abs(w) < eps) {
        s.stepEstimate = 0;
    } else {
        const R estimate = -s.crossingOffset / s.slopeOffset;
        s.stepEstimate = estimate;
        n = ToStepCount(std::ceil(estimate));
        if (n < s.n0) {
            // The exponential part still matters at n: find the crossing itself.
            const int32_t solved = ToStepCount(std::ceil(SolveStopCrossing(s)));
            if (solved < s.n0)
                n = solved;
        }
    }

    R result;
    if (n < 1 || brakeToStop) {
        goalSteps = 0;
        result = s.c26 * dv + s.c24 * w + s.c28 * a + s.c29 * dx;
        if (fromRest || s.n0 > 0)
            result += s.c35 * a + s.c32 * dv;
    } else {
        goalSteps = n;
        const R nr = static_cast<R>(n);
        const R nn = nr * nr;
        result = w * (s.c22 * nn + s.c23 * nr + s.c24) + (s.c25 * nr + s.c26) * dv + (s.c27 * nr + s.c28) * a +
                 (h * nr + s.c29) * dx;
        if (static_cast<int64_t>(n) < 2 * static_cast<int64_t>(s.n0))
            result += ((s.c30 * nn + s.c31 * nr + s.c32) * dv + (s.c33 * nn + s.c34 * nr + s.c35) * a) *
                      std::pow(s.decay, nr);
    }
    const int32_t m = ToStepCount(std::ceil(brakeTime / h));
    plannedSteps = m;
    if (std::abs(e) > eps)
        result += (static_cast<R>(m) + static_cast<R>(goalSteps)) * e * h;
    return result;
}

}  // namespace

template <class R>
R PredictStopValue(ResponseProfile<R>& cruise, ResponseProfile<R>& brake, AxisState<R>& axis, R x, R v, R a, R w,
                   R h, R e) {
    DistanceTracker<R>& d = axis.distance;
    d.acceptGoals = true;
    if (d.lookAhead) {
        a = a + axis.jerk * h;
        v = v + h * a;
        x = x + h * v;
    }
    if (std::abs(x) < Eps<R>)
        return 0;
    // Moving away from a new end faster than 2% of the limit: the target jumped, and the
    // motion toward the old one is not what the prediction should extend.
    if ((!axis.keepMotionOnJump || !d.resetMark) && static_cast<double>(std::abs(e - axis.lastTarget)) > 0.001 &&
        Sign1(w) != Sign1(v) && std::abs(v) > R(0.02) * std::abs(w)) {
        v = 0;
        a = 0;
    }
    const R k1 = ResponseRate(cruise, h);
    const R k2 = ResponseRate(brake, h);
    ComputeStopCoefficients(axis.stopModel, k1, k2, h);
    axis.stopModel.spare = false;
    return EvaluateStopModel(axis.stopModel, x, v, a, w, h, e, axis.brakeToStop, false, brake.responseTime,
                             d.goalSteps, d.plannedSteps);
}

template <class R>
R PredictMoveFromRest(StopCoefficients<R>& record, bool /*lookAhead: from rest its step moves nothing*/, R x, R w,
                      R H1, R H2, R h, R e) {
    if (!(H1 > R(0)) || !(H2 > R(0)))
        return 0;
    if (std::abs(x) < Eps<R>)
        return 0;
    ComputeStopCoefficients(record, RateOfResponseTime(H1, h), RateOfResponseTime(H2, h), h);
    record.spare = false;
    int32_t goalSteps = 0, plannedSteps = 0;
    return EvaluateStopModel(record, x, R(0), R(0), w, h, e, false, true, H2, goalSteps, plannedSteps);
}

#define JPM_INSTANTIATE(R)                                                                                   \
    template void ComputeStopCoefficients<R>(StopCoefficients<R>&, R, R, R);                                 \
    template R SolveStopCrossing<R>(StopCoefficients<R>&);                                                   \
    template R PredictStopValue<R>(ResponseProfile<R>&, ResponseProfile<R>&, AxisState<R>&, R, R, R, R, R, R); \
    template R PredictMoveFromRest<R>(StopCoefficients<R>&, bool, R, R, R, R, R, R);
JPM_INSTANTIATE(float)
JPM_INSTANTIATE(double)
#undef JPM_INSTANTIATE

}  // namespace JPM
