// The switched planners: cruising at the limit, stopping on a point, distance moves,
// the closed-form stop value, moving targets and degenerate limits. Included by one test
// file per group of switched kinds, after it has named the group PlannerKinds.
#include <gtest/gtest.h>

#include <cmath>

#include "logcapture.h"
#include "plannerkinds.h"

namespace {

using namespace PlannerTest;

template <class P>
class SwitchedPlanner : public ::testing::Test {
protected:
    using R = RealOf<P>;
    static constexpr bool Float = std::is_same_v<R, float>;
    // Relative accuracy the precision can keep over thousands of steps.
    static constexpr double Loose = Float ? 2e-4 : 1e-7;

    P planner;

    void Limits(double velocity, double acceleration) {
        planner.SetLimits(Uniform<P>(velocity), Uniform<P>(velocity), Uniform<P>(acceleration),
                          Uniform<P>(acceleration));
    }
    // Steps `value` toward `target` until it rests there (or `maxSteps` ran out).
    int StepToRest(ValueOf<P>& value, ValueOf<P>& target, int maxSteps) {
        for (int n = 1; n <= maxSteps; ++n) {
            planner.Step(value, target);
            bool resting = true;
            for (int i = 0; i < P::Axes; ++i)
                resting = resting && std::abs(At<P>(target, i) - At<P>(value, i)) < 1e-6 * (1 + std::abs(At<P>(target, i))) &&
                          std::abs(planner.axes[i].velocity) < 1e-5;
            if (resting)
                return n;
        }
        return maxSteps;
    }
};
TYPED_TEST_SUITE(SwitchedPlanner, PlannerKinds, KindNames);

TYPED_TEST(SwitchedPlanner, CruisesAtItsLimitAndStopsOnThePoint) {
    using P = TypeParam;
    struct Case { double target, velocity, acceleration; } cases[] = {
        {100, 10, 5}, {-100, 10, 5}, {30, 4, 50}, {-2, 10, 5},
    };
    for (const auto& c : cases) {
        this->planner = P();
        this->Limits(c.velocity, c.acceleration);
        auto x = Uniform<P>(0);
        const auto target = Spread<P>(c.target);
        double fastest[3] = {};
        for (int n = 0; n < 5000; ++n) {
            auto y = target;
            this->planner.Step(x, y);
            for (int i = 0; i < P::Axes; ++i) {
                const double v = this->planner.axes[i].velocity;
                fastest[i] = std::max(fastest[i], std::abs(v));
                ASSERT_LE(std::abs(v), c.velocity * (1 + this->Loose)) << c.target << " step " << n;
                // Never past the point, measured along the direction of travel.
                ASSERT_LE(At<P>(x, i) / At<P>(target, i), 1 + this->Loose) << c.target << " step " << n;
            }
        }
        for (int i = 0; i < P::Axes; ++i) {
            EXPECT_NEAR(At<P>(x, i), At<P>(target, i), std::abs(At<P>(target, i)) * this->Loose) << c.target;
            if (std::abs(At<P>(target, i)) >= 30) {
                EXPECT_NEAR(fastest[i], c.velocity, c.velocity * 1e-4) << c.target << ": reaches its cruise";
            }
        }
    }
}

// With the solved velocity the final deceleration is timed so that the travelled distance
// ends on the target within the goal tolerance, and the value at its end value.
TYPED_TEST(SwitchedPlanner, DistanceMoveEndsWithinItsGoalTolerance) {
    using P = TypeParam;
    for (double distance : {5.0, 50.0, 500.0}) {
        this->planner = P();
        this->Limits(5, 5);
        for (int i = 0; i < P::Axes; ++i)
            this->planner.SetAxisUseSolvedVelocity(i, true);
        const auto distances = Spread<P>(distance);
        this->planner.StartDistanceMove(distances);
        auto speed = Uniform<P>(0);
        auto cruise = Uniform<P>(20);
        for (int n = 0; n < 6000; ++n)
            this->planner.Step(speed, cruise);
        for (int i = 0; i < P::Axes; ++i) {
            const double tolerance = this->planner.GetAxisGoalTolerance(i);
            EXPECT_NEAR(this->planner.GetAxisTravelled(i), At<P>(distances, i), tolerance) << distance << " axis " << i;
            EXPECT_NEAR(At<P>(speed, i), 0, tolerance) << distance;
            EXPECT_TRUE(this->planner.TestAxisStatusMask(JPM::StatusGoalReached, i)) << distance;
            EXPECT_EQ(this->planner.axes[i].distance.distanceState, 3) << distance;
        }
    }
}

TYPED_TEST(SwitchedPlanner, DistanceTargetsRestartEndAndCancel) {
    using R = RealOf<TypeParam>;
    auto& p = this->planner;
    const auto& d = p.axes[0].distance;
    p.StartAxisDistanceMove(0, R(10), R(0));
    EXPECT_TRUE(p.IsAxisDistanceMoveActive(0));
    p.axes[0].distance.travelled = 3;
    p.axisDirty[0] = false;
    p.StartAxisDistanceMove(0, R(10.000001), R(0));  // the same target again: nothing changes
    EXPECT_EQ(d.travelled, R(3));
    EXPECT_FALSE(p.axisDirty[0]);
    p.StartAxisDistanceMove(0, R(12), R(0));         // a new target restarts the distance
    EXPECT_EQ(d.travelled, R(0));
    EXPECT_TRUE(p.axisDirty[0]);
    p.StartAxisDistanceMove(0, R(0), R(0));          // a zero target ends the move
    EXPECT_FALSE(p.IsAxisDistanceMoveActive(0));
    EXPECT_EQ(d.distanceState, 0);
    p.StartAxisDistanceMove(0, R(4), R(1));
    p.CancelAxisDistanceMove(0);
    EXPECT_FALSE(p.IsAnyDistanceMoveActive());
    EXPECT_EQ(p.GetAxisDistanceTarget(0), R(0));
    EXPECT_EQ(p.GetAxisMoveEndValue(0), R(0));
}

// The closed form predicts the distance that stepping the laws to rest covers, from a
// cruise long enough to skip the root search and from one short enough to need it.
TYPED_TEST(SwitchedPlanner, StopValueMatchesSteppingTheLawsToRest) {
    using P = TypeParam;
    for (double cruise : {20.0, 5.0}) {
        this->planner = P();
        this->Limits(5, 5);
        this->planner.SetStopValueEnabled(true);
        auto x = Uniform<P>(0);
        auto y = Spread<P>(cruise);
        for (int n = 0; n < 1000; ++n)
            this->planner.Step(x, y);
        const auto predicted = this->planner.GetStopValue();

        P stepped = this->planner;
        auto rest = Uniform<P>(0);
        double travelled[3] = {};
        for (int n = 0; n < 5000; ++n) {
            auto target = rest;
            stepped.Step(x, target);
            for (int i = 0; i < P::Axes; ++i)
                travelled[i] += At<P>(x, i) * 0.02;
        }
        for (int i = 0; i < P::Axes; ++i)
            EXPECT_NEAR(At<P>(predicted, i), travelled[i], travelled[i] * 0.01) << cruise << " axis " << i;
    }
}

TYPED_TEST(SwitchedPlanner, StopValueIsCachedUntilTheAxisIsDirty) {
    using R = RealOf<TypeParam>;
    auto& p = this->planner;
    this->Limits(5, 5);
    p.StartAxisDistanceMove(0, R(100), R(0));
    p.axes[0].lastPosition = R(10);
    const R first = p.GetAxisStopValue(0, false);
    EXPECT_GT(first, R(0));
    p.axes[0].lastPosition = R(5);
    EXPECT_EQ(p.GetAxisStopValue(0, false), first);  // clean: cached
    p.axes[0].distance.goalActive = true;
    p.MarkAxisDirty(0);
    EXPECT_EQ(p.GetAxisStopValue(0, false), first);  // final deceleration: cached unless forced
    EXPECT_LT(p.GetAxisStopValue(0, true), first);
}

// A target moving at constant velocity below the limit is followed without lag once the
// order-1 lead is on; without it the tracking lag 3v/r remains.
TYPED_TEST(SwitchedPlanner, FollowsAMovingTarget) {
    using P = TypeParam;
    for (int order : {0, 1}) {
        this->planner = P();
        this->Limits(10, 5);
        this->planner.SetFeedForwardOrder(order);
        this->planner.SetTargetVelocity(Uniform<P>(3));
        auto x = Uniform<P>(0);
        auto y = Spread<P>(5);
        for (int n = 0; n < 1500; ++n)
            this->planner.Step(x, y);
        for (int i = 0; i < P::Axes; ++i) {
            EXPECT_NEAR(this->planner.axes[i].velocity, 3, 1e-4) << order;
            const double lag = At<P>(y, i) - At<P>(x, i);
            if (order == 1) {
                EXPECT_NEAR(lag, 0, 1e-3 * (this->Float ? 10 : 1)) << "axis " << i;
            } else {
                EXPECT_GT(lag, 1) << "axis " << i;
            }
        }
    }
}

// No limits at all: the response times take their floor, the stop model takes no cruise
// steps, and nothing becomes infinite or not-a-number.
TYPED_TEST(SwitchedPlanner, ZeroLimitsStayFinite) {
    using P = TypeParam;
    using R = RealOf<P>;
    auto& p = this->planner;
    this->Limits(0, 0);
    EXPECT_EQ(p.GetAxisResponseTime(0, 0), R(0.1));
    p.StartDistanceMove(Uniform<P>(10));
    p.SetStopValueEnabled(true);
    auto x = Uniform<P>(1);
    auto y = Uniform<P>(5);
    for (int n = 0; n < 2000; ++n) {
        p.Step(x, y);
        ASSERT_TRUE(AllFinite(p, x)) << n;
    }
    for (int i = 0; i < P::Axes; ++i) {
        p.axes[i].lastPosition = R(2);
        p.axes[i].distance.goalActive = false;
        p.MarkAxisDirty(i);
        EXPECT_TRUE(std::isfinite(p.GetAxisStopValue(i, true)));
        EXPECT_EQ(p.axes[i].distance.goalSteps, 0);
        EXPECT_TRUE(std::isfinite(p.EstimateMoveDistance(i, R(1), R(0), R(0), R(1), R(0))));
        EXPECT_TRUE(std::isfinite(p.EstimateMoveDistance(i, R(1), R(3), R(0), R(1), R(0))));
    }
    TestLog::Capture log;
    EXPECT_EQ(p.EstimateMoveDistance(0, R(1), R(3), R(1), R(0), R(0)), R(0));
    EXPECT_TRUE(log.Heard("OmegaSwitched::EstimateMoveDistance(): Invalid input"));
    p.SetLimits(Uniform<P>(std::numeric_limits<double>::infinity()), Uniform<P>(1), Uniform<P>(1), Uniform<P>(1));
    EXPECT_TRUE(log.Heard("OmegaSwitched::SetLimits(): Invalid value inf"));
    p.SetBrakeTimeScale(Uniform<P>(0));
    EXPECT_TRUE(log.Heard("OmegaSwitched::SetBrakeTimeScale(): Invalid brake time scale 0"));
}

}  // namespace
