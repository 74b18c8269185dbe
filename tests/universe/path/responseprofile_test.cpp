// Start-up constants, response rates and the profile caches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "universe/path/axisstate.h"
#include "universe/path/omegaconst.h"
#include "universe/path/responseprofile.h"

namespace {

using JPM::ResponseProfile;

// The published settling constants of both precisions.
TEST(SettleConstants, MatchTheWorkedValues) {
    const auto& d = JPM::SettleConstantsOf<double>();
    EXPECT_NEAR(d.settleRoot, -8.516603875609482, 1e-12);
    EXPECT_NEAR(d.settleBase, 5.439768454041597e-4, 1e-15);
    EXPECT_NEAR(d.settleOffsetNear, -11.516603875609482, 1e-12);
    EXPECT_NEAR(d.settleOffsetFar, -23.516603875609484, 1e-12);
    EXPECT_NEAR(d.peakAccelerationFactor, 2.07604431527149, 1e-12);
    // x = -(1 + c) is the 2% settling point of a triple pole.
    const double x = -d.settleExponent;
    EXPECT_NEAR((1 + x + x * x / 2) * std::exp(-x), 0.02, 1e-12);

    const auto& f = JPM::SettleConstantsOf<float>();
    EXPECT_FLOAT_EQ(f.settleRoot, -8.516603469848633f);
    EXPECT_FLOAT_EQ(f.peakAccelerationFactor, 2.0760440826416016f);
}

// Planners are built on several threads; every thread must see one set of constants.
TEST(SettleConstants, AreComputedOnceAcrossThreads) {
    std::vector<const JPM::SettleConstants<float>*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &JPM::SettleConstantsOf<float>(); });
    for (auto& t : threads)
        t.join();
    for (const auto* s : seen)
        EXPECT_EQ(s, seen[0]);
}

TEST(ResponseRate, WorkedValues) {
    const auto& k = JPM::SettleConstantsOf<double>();
    const auto formula = [&](double m) {
        return (1 - std::pow(k.settleBase, (12 * m - k.settleOffsetNear) / ((12 * m - k.settleOffsetFar) * m))) / 0.02;
    };
    struct Case { double responseTime; double rate; } cases[] = {
        {3.0, formula(150)},
        {0.05, formula(2)},
        {0.019, 50.0},   // shorter than a step: lands in one step
        {0.02, formula(1)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(JPM::RateOfResponseTime(c.responseTime, 0.02), c.rate, 1e-9) << c.responseTime;
    // For long responses the discrete rate tends to -ln(settleBase) / H.
    EXPECT_NEAR(JPM::RateOfResponseTime(3000.0, 0.02) * 3000.0, -std::log(k.settleBase), 1e-3);
}

// Inputs the setters refuse may still reach the formula through derived times; it must
// stay finite and positive rather than convert a huge or undefined quotient.
TEST(ResponseRate, DegenerateResponseTimesStayFinite) {
    const double inputs[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e30,
                             std::numeric_limits<double>::infinity()};
    for (double h : inputs) {
        const double rate = JPM::RateOfResponseTime(h, 0.02);
        EXPECT_TRUE(std::isfinite(rate) && rate > 0) << h;
    }
    const float longFloat = JPM::RateOfResponseTime(1e7f, 0.02f);
    EXPECT_TRUE(std::isfinite(longFloat) && longFloat > 0);
}

TEST(ResponseRate, RecomputesOnlyWhenAKeyMovesBeyondTolerance) {
    ResponseProfile<double> p;
    const double first = JPM::ResponseRate(p, 3.0, 0.02);
    p.rate = -5;  // a marker: untouched unless the rate is recomputed
    EXPECT_EQ(JPM::ResponseRate(p, 3.0 + 1e-7, 0.02), -5);
    EXPECT_EQ(JPM::ResponseRate(p, 3.0, 0.02 + 1e-7), -5);
    EXPECT_NE(JPM::ResponseRate(p, 3.0 + 1e-6, 0.02), -5);
    EXPECT_NEAR(p.rate, first, 1e-6);
}

// The gains belong to the order as well as to the rate: a switch from order 1 to order 2
// at the same rate must produce the acceleration gain order 1 never computed.
TEST(LeadGains, SwitchingOrderAtTheSameRateComputesTheNewGain) {
    ResponseProfile<double> p;
    const double r = 5.0, dt = 0.02;
    JPM::LeadGains(p, r, dt, 1);
    EXPECT_DOUBLE_EQ(p.leadGainVelocity, (3 - 2 * r * dt) / r);
    EXPECT_EQ(p.leadGainAcceleration, 0);
    JPM::LeadGains(p, r, dt, 2);
    EXPECT_DOUBLE_EQ(p.leadGainAcceleration, (3 - 3 * r * dt) / (r * r) + dt * dt);
}

TEST(ComputeResponseTimes, FloorsAndScales) {
    JPM::AxisState<double> axis;
    struct Case {
        double maxV, minV, maxA, minA, scale;
        double expected[4];
    } cases[] = {
        {10, -5, 5, -5, 1.0, {1.96, 0.98, 1.96, 0.98}},
        {0, 0, 0, 0, 1.0, {0.1, 0.1, 0.1, 0.1}},         // no limits: the floor
        {1, -1, 0, 0, 1.0, {9800, 9800, 9800, 9800}},    // accelerations below 1e-4 count as 1e-4
        {10, -10, 5, -5, 2.0, {1.96, 1.96, 3.92, 3.92}}, // braking profiles scaled
    };
    for (const auto& c : cases) {
        axis.maxVelocity = c.maxV;
        axis.minVelocity = c.minV;
        axis.maxAcceleration = c.maxA;
        axis.minAcceleration = c.minA;
        double t[4] = {0.1, 0.1, 0.1, 0.1};
        JPM::ComputeResponseTimes(t, axis, c.scale);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(t[k], c.expected[k], 1e-9) << c.maxV << " profile " << k;
    }
}

}  // namespace
