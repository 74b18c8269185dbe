// Tests for zynlib/posrot.h and zynlib/box.h: position-rotations, circles, boxes and their text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "logcapture.h"
#include "zynlib/math/box.h"
#include "zynlib/math/posrot.h"
#include "zynlib/math/random.h"

namespace {

using Math::Box;
using Math::Circle;
using Math::Matrix44;
using Math::PosRot;
using Math::Vector3;
using Math::Velocity;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// FastLength is within about 0.1 % of the exact length.
constexpr float kFast = 1.5e-3f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A rotation of 90 degrees about y (forward turns to +x) with a translation.
Matrix44 TurnedMatrix(float scale) {
    return Matrix44::FromRows({0, 0, -scale, 0}, {0, scale, 0, 0}, {scale, 0, 0, 0}, {5, 6, 7, 1});
}

// ---- PosRot

TEST(PosRotSet, RemovesScaleAndKeepsTranslation) {
    const PosRot plain = PosRot::FromMatrix(TurnedMatrix(1));
    const PosRot scaled = PosRot::FromMatrix(TurnedMatrix(2));
    for (const PosRot* p : {&plain, &scaled}) {
        ExpectNear(p->right, {0, 0, -1}, 0);
        ExpectNear(p->up, {0, 1, 0}, 0);
        ExpectNear(p->forward, {1, 0, 0}, 0);
        // The whole fourth row, w included.
        EXPECT_EQ(p->position.x, 5);
        EXPECT_EQ(p->position.z, 7);
        EXPECT_EQ(p->position.w, 1);
        EXPECT_EQ(p->right.w, 0);
    }
}

TEST(PosRotSet, KeepsShearInTheAxes) {
    const PosRot p = PosRot::FromMatrix(Matrix44::FromRows({1, 0, 0, 0}, {3, 3, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}));
    ExpectNear(p.up, {0.70710677f, 0.70710677f, 0}, 1e-6f);
}

TEST(PosRotSet, DegenerateMatrixGivesIdentityAndLogsTheMatrix) {
    TestLog::Capture capture;
    PosRot p = PosRot::FromMatrix(TurnedMatrix(1));
    EXPECT_FALSE(p.Set(Matrix44::FromRows({1, 0, 0, 0}, {0, 0.00005f, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1})));
    EXPECT_TRUE(p.IsIdentity());
    EXPECT_EQ(p.position.w, 0);
    EXPECT_TRUE(capture.Heard("PosRot::Set() matrix-decompose failed(\n"
                              "1.000000\t0.000000\t0.000000\t0.000000\n"
                              "0.000000\t0.000050\t0.000000\t0.000000\n"
                              "0.000000\t0.000000\t1.000000\t0.000000\n"
                              "5.000000\t6.000000\t7.000000\t1.000000\n)\n"));
    int failures = 0;
    for (const auto& m : capture.Messages())
        failures += m.text.find("matrix-decompose failed") != std::string::npos;
    EXPECT_EQ(failures, 1);
}

TEST(PosRotSet, NonFiniteMatrixIsRefusedLikeADegenerateOne) {
    TestLog::Capture capture;
    const Matrix44 cases[] = {
        Matrix44::FromRows({kNaN, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}),
        Matrix44::FromRows({1, 0, 0, 0}, {0, kInf, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}),
        Matrix44::FromRows({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {kNaN, 0, 0, 1}),
    };
    for (const Matrix44& m : cases) {
        PosRot p;
        EXPECT_FALSE(p.Set(m));
        EXPECT_TRUE(p.IsIdentity());
    }
    EXPECT_TRUE(capture.Heard("matrix-decompose failed"));
}

TEST(PosRotText, WritesEveryNumberWithSixDecimals) {
    const PosRot p = PosRot::FromMatrix(TurnedMatrix(1));
    EXPECT_EQ(p.ToString(),
              "Pos(5.000000 6.000000 7.000000) Rot(Forward(1.000000 0.000000 0.000000) "
              "Up(0.000000 1.000000 0.000000) Right(0.000000 0.000000 -1.000000))");
    EXPECT_EQ(PosRot().ToAnglesString(), "Pos(0.000000 0.000000 0.000000) Rot(0.000000 0.000000 0.000000)");
    // yaw = -atan2(-forward.x, forward.z) = -atan2(-1, 0).
    EXPECT_EQ(p.ToAnglesString(), "Pos(5.000000 6.000000 7.000000) Rot(1.570796 0.000000 0.000000)");
    const Velocity v{{1, -2, 3.5f}, {0, 0.25f, 0}};
    EXPECT_EQ(v.ToString(), "Linear(1.000000 -2.000000 3.500000) Angular(0.000000 0.250000 0.000000)");
    const Circle c{PosRot(), 2.5f, true};
    EXPECT_EQ(c.ToString(),
              "Center: Pos(0.000000 0.000000 0.000000) Rot(Forward(0.000000 0.000000 1.000000) "
              "Up(0.000000 1.000000 0.000000) Right(1.000000 0.000000 0.000000))\nRadius: 2.500000\n"
              "Horizontal: true");
}

TEST(PosRotText, TextFormsRoundTrip) {
    // An oblique rotation, so every axis has three non-zero components.
    const float c = std::cos(0.7f);
    const float s = std::sin(0.7f);
    PosRot p = PosRot::FromMatrix(Matrix44::FromRows({c, 0, -s, 0}, {s * s, c, s * c, 0}, {s * c, -s, c * c, 0},
                                                     {-1234.5f, 0.125f, 98765.4f, 1}));
    PosRot readPosRot;
    ASSERT_TRUE(PosRot::FromString(p.ToString(), readPosRot));
    ExpectNear(readPosRot.position, p.position, 0.01f);
    ExpectNear(readPosRot.right, p.right, 2e-6f);
    ExpectNear(readPosRot.up, p.up, 2e-6f);
    ExpectNear(readPosRot.forward, p.forward, 2e-6f);

    const Circle circle{p, 17.25f, true};
    Circle readCircle;
    ASSERT_TRUE(Circle::FromString(circle.ToString(), readCircle));
    ExpectNear(readCircle.center.position, p.position, 0.01f);
    ExpectNear(readCircle.center.up, p.up, 2e-6f);
    EXPECT_EQ(readCircle.radius, 17.25f);
    EXPECT_TRUE(readCircle.horizontal);

    const Velocity velocity{{1.5f, -2.25f, 1e6f}, {-0.001f, 0, 3}};
    Velocity readVelocity;
    ASSERT_TRUE(Velocity::FromString(velocity.ToString(), readVelocity));
    EXPECT_EQ(readVelocity.ToString(), velocity.ToString());

    const Box box({1, 2.5f, 3}, {-4, 5, 1e5f});
    Box readBox;
    ASSERT_TRUE(Box::FromString(box.ToString(), readBox));
    EXPECT_EQ(readBox.ToString(), box.ToString());
}

TEST(PosRotText, MalformedTextsAreLoggedAndGiveNeutralValues) {
    TestLog::Capture capture;
    const std::string good = PosRot().ToString();
    const std::string badPosRots[] = {
        "",
        good + " ",                          // trailing text
        good.substr(0, good.size() - 1),     // cut short
        "Pos(1 2) Rot(Forward(0 0 1) Up(0 1 0) Right(1 0 0))",
        "Pos(1.0 2.0 x) Rot(Forward(0 0 1) Up(0 1 0) Right(1 0 0))",
        "Pos(+1 2 3) Rot(Forward(0 0 1) Up(0 1 0) Right(1 0 0))",
        "Pos(1e999 2 3) Rot(Forward(0 0 1) Up(0 1 0) Right(1 0 0))",   // beyond float
        "pos(1 2 3) Rot(Forward(0 0 1) Up(0 1 0) Right(1 0 0))",
    };
    for (const std::string& text : badPosRots) {
        PosRot p = PosRot::FromMatrix(TurnedMatrix(1));
        EXPECT_FALSE(PosRot::FromString(text, p)) << text;
        EXPECT_TRUE(p.IsIdentity()) << text;
    }
    EXPECT_TRUE(capture.Heard("PosRot::FromString(): malformed text 'pos(1 2 3)"));

    Circle circle{PosRot::FromMatrix(TurnedMatrix(1)), 3, true};
    EXPECT_FALSE(Circle::FromString(Circle{}.ToString() + "x", circle));
    EXPECT_FALSE(Circle::FromString("Center: " + good + "\nRadius: 1.000000\nHorizontal: maybe", circle));
    EXPECT_EQ(circle.radius, 0);
    EXPECT_FALSE(circle.horizontal);
    EXPECT_TRUE(circle.center.IsIdentity());
    EXPECT_TRUE(capture.Heard("Circle::FromString(): malformed text"));

    Velocity velocity{{1, 1, 1}, {1, 1, 1}};
    EXPECT_FALSE(Velocity::FromString("Linear(1 2 3) Angular(1 2 3", velocity));
    EXPECT_EQ(velocity.linear.x, 0);
    EXPECT_TRUE(capture.Heard("Velocity::FromString(): malformed text"));

    Box box({1, 1, 1}, {2, 2, 2});
    EXPECT_FALSE(Box::FromString("max: 1 1 1, centre: 0 0 0, radius: 1", box));
    EXPECT_EQ(box.radius, 0);
    EXPECT_EQ(box.halfExtents.x, 0);
    EXPECT_TRUE(capture.Heard("Box::FromString(): malformed text"));
}

TEST(PosRotText, DegenerateAxesInTextFallBackThroughSet) {
    TestLog::Capture capture;
    PosRot p;
    EXPECT_TRUE(PosRot::FromString(
        "Pos(1.000000 2.000000 3.000000) Rot(Forward(0 0 1) Up(0 0 0) Right(1 0 0))", p));
    EXPECT_TRUE(p.IsIdentity());
    EXPECT_TRUE(capture.Heard("matrix-decompose failed"));
}

// ---- Circle

TEST(Circle, PointsRunFromRightTowardsForwardOrUp) {
    const PosRot center = PosRot::FromMatrix(TurnedMatrix(1));   // right (0,0,-1), up (0,1,0), forward (1,0,0)
    const Circle horizontal{center, 2, true};
    const Circle vertical{center, 2, false};
    ExpectNear(horizontal.PointAt(0), {5, 6, 5}, 1e-6f, "start on right");
    ExpectNear(horizontal.PointAt(0.25f), {7, 6, 7}, 1e-5f, "quarter on forward");
    ExpectNear(vertical.PointAt(0.25f), {5, 8, 7}, 1e-5f, "quarter on up");
    ExpectNear(vertical.PointAt(0.5f), {5, 6, 9}, 1e-5f, "half opposite right");
    ExpectNear(horizontal.PointAt(1), horizontal.PointAt(0), 1e-5f, "full turn");
}

// ---- Box

const Box kUnitCube({1, 1, 1}, {0, 0, 0});

TEST(Box, FacesCountForContainmentAndIntersectionButNotForCubeOverlap) {
    EXPECT_TRUE(kUnitCube.ContainsPoint({1, 0, -1}));
    EXPECT_FALSE(kUnitCube.ContainsPoint({1.0001f, 0, 0}));
    const Box neighbour({1, 1, 1}, {2, 0, 0});
    EXPECT_TRUE(kUnitCube.Intersects(neighbour));
    EXPECT_TRUE(neighbour.Intersects(kUnitCube));
    EXPECT_FALSE(kUnitCube.Intersects(Box({1, 1, 1}, {2.001f, 0, 0})));
    EXPECT_FALSE(kUnitCube.OverlapsCube({1, 0, 0}, 0));
    EXPECT_FALSE(kUnitCube.OverlapsCube({1.5f, 0, 0}, 0.5f));
    EXPECT_TRUE(kUnitCube.OverlapsCube({1.5f, 0, 0}, 0.5001f));
    // w takes no part.
    EXPECT_TRUE(kUnitCube.ContainsPoint({0, 0, 0, 99}));
}

TEST(Box, RadiusUsesTheFastLength) {
    EXPECT_NEAR(Box({3, 4, 12}, {}).radius, 13, 13 * kFast);
    EXPECT_EQ(Box({0, 0, 0}, {1, 2, 3}).radius, 0);
    EXPECT_EQ(Box({kInf, 0, 0}, {}).radius, kInf);
    EXPECT_TRUE(std::isnan(Box({kNaN, 0, 0}, {}).radius));
    EXPECT_EQ(Box().radius, 0);
}

TEST(Box, IntersectGivesTheOverlapOrTheZeroBox) {
    Box a = kUnitCube;
    a.Intersect(Box({1, 1, 1}, {1.5f, 0.5f, 0}));
    ExpectNear(a.GetMin(), {0.5f, -0.5f, -1}, 0);
    ExpectNear(a.GetMax(), {1, 1, 1}, 0);
    EXPECT_GT(a.radius, 0);

    Box b({1, 2, 3}, {4, 5, 6});
    b.Intersect(Box({1, 1, 1}, {40, 5, 6}));
    ExpectNear(b.halfExtents, {0, 0, 0}, 0);
    ExpectNear(b.center, {0, 0, 0}, 0);
    EXPECT_EQ(b.radius, 0);
}

TEST(Box, TransformTakesAllCornersAndDividesByW) {
    const Box box({1, 2, 3}, {10, 0, 0});
    const Box turned = box.Transformed(PosRot::FromMatrix(TurnedMatrix(1)));
    // Local x goes to -z, local z to +x, then the translation (5, 6, 7).
    ExpectNear(turned.center, {5, 6, -3}, 1e-5f);
    ExpectNear(turned.halfExtents, {3, 2, 1}, 1e-5f);
    EXPECT_NEAR(turned.radius, std::sqrt(14.0f), std::sqrt(14.0f) * kFast);

    // A rotation of 45 degrees about z grows the box to hold the turned corners.
    const float h = std::sqrt(0.5f);
    const Box spun = kUnitCube.Transformed(Matrix44::FromRows({h, h, 0, 0}, {-h, h, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}));
    ExpectNear(spun.halfExtents, {2 * h, 2 * h, 1}, 1e-6f);

    // A w of 2 on every corner halves the result.
    const Box halved = box.Transformed(Matrix44::FromRows({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 2}));
    ExpectNear(halved.center, {5, 0, 0}, 0);
    ExpectNear(halved.halfExtents, {0.5f, 1, 1.5f}, 0);
}

TEST(Box, IdentityPosRotLeavesTheBoxAlone) {
    Box box({1, 2, 3}, {4, 5, 6});
    box.radius = 123;   // a stale radius shows that nothing was recomputed
    const Box copy = box.Transformed(PosRot());
    EXPECT_EQ(copy.radius, 123);
    box.TransformIfNotIdentity(PosRot());
    EXPECT_EQ(box.radius, 123);
    box.TransformIfNotIdentity(PosRot::FromMatrix(TurnedMatrix(1)));
    EXPECT_NE(box.radius, 123);
}

TEST(Box, MergeTakesInTheOtherBox) {
    Box a = kUnitCube;
    a.MergeBox(Box({1, 1, 1}, {5, 0, 0}));
    ExpectNear(a.GetMin(), {-1, -1, -1}, 0);
    ExpectNear(a.GetMax(), {6, 1, 1}, 0);

    Box b = kUnitCube;
    b.Merge(Box({1, 1, 1}, {5, 0, 0}));   // without a matrix: MergeBox
    ExpectNear(b.GetMax(), {6, 1, 1}, 0);

    const Matrix44 shift = Matrix44::FromRows({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 10, 0, 1});
    Box c = kUnitCube;
    c.Merge(Box({1, 1, 1}, {0, 0, 0}), &shift);
    ExpectNear(c.GetMax(), {1, 11, 1}, 0);

    // A point-like box (radius 0.00005) contributes only its transformed centre.
    Box tiny({0.00005f, 0, 0}, {0, 0, 0});
    ASSERT_LT(tiny.radius, 1e-4f);
    tiny.halfExtents = {0.5f, 0.5f, 0.5f};   // corners that would show if they were used
    Box d = kUnitCube;
    d.Merge(tiny, &shift);
    ExpectNear(d.GetMax(), {1, 10, 1}, 0);
    ExpectNear(d.GetMin(), {-1, -1, -1}, 0);

    Box e = kUnitCube;
    e.MergeTransformed(Box({1, 1, 1}, {10, 0, 0}), PosRot::FromMatrix(TurnedMatrix(1)));
    ExpectNear(e.GetMin(), {-1, -1, -4}, 1e-5f);
    ExpectNear(e.GetMax(), {6, 7, 1}, 1e-5f);
}

TEST(Box, DistanceVectorPointsFromTheNearestBoxPoint) {
    const Box box({1, 2, 3}, {10, 0, 0});
    struct Case {
        Vector3 point;
        Vector3 distance;
    } const cases[] = {
        {{14, 0, 0}, {3, 0, 0}},     // 3 beyond the +x face, level with the centre
        {{10, 0, 0}, {0, 0, 0}},     // inside
        {{11, 2, 3}, {0, 0, 0}},     // on a corner
        {{5, -7, 4}, {-4, -5, 1}},
    };
    for (const Case& c : cases)
        ExpectNear(box.DistanceVector(c.point), c.distance, 0, c.point.ToString());
}

TEST(Box, PushPointOutUsesTheAllowedAxisOfLeastPenetration) {
    const Box box({2, 2, 2}, {10, 20, 30});
    struct Case {
        Vector3 point;
        bool x, y, z;
        Vector3 expected;
    } const cases[] = {
        {{10, 20, 30}, false, true, false, {10, 22.5f, 30}},   // at the centre: to the positive side
        {{10, 20, 30}, true, true, true, {10, 20, 32.5f}},     // all tied: z wins
        {{10, 20, 28.5f}, true, true, true, {10, 20, 27.5f}},  // z nearest, below the centre
        {{11, 20, 30}, true, true, false, {12.5f, 20, 30}},    // x nearest
        {{10, 20, 30}, true, true, false, {12.5f, 20, 30}},    // x and y tied: x wins
        {{11, 21.5f, 30}, true, true, false, {11, 22.5f, 30}}, // y nearest
        {{11, 20, 30}, false, false, true, {11, 20, 32.5f}},   // only z allowed
        {{12.6f, 20, 30}, true, true, true, {12.6f, 20, 30}},  // outside the grown box
        {{12.5f, 20, 30}, true, true, true, {12.5f, 20, 30}},  // on its face: strict, so outside
        {{11, 20, 30}, false, false, false, {11, 20, 30}},     // nothing allowed
    };
    for (const Case& c : cases) {
        Vector3 p = c.point;
        box.PushPointOut(p, c.x, c.y, c.z, 0.5f);
        ExpectNear(p, c.expected, 0, c.point.ToString());
    }
}

TEST(Box, ClipSegmentGivesEntryAndExitParameters) {
    const Box box({1, 1, 1}, {10, 0, 0});
    struct Case {
        Vector3 start, end;
        bool local;
        float tmin, tmax;
    } const cases[] = {
        {{0, 0, 0}, {20, 0, 0}, false, 0.45f, 0.55f},
        {{10, 0, 0}, {12, 0, 0}, false, -0.5f, 0.5f},       // starts inside: exit at 11
        {{0, 5, 0}, {20, 5, 0}, false, -1e10f, 1e10f},      // passes beside
        {{0, 0, 0}, {5, 0, 0}, false, 1.8f, 2.2f},          // stops short: the line still meets it
        {{20, 0, 0}, {30, 0, 0}, false, -1e10f, 1e10f},     // box behind the start
        {{10, 0, 0}, {10, 0, 0}, false, -1e10f, 1e10f},     // no length, inside
        {{-2, 0, 0}, {2, 0, 0}, true, 0.25f, 0.75f},        // in the box's own frame
        {{-2, 0.5f, 0.5f}, {2, -0.5f, 0.5f}, true, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        const Math::ClipRange range = box.ClipSegment(c.start, c.end, c.local);
        EXPECT_FLOAT_EQ(range.tmin, c.tmin) << c.start.ToString() << " -> " << c.end.ToString();
        EXPECT_FLOAT_EQ(range.tmax, c.tmax) << c.start.ToString() << " -> " << c.end.ToString();
    }
}

float DistanceToBox(const Box& box, const Vector3& point) { return Math::Length(box.DistanceVector(point)); }

// The true minimum over the line, by ternary search: the distance to a box is convex along a line.
float BruteForceLineDistance(const Box& box, const Vector3& origin, const Vector3& direction) {
    double low = -1000;
    double high = 1000;
    for (int i = 0; i < 200; ++i) {
        const double a = low + (high - low) / 3;
        const double b = high - (high - low) / 3;
        if (DistanceToBox(box, origin + direction * float(a)) < DistanceToBox(box, origin + direction * float(b)))
            high = b;
        else
            low = a;
    }
    return DistanceToBox(box, origin + direction * float(low));
}

TEST(Box, ClosestLineParameterFindsTheNearestPointOfTheLine) {
    ZynLib::Random random(0xB0C5);
    auto uniform = [&](float range) { return (random.NextFloat(2.0f) - 1.0f) * range; };
    int checked = 0;
    for (int zeros = 0; zeros < 3; ++zeros) {
        for (int i = 0; i < 300; ++i) {
            const Box box({0.5f + random.NextFloat(3), 0.5f + random.NextFloat(3), 0.5f + random.NextFloat(3)},
                          {uniform(5), uniform(5), uniform(5)});
            const Vector3 origin(uniform(12), uniform(12), uniform(12));
            Vector3 direction(uniform(1), uniform(1), uniform(1));
            // Zero out 0, 1 or 2 components to reach the one- and two-axis cases.
            for (int z = 0; z < zeros; ++z)
                direction[random.NextInt(3)] = 0;
            if (Math::Length(direction) < 0.05f)
                continue;
            const float t = box.ClosestLineParameter(origin, direction);
            const float best = BruteForceLineDistance(box, origin, direction);
            EXPECT_NEAR(DistanceToBox(box, origin + direction * t), best, 1e-3f)
                << "box " << box.ToString() << " origin " << origin.ToString() << " dir " << direction.ToString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 800);
    EXPECT_EQ(kUnitCube.ClosestLineParameter({5, 5, 5}, {0.00005f, 0, 0}), 0);
    // Parallel to x, without mirroring: the crossing of the +x face.
    EXPECT_FLOAT_EQ(kUnitCube.ClosestLineParameter({5, 3, 0}, {-2, 0, 0}), 2);
}

TEST(Box, FarthestCornerDistanceLooksAwayFromTheOrigin) {
    EXPECT_NEAR(Box({1, 1, 1}, {-2, 3, 0}).FarthestCornerDistance(), std::sqrt(9.0f + 16 + 1), 5.1f * kFast);
    EXPECT_NEAR(kUnitCube.FarthestCornerDistance(), std::sqrt(3.0f), 1.8f * kFast);
}

TEST(Box, ClipSegmentToSlabResetsTheRangeOnAMiss) {
    float tmin = 0.2f;
    float tmax = 0.8f;
    EXPECT_FALSE(Math::ClipSegmentToSlab(tmin, tmax, 0.5f, 0.00001f, 0, 1));   // parallel, inside: unchanged
    EXPECT_EQ(tmin, 0.2f);
    EXPECT_EQ(tmax, 0.8f);
    EXPECT_TRUE(Math::ClipSegmentToSlab(tmin, tmax, 0, 1, 5, 6));              // range ends before the slab
    EXPECT_EQ(tmin, -1e10f);
    EXPECT_EQ(tmax, 1e10f);
}

}  // namespace
