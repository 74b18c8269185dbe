// Behaviour every planner kind shares: construction, tracking, feed-forward, settings.
// Included by one test file per group of kinds, after it has named the group PlannerKinds:
// the nine kinds in one file took minutes to compile.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "logcapture.h"
#include "plannerkinds.h"

namespace {

using namespace PlannerTest;

template <class P>
class Planner : public ::testing::Test {};
TYPED_TEST_SUITE(Planner, PlannerKinds, KindNames);

// The values a fresh planner reports, per kind and precision.
TYPED_TEST(Planner, FreshPlannerReportsItsWorkedValues) {
    using P = TypeParam;
    using R = RealOf<P>;
    P p;
    const bool switched = p.IsSwitched();
    EXPECT_EQ(switched, !requires { P::ProfileCount; });
    EXPECT_FALSE(p.HasLimits());
    EXPECT_EQ(p.GetStepTime(), R(0.02));
    EXPECT_EQ(p.GetPeakAccelerationFactor(), JPM::SettleConstantsOf<R>().peakAccelerationFactor);
    EXPECT_NEAR(p.GetPeakAccelerationFactor(), 2.0760443, 1e-6);
    for (int i = 0; i < P::Axes; ++i) {
        EXPECT_EQ(p.GetLawIndex(i), switched ? 2 : 0);
        EXPECT_EQ(p.GetAxisResponseTime(i, 2), R(3.0));
        EXPECT_EQ(p.GetAxisGoalTolerance(i), R(0.01));
        EXPECT_EQ(p.GetAxisDistanceTolerance(i), R(1e-5));
        EXPECT_EQ(p.GetAxisPositionTolerance(i), R(1e-4));
        EXPECT_TRUE(p.IsAxisActive(i));
    }
    // Before any braking rate exists: max 0, min -1 (switched); plain planners answer 0.
    EXPECT_EQ(p.GetMaxBrakeRate(), R(0));
    EXPECT_EQ(p.GetMinBrakeRate(), switched ? R(-1) : R(0));
    // Switched planners report response times per profile only; a shared plain profile
    // reports on axis 0 only.
    const auto times = p.GetResponseTimes();
    for (int i = 0; i < P::Axes; ++i) {
        const bool reported = !switched && (i == 0 || !std::is_same_v<P, PlainVec3CTT>);
        EXPECT_EQ(At<P>(times, i), reported ? 3.0 : 0.0) << i;
    }
    if (!switched) {
        EXPECT_EQ(p.EstimateMoveDistance(0, R(1), R(1), R(1), R(1), R(0)), R(0));
    }

    // After a step the profiles hold the rate of their response time in the kind's precision.
    MakeTracking(p, 3.0);
    auto x = Uniform<P>(0);
    auto target = Uniform<P>(1);
    p.Step(x, target);
    const R rate = JPM::RateOfResponseTime(R(3), R(0.02));
    if constexpr (requires { P::ProfileCount; })
        EXPECT_EQ(p.profiles[0].rate, rate);
    else
        EXPECT_EQ(p.ProfilesOf(0)[2].rate, rate);
    EXPECT_NEAR(static_cast<double>(rate), 2.4281083184002403, 1e-5);
}

// From rest the triple pole approaches a fixed target monotonically and is within 2% of
// the step after its response time.
TYPED_TEST(Planner, TrackingFromRestSettlesWithinTwoPercentWithoutOvershoot) {
    using P = TypeParam;
    for (double h : {3.0, 0.5, 0.1}) {
        P p;
        MakeTracking(p, h);
        auto x = Uniform<P>(0);
        auto target = Spread<P>(10);
        const int steps = static_cast<int>(h / 0.02 + 0.5);
        for (int n = 1; n <= steps; ++n) {
            auto before = x;
            p.Step(x, target);
            for (int i = 0; i < P::Axes; ++i) {
                ASSERT_GE(At<P>(x, i), At<P>(before, i)) << "h " << h << " step " << n << " axis " << i;
                ASSERT_LE(At<P>(x, i), At<P>(target, i)) << "h " << h << " step " << n << " axis " << i;
            }
        }
        for (int i = 0; i < P::Axes; ++i)
            EXPECT_GE(At<P>(x, i), 0.98 * At<P>(target, i) - 1e-4 * (i + 1)) << "h " << h << " axis " << i;
    }
}

TYPED_TEST(Planner, ResponseShorterThanAStepLandsInOneStep) {
    using P = TypeParam;
    P p;
    MakeTracking(p, 0.01);
    auto x = Spread<P>(1);
    auto target = Spread<P>(4);
    p.Step(x, target);
    for (int i = 0; i < P::Axes; ++i) {
        EXPECT_NEAR(At<P>(x, i), 4.0 * (i + 1), 1e-5 * (i + 1));
        EXPECT_NEAR(p.axes[i].velocity, 3.0 * (i + 1) / 0.02, 1e-3 * (i + 1));
    }
}

// Order-1 lead follows a constant-velocity target and order-2 lead a constant-acceleration
// target without standing error, also right after the order switched from 1 to 2.
TYPED_TEST(Planner, LeadTermsLeaveNoStandingErrorAcrossAnOrderSwitch) {
    using P = TypeParam;
    P p;
    MakeTracking(p, 0.5);
    auto x = Uniform<P>(0);
    auto target = Uniform<P>(1);
    const double dt = 0.02;
    const auto run = [&](int steps) {
        for (int n = 0; n < steps; ++n) {
            p.Step(x, target);
            // The switched step moves its target itself; the plain one leaves it to the owner.
            if (!p.IsSwitched()) {
                const auto v = p.GetTargetVelocity();
                for (int i = 0; i < P::Axes; ++i)
                    JPM::Component(target, i) += static_cast<RealOf<P>>(dt * At<P>(v, i));
            }
        }
    };
    const auto error = [&] {
        double worst = 0;
        for (int i = 0; i < P::Axes; ++i)
            worst = std::max(worst, std::abs(At<P>(target, i) - At<P>(x, i)) / std::max(1.0, std::abs(At<P>(target, i))));
        return worst;
    };
    const double tolerance = std::is_same_v<RealOf<P>, float> ? 1e-5 : 1e-9;

    p.SetFeedForwardOrder(1);
    p.SetTargetVelocity(Spread<P>(2));
    run(300);
    EXPECT_LT(error(), tolerance) << "order 1";

    p.SetFeedForwardOrder(2);
    p.SetTargetAcceleration(Spread<P>(0.5));
    run(300);
    EXPECT_LT(error(), tolerance) << "order 2 after a switch from 1";
}

// Zero or negative step times and response times would divide by zero or never finish a
// frame: they are refused, logged, and the planner keeps stepping with finite values.
TYPED_TEST(Planner, RefusesUnusableSettingsAndKeepsStepping) {
    using P = TypeParam;
    using R = RealOf<P>;
    const R nan = std::numeric_limits<R>::quiet_NaN();
    const R inf = std::numeric_limits<R>::infinity();
    struct Case { const char* operation; void (*apply)(P&, R); } cases[] = {
        {"SetStepTime", [](P& p, R v) { p.SetStepTime(v); }},
        {"SetResponseTime", [](P& p, R v) { p.SetResponseTime(v); }},
        {"SetMinResponseTime", [](P& p, R v) { p.SetMinResponseTime(v); }},
        {"SetRate", [](P& p, R v) { p.SetRate(v); }},
    };
    for (const auto& c : cases) {
        for (R bad : {R(0), R(-1), nan, inf}) {
            P p;
            TestLog::Capture log;
            c.apply(p, bad);
            EXPECT_TRUE(log.Heard(std::string("::") + c.operation + "(): Invalid")) << c.operation << " " << bad;
            EXPECT_EQ(p.GetStepTime(), R(0.02));
            EXPECT_EQ(p.GetAxisResponseTime(0, 0), R(3));
            EXPECT_EQ(p.minResponseTime, R(0.1));
            MakeTracking(p, 0.5);
            auto x = Uniform<P>(0);
            auto target = Uniform<P>(1);
            for (int n = 0; n < 50; ++n)
                p.Step(x, target);
            EXPECT_TRUE(AllFinite(p, x)) << c.operation << " " << bad;
        }
    }
    P p;
    TestLog::Capture log;
    p.SetFeedForwardOrder(3);
    EXPECT_TRUE(log.Heard("::SetFeedForwardOrder(): Invalid order 3"));
    EXPECT_EQ(p.feedForwardOrder, 0);
}

TYPED_TEST(Planner, AxisIndicesOutsideThePlannerAreRefused) {
    using P = TypeParam;
    P p;
    TestLog::Capture log;
    p.SetAxisActive(P::Axes, false);
    p.SetAxisMotionValue(1, -1, 5);
    EXPECT_TRUE(log.Heard("::SetAxisActive(): Invalid axis"));
    EXPECT_TRUE(log.Heard("::SetAxisMotionValue(): Invalid axis -1"));
    EXPECT_EQ(p.GetAxisGoalTolerance(7), 0);
    for (int i = 0; i < P::Axes; ++i)
        EXPECT_TRUE(p.IsAxisActive(i));
}

// Index 0..4 address velocity, acceleration, jerk, integral and last value; others nothing.
TYPED_TEST(Planner, MotionValuesAreAddressedByIndex) {
    using P = TypeParam;
    P p;
    for (int index = 0; index <= 5; ++index)
        p.SetMotionValue(Spread<P>(index + 1), index);
    const int last = P::Axes - 1;
    p.SetAxisMotionValue(1, last, 42);  // index before axis
    EXPECT_EQ(At<P>(p.GetVelocity(), last), 1.0 * P::Axes);
    EXPECT_EQ(At<P>(p.GetAcceleration(), last), 42.0);
    EXPECT_EQ(At<P>(p.GetJerk(), 0), 3.0);
    EXPECT_EQ(p.axes[0].positionIntegral, 4);
    EXPECT_EQ(p.axes[0].lastPosition, 5);
    EXPECT_EQ(At<P>(p.GetMotionValue(5), 0), 0.0);
}

}  // namespace
