// The laws on a bare axis record, where their bookkeeping can be watched step by step.
#include <gtest/gtest.h>

#include <cmath>

#include "universe/path/controllaws.h"

namespace {

using Axis = JPM::AxisState<double>;
using Profile = JPM::ResponseProfile<double>;

// Held at 1 with a distance target of 10 the sum of 1 * 0.02 passes 10 on the 501st step:
// 500 additions of 0.02 stay just below 10 in double precision.
TEST(TrackingLaw, DistanceReachedOnTheStepThatCoversIt) {
    Axis axis;
    Profile profile;
    axis.distance.distanceMode = true;
    axis.distance.distanceTarget = 10;
    double x = 1;
    int reachedAt = 0;
    for (int n = 1; n <= 600 && !reachedAt; ++n) {
        JPM::TrackingLaw(x, profile, 0, false, axis, 1.0, 0.02);
        if (axis.statusFlags & JPM::StatusDistanceReached)
            reachedAt = n;
    }
    EXPECT_EQ(reachedAt, 501);
}

TEST(TrackingLaw, HoldLetsTheMotionDecayWhereItIs) {
    Axis axis;
    Profile profile;
    profile.responseTime = 0.5;
    double x = 0;
    for (int n = 0; n < 10; ++n)
        JPM::TrackingLaw(x, profile, 0, false, axis, 5.0, 0.02);
    const double moving = x;
    int restAt = 0;
    for (int n = 1; n <= 1000 && !restAt; ++n) {
        JPM::TrackingLaw(x, profile, 0, true, axis, 5.0, 0.02);
        if (axis.statusFlags & JPM::StatusHeldAtRest)
            restAt = n;
    }
    EXPECT_GT(restAt, 0);
    EXPECT_LT(std::abs(axis.velocity), 1e-7);
    EXPECT_GT(x, moving);
    EXPECT_LT(x, 5.0);  // came to rest short of the target it no longer heads for
}

TEST(TrackingLaw, TargetIsZeroAndDirectionTracking) {
    Axis axis;
    Profile profile;
    profile.responseTime = 0.01;
    axis.targetIsZero = true;
    axis.configFlags |= JPM::ConfigTrackDirection;
    axis.expectedDirection = +1;
    double x = 3;
    JPM::TrackingLaw(x, profile, 0, false, axis, 7.0, 0.02);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_TRUE(axis.statusFlags & JPM::StatusWrongDirection);  // heading down, expected up
    axis.targetIsZero = false;
    JPM::TrackingLaw(x, profile, 0, false, axis, 7.0, 0.02);
    EXPECT_FALSE(axis.statusFlags & JPM::StatusWrongDirection);
}

TEST(CruiseLaw, BrakeToStopBringsTheVelocityToZero) {
    Axis axis;
    Profile profile;
    profile.responseTime = 0.5;
    axis.maxVelocity = 10;
    axis.minVelocity = -10;
    axis.velocity = 8;
    axis.brakeToStop = true;
    double x = 0;
    for (int n = 0; n < 200; ++n)
        JPM::CruiseLaw(x, profile, axis, 100.0, 0.02);
    EXPECT_NEAR(axis.velocity, 0, 1e-6);
    EXPECT_EQ(axis.lastPosition, x);
}

}  // namespace
