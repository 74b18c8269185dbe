// The stop model's coefficients, the extremum points of its transient, the root search
// and the response predictors.
#include <gtest/gtest.h>

#include <cmath>

#include "universe/path/responsepredictors.h"
#include "universe/path/stopmodel.h"

namespace {

using Coefficients = JPM::StopCoefficients<double>;

// A record whose transient is (a t^2 + b t + c) z^t and whose line is d t + e.
Coefficients Transient(double a, double b, double c, double z, double d = 0, double e = 0) {
    Coefficients s;
    s.quadA = a;
    s.quadB = b;
    s.quadC = c;
    s.decay = z;
    s.logDecay = std::log(z);
    s.invLogDecay = 1 / s.logDecay;
    s.halfBOverA = std::abs(a) > 1e-7 ? 0.5 * b / a : 0;
    s.minusCOverA = std::abs(a) > 1e-7 ? -c / a : 0;
    s.slopeOffset = d;
    s.crossingOffset = e;
    s.slopePointsDirty = s.curvaturePointsDirty = s.maxSlopeStale = s.maxCurvatureStale = true;
    return s;
}

TEST(StopCoefficients, ExtremaOnAnInterval) {
    // A = B = 0: only the ends compete; equal magnitudes keep t0.
    Coefficients flat = Transient(0, 0, 0, 0.9, 2.0);
    flat.MaxSlopeOnInterval(1, 5);
    EXPECT_EQ(flat.maxSlope.t, 1);
    EXPECT_EQ(flat.maxSlope.magnitude, 2.0);

    // A = 0, B != 0: one stationary point at -(2/L + C/B) for the slope, -(3/L + C/B) for
    // the curvature, used only strictly inside the interval.
    Coefficients linear = Transient(0, 1, 0, 0.9);
    const double slopePoint = -2 / std::log(0.9);
    linear.MaxSlopeOnInterval(10, 100);
    EXPECT_NEAR(linear.slopePoints[0], slopePoint, 1e-9);
    EXPECT_EQ(linear.slopePoints[1], -1);
    EXPECT_NEAR(linear.maxSlope.t, slopePoint, 1e-9);
    EXPECT_FALSE(linear.slopePointsDirty);
    linear.slopePoints[0] = 7;  // computed once per refill: a second interval reuses them
    linear.MaxSlopeOnInterval(0, 5);
    EXPECT_EQ(linear.slopePoints[0], 7);
    EXPECT_EQ(linear.maxSlope.t, 0);  // 7 lies outside [0, 5]
    linear.MaxCurvatureOnInterval(20, 100);
    EXPECT_NEAR(linear.curvaturePoints[0], -3 / std::log(0.9), 1e-9);
    EXPECT_NEAR(linear.maxCurvature.t, -3 / std::log(0.9), 1e-9);
    EXPECT_FALSE(linear.maxCurvatureStale);
}

TEST(SolveStopCrossing, FindsTheFirstSignChangeOrReportsNone) {
    // Without a transient the line d t + e crosses zero at -e/d.
    Coefficients line = Transient(0, 0, 0, 0.9, -0.5, 10);
    EXPECT_NEAR(JPM::SolveStopCrossing(line), 20, 1e-5);
    EXPECT_EQ(line.crossingCount, 0);

    Coefficients never = Transient(0, 0, 0, 0.9, 0.5, 10);
    EXPECT_EQ(JPM::SolveStopCrossing(never), -1);

    // A decaying bump under the line: G(t) = 6 - 0.1 t - 10 t 0.8^t dips below zero and
    // back while the line is still positive; the first crossing is inside the dip.
    Coefficients bump = Transient(0, 10, 0, 0.8, -0.1, 6);
    const double root = JPM::SolveStopCrossing(bump);
    const auto g = [&](double t) { return -0.1 * t + 6 - 10 * t * std::pow(0.8, t); };
    ASSERT_GT(root, 0);
    EXPECT_GT(g(std::floor(root) - 1), 0);
    EXPECT_LE(g(std::ceil(root)), 1e-3);
}

// Predictions from ordinary states: a rate of one step (no transient) and a zero
// velocity limit must give finite distances and no cruise steps.
TEST(PredictStopValue, DegenerateRatesAndLimitsStayFinite) {
    struct Case { double cruiseTime, brakeTime, limit; } cases[] = {
        {0.01, 0.01, -5},  // shorter than a step: decay factor 0
        {1.0, 1.0, 0},     // no velocity limit
        {1.0, 2.0, -1e-9},
    };
    for (const auto& c : cases) {
        JPM::ResponseProfile<double> cruise, brake;
        cruise.responseTime = c.cruiseTime;
        brake.responseTime = c.brakeTime;
        JPM::AxisState<double> axis;
        const double s = JPM::PredictStopValue(cruise, brake, axis, 3.0, -1.0, 0.5, c.limit, 0.02, 0.0);
        EXPECT_TRUE(std::isfinite(s)) << c.cruiseTime << " " << c.limit;
        EXPECT_TRUE(axis.distance.acceptGoals);
        if (std::abs(c.limit) < 1e-7) {
            EXPECT_EQ(axis.distance.goalSteps, 0);
        }
    }
    // Not-positive response times are refused by the estimate.
    Coefficients scratch;
    EXPECT_EQ(JPM::PredictMoveFromRest(scratch, false, 1.0, 1.0, 0.0, 1.0, 0.02, 0.0), 0);
}

TEST(PredictStopValue, EndValueAddsItsDistanceOverThePlannedSteps) {
    JPM::ResponseProfile<double> cruise, brake;
    cruise.responseTime = brake.responseTime = 1.0;
    JPM::AxisState<double> axis;
    const double atRest = JPM::PredictStopValue(cruise, brake, axis, 10.0, 0.0, 0.0, -5.0, 0.02, 0.0);
    const double toZero = JPM::PredictStopValue(cruise, brake, axis, 10.0, 0.0, 0.0, -5.0, 0.02, 1e-9);
    EXPECT_NEAR(toZero, atRest, 1e-7);  // an end value within 2^-23 adds nothing
    EXPECT_EQ(axis.distance.plannedSteps, 50);
    // A nonzero end value adds (m + n) * e * dt on top of the shifted prediction.
    const double toTwo = JPM::PredictStopValue(cruise, brake, axis, 10.0, 0.0, 0.0, -5.0, 0.02, 2.0);
    EXPECT_GT(toTwo, 0);
    EXPECT_TRUE(std::isfinite(toTwo));
}

TEST(ResponsePredictors, EdgeCases) {
    JPM::PeakCache<double> cache;
    int kind = 0;
    // Small error and velocity: no reversal, whatever the acceleration.
    EXPECT_EQ(JPM::PredictCrossing(cache, kind, 0.005, -0.005, 100.0, 2.0, 0.02), 0);
    EXPECT_EQ(kind, JPM::CrossingNone);
    // Moving toward the target from rest: no reversal ahead.
    EXPECT_EQ(JPM::PredictCrossing(cache, kind, 1.0, 0.0, 0.0, 2.0, 0.02), 0);
    EXPECT_EQ(kind, JPM::CrossingNone);
    // Moving away fast: the response reverses ahead.
    const double steps = JPM::PredictCrossing(cache, kind, 1.0, -5.0, 0.0, 5.0, 0.02);
    EXPECT_NE(kind, JPM::CrossingNone);
    EXPECT_GT(steps, 1);

    double at = -1;
    // At rest on the target: no peak.
    EXPECT_EQ(JPM::PredictPeak(cache, at, 0.0, 0.0, 0.0, 2.0, 0.02), 0);
    EXPECT_EQ(at, 0);
    // From rest toward a target the velocity peaks ahead, in the target's direction.
    const double peak = JPM::PredictPeak(cache, at, 10.0, 0.0, 0.0, 2.0, 0.02);
    EXPECT_GT(peak, 0);
    EXPECT_GT(at, 0);
    const double exponent = cache.exponent;
    EXPECT_EQ(JPM::PredictPeak(cache, at, 10.0, 0.0, 0.0, 2.0, 0.02), peak);
    EXPECT_EQ(cache.exponent, exponent);
}

}  // namespace
