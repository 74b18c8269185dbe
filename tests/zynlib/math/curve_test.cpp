// Tests for zynlib/curve.h and zynlib/spline.h: interpolation, motion steps, segment
// distances, linear curves, Bezier segments and composite splines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "logcapture.h"
#include "zynlib/math/curve.h"
#include "zynlib/math/random.h"
#include "zynlib/math/spline.h"

namespace {

using Math::Segment;
using Math::Vector3;
using ZynLib::LinearCurve;

constexpr float kPi = 3.1415927f;
// FastLength is within about 0.1 % of the exact length.
constexpr float kFast = 1.5e-3f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---- Interpolation and key curves

TEST(CurveInterpolate, ClampsAndAveragesCloseEnds) {
    struct Case {
        float x0, x1, y0, y1, x, expected;
    } const cases[] = {
        {0, 10, 100, 200, 5, 150},   {0, 10, 100, 200, -1, 100}, {0, 10, 100, 200, 0, 100},
        {0, 10, 100, 200, 11, 200},  {0, 10, 200, 100, 2.5f, 175},
        {0, 0.0005f, 100, 200, -50, 150},   // ends within the tolerance: the middle for every x
        {0, 0.0005f, 100, 200, 50, 150},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ZynLib::FloatRange::Interpolate(c.x0, c.x1, c.y0, c.y1, c.x, 0.001f), c.expected) << c.x;
    EXPECT_FLOAT_EQ(Math::Lerp(2, 4, 1.5f), 5);   // unclamped
}

TEST(CurveBezier, TakesTheEndsBeforeTheControls) {
    EXPECT_FLOAT_EQ(Math::EvaluateCubicBezier(0, 10, 0, 0, 0.5f), 1.25f);
    EXPECT_FLOAT_EQ(Math::EvaluateCubicBezier(0, 3, 1, 2, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(Math::EvaluateCubicBezier(4, 9, -7, 20, 0), 4);
    EXPECT_FLOAT_EQ(Math::EvaluateCubicBezier(4, 9, -7, 20, 1), 9);
}

TEST(CurveKeySegment, FlattensPeaksAndFollowsMonotoneKeys) {
    // 1 is a peak and 0 a valley: both tangents flat, so no overshoot.
    for (int i = 0; i <= 100; ++i) {
        const float v = Math::EvaluateKeySegment(1, 0, 0, 1, i / 100.0f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_FLOAT_EQ(Math::EvaluateKeySegment(1, 0, 0, 1, 0.5f), 0.5f);
    EXPECT_NEAR(Math::EvaluateKeySegment(1, 0, 0, 1, 0.01f), 1, 1e-3f);   // flat start
    // Evenly rising keys give the straight line.
    EXPECT_FLOAT_EQ(Math::EvaluateKeySegment(1, 2, 0, 3, 0.25f), 1.25f);
    // Rising then falling after k2: control 2 is flat, the start follows k0 -> k1.
    EXPECT_FLOAT_EQ(Math::EvaluateKeySegment(1, 2, 0, 1, 0.5f), Math::EvaluateCubicBezier(1, 2, 4.0f / 3, 2, 0.5f));
}

TEST(CurveAngleDifference, WrapsIntoMinusPiToPi) {
    struct Case {
        float a, b, expected;
    } const cases[] = {
        {3, -3, 0.2831853f}, {-3, 3, -0.2831853f}, {0, kPi, -kPi}, {0, 0.5f, 0.5f}, {0.5f, 0, -0.5f},
        {0, 4 * kPi + 0.25f, 0.25f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Math::AngleDifference(c.a, c.b), c.expected, 5e-6f) << c.a << " " << c.b;
}

TEST(CurveApproach, AcceleratesWithinLimitsAndStopsOnTheTarget) {
    float value = 0;
    float velocity = 0;
    Math::ApproachWithAcceleration(value, velocity, 10, 5, 2, 0.1f);
    EXPECT_FLOAT_EQ(velocity, 0.2f);   // the acceleration limits the change
    EXPECT_FLOAT_EQ(value, 0.02f);

    value = 9.9f;
    velocity = 3;
    Math::ApproachWithAcceleration(value, velocity, 10, 5, 2, 0.1f);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(velocity, 0);

    // Without a speed limit the wanted speed is 0: the value brakes.
    value = 0;
    velocity = 1;
    Math::ApproachWithAcceleration(value, velocity, 10, 0, 2, 0.1f);
    EXPECT_FLOAT_EQ(velocity, 0.8f);

    // A negative limit counts by magnitude instead of making an empty clamp range.
    value = 0;
    velocity = 0;
    Math::ApproachWithAcceleration(value, velocity, 10, 5, -2, 0.1f);
    EXPECT_FLOAT_EQ(std::fabs(velocity), 0.2f);
}

TEST(CurveTimes, ReachAndStopTimes) {
    struct Reach {
        float start, target, speed, acceleration;
        double expected;
    } const reaches[] = {
        {0, 10, 0, 2, std::sqrt(10.0)}, {0, 10, -1, 0, -1}, {0, 10, 2, 0, 5}, {5, 5, 0, 0, 0},
        {0, 10, 0, 0, -1},              {0, -1, 0, 2, -1},  {0, 1, 2, -2, 1},          // touching root
        {1, 0, 2, 2, -1},                                                              // touching root behind
        {0, 10, -4, 2, 2 + std::sqrt(14.0)},                                           // one root negative
        {0, 3, 4, -2, 1},                                                              // both ahead: the earlier
    };
    for (const Reach& r : reaches)
        EXPECT_NEAR(Math::TimeToReach(r.start, r.target, r.speed, r.acceleration), r.expected, 1e-5)
            << r.start << " " << r.target << " " << r.speed << " " << r.acceleration;

    struct Stop {
        float a, b, c;
        double e, expected;
    } const stops[] = {
        {0, 0, 1, -1, -1}, {3, 3, 0, 5, 0},   {0, 10, 0, 5, -1},  {0, 10, 10, 1e-8, -1},
        {10, 0, -2, 5, -1},  // negative F
        {0, 10, 10, 5, 5 - std::sqrt(15.0)},
        {0, 10, -20, 5, -1}, // root beyond e
    };
    for (const Stop& s : stops)
        EXPECT_NEAR(Math::TimeToStop(s.a, s.b, s.c, s.e), s.expected, 1e-6) << s.a << " " << s.b << " " << s.c;
}

// ---- Points and segments

TEST(CurveSegments, PointDistanceAndProjection) {
    const Segment segment{{0, 0, 0}, {10, 0, 0}};
    struct Case {
        Vector3 point;
        float parameter, distance;
    } const cases[] = {
        {{-3, 4, 0}, 0, 5}, {{13, 0, 4}, 1, 5}, {{2.5f, 0, -2}, 0.25f, 2}, {{0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        float parameter = -1;
        EXPECT_NEAR(Math::PointSegmentDistance(segment, c.point, parameter), c.distance, c.distance * kFast);
        EXPECT_FLOAT_EQ(parameter, c.parameter);
    }
    EXPECT_FLOAT_EQ(Math::ProjectOntoLine({0, 0, 0}, {10, 0, 0}, {15, 3, 0}), 1.5f);
    EXPECT_FLOAT_EQ(Math::ProjectOntoLine({0, 0, 0}, {10, 0, 0}, {-5, 3, 0}), -0.5f);
    EXPECT_EQ(Math::ProjectOntoLine({1, 1, 1}, {1, 1.00005f, 1}, {5, 5, 5}), 0);
}

TEST(CurveSegments, ParallelSegmentsMeetAtAnEnd) {
    const Segment a{{0, 0, 0}, {10, 0, 0}};
    struct Case {
        Segment b;
        float s, t, distance;
    } const cases[] = {
        {{{5, 1, 0}, {15, 1, 0}}, 0.5f, 0, 1},             // same direction, overlapping
        {{{-20, 1, 0}, {-15, 1, 0}}, 0, 1, std::sqrt(226.0f)},
        {{{20, 1, 0}, {30, 1, 0}}, 1, 0, std::sqrt(101.0f)},
        {{{15, 1, 0}, {5, 1, 0}}, 1, 0.5f, 1},             // opposite direction, overlapping
        {{{-5, 1, 0}, {-15, 1, 0}}, 0, 0, std::sqrt(26.0f)},
        {{{3, 2, 0}, {3, 2, 0}}, 0.3f, 0, 2},              // a point
    };
    for (const Case& c : cases) {
        float s = -1;
        float t = -1;
        EXPECT_FLOAT_EQ(Math::SegmentSegmentDistance(a, c.b, s, t), c.distance) << c.b.start.ToString();
        EXPECT_FLOAT_EQ(s, c.s) << c.b.start.ToString();
        EXPECT_FLOAT_EQ(t, c.t) << c.b.start.ToString();
    }
}

// The squared distance between the points at s and t, minimised by nested ternary search
// (it is convex over the unit square).
float BruteForceSegmentDistance(const Segment& a, const Segment& b) {
    auto at = [](const Segment& seg, float u) { return seg.start + (seg.end - seg.start) * u; };
    auto innerBest = [&](float s) {
        float low = 0;
        float high = 1;
        for (int i = 0; i < 80; ++i) {
            const float m1 = low + (high - low) / 3;
            const float m2 = high - (high - low) / 3;
            if (Math::Length(at(a, s) - at(b, m1)) < Math::Length(at(a, s) - at(b, m2)))
                high = m2;
            else
                low = m1;
        }
        return Math::Length(at(a, s) - at(b, low));
    };
    float low = 0;
    float high = 1;
    for (int i = 0; i < 80; ++i) {
        const float m1 = low + (high - low) / 3;
        const float m2 = high - (high - low) / 3;
        if (innerBest(m1) < innerBest(m2))
            high = m2;
        else
            low = m1;
    }
    return innerBest(low);
}

TEST(CurveSegments, SkewSegmentsFindTheClosestPair) {
    float s = -1;
    float t = -1;
    EXPECT_FLOAT_EQ(Math::SegmentSegmentDistance({{0, 0, 0}, {10, 0, 0}}, {{5, -5, 2}, {5, 5, 2}}, s, t), 2);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);

    ZynLib::Random random(0x5E6);
    auto point = [&] { return Vector3(random.NextFloat(20) - 10, random.NextFloat(20) - 10, random.NextFloat(20) - 10); };
    for (int i = 0; i < 400; ++i) {
        const Segment a{point(), point()};
        const Segment b{point(), point()};
        const float distance = Math::SegmentSegmentDistance(a, b, s, t);
        ASSERT_GE(s, 0);
        ASSERT_LE(s, 1);
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 1);
        const Vector3 pa = a.start + (a.end - a.start) * s;
        const Vector3 pb = b.start + (b.end - b.start) * t;
        EXPECT_NEAR(distance, Math::Length(pa - pb), 1e-4f);
        EXPECT_NEAR(distance, BruteForceSegmentDistance(a, b), 2e-3f) << i;
    }
}

// ---- LinearCurve

TEST(CurveLinear, EvaluatesBetweenAndBeyondItsPoints) {
    LinearCurve curve(7);
    EXPECT_EQ(curve.Evaluate(3), 7);   // empty: the default
    curve.AddPoint(true, 1, 10);
    curve.AddPoint(true, 0, 0);
    struct Case {
        float x, y;
    } const cases[] = {{-5, 0}, {0, 0}, {0.5f, 5}, {0.9f, 9}, {1, 10}, {100, 10}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(curve.Evaluate(c.x), c.y) << c.x;

    LinearCurve close;
    close.AddPoint(false, 1, 2);
    close.AddPoint(false, 1.00005f, 4);
    EXPECT_FLOAT_EQ(close.Evaluate(1.00002f), 3);   // points closer than 1e-4: the mean between them
    EXPECT_FLOAT_EQ(close.Evaluate(0), 2);
}

TEST(CurveLinear, EqualXKeepInsertionOrder) {
    LinearCurve curve;
    curve.AddPoint(false, 1, 10);
    curve.AddPoint(false, 1, 20);
    curve.AddPoint(false, 0, 0);
    curve.AddPoint(false, 1, 30);
    const float expected[][2] = {{0, 0}, {1, 10}, {1, 20}, {1, 30}};
    ASSERT_EQ(curve.GetPoints().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(curve.GetPoints()[i].x, expected[i][0]);
        EXPECT_EQ(curve.GetPoints()[i].y, expected[i][1]);
    }
    // Beyond the equal points the last of them counts.
    EXPECT_FLOAT_EQ(curve.Evaluate(2), 30);
}

TEST(CurveLinear, RangesFollowThePoints) {
    LinearCurve curve(5);
    EXPECT_EQ(curve.GetXMin(), 0);
    EXPECT_EQ(curve.GetXMax(), 0);
    EXPECT_EQ(curve.GetYMin(), 5);
    EXPECT_EQ(curve.GetYMax(), 5);
    curve.AddPoint(true, 2, -3);
    EXPECT_EQ(curve.GetXMin(), 2);
    EXPECT_EQ(curve.GetYMax(), -3);
    curve.AddPoint(false, -1, 8);
    EXPECT_EQ(curve.GetXMin(), 2);   // not asked to update
    curve.AddPoint(true, 4, 1);
    EXPECT_EQ(curve.GetXMin(), -1);
    EXPECT_EQ(curve.GetXMax(), 4);
    EXPECT_EQ(curve.GetYMin(), -3);
    EXPECT_EQ(curve.GetYMax(), 8);
    curve.Clear();
    EXPECT_TRUE(curve.GetPoints().empty());
    EXPECT_EQ(curve.GetYMin(), 5);
    EXPECT_EQ(curve.GetXMax(), 0);
}

// ---- Bezier segments

const Vector3 kQ[4] = {{1, 2, 3}, {4, 6, 3}, {7, 6, -3}, {10, 2, 0}};

Vector3 DeCasteljau(const Vector3 q[4], float t) {
    auto lerp = [t](const Vector3& a, const Vector3& b) { return a + (b - a) * t; };
    const Vector3 a = lerp(q[0], q[1]), b = lerp(q[1], q[2]), c = lerp(q[2], q[3]);
    return lerp(lerp(a, b), lerp(b, c));
}

TEST(BezierSpline, CoefficientsReproduceTheCurve) {
    Math::BezierSpline bezier;
    bezier.SetControlPoints(kQ[0], kQ[1], kQ[2], kQ[3]);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
        ExpectNear(bezier.GetPosition(t), DeCasteljau(kQ, t), 1e-5f, std::to_string(t));
    ExpectNear(bezier.GetTangent(0), (kQ[1] - kQ[0]) * 3, 1e-5f);
    ExpectNear(bezier.GetTangent(1), (kQ[3] - kQ[2]) * 3, 1e-5f);
    ExpectNear(bezier.GetSecondDerivative(0), (kQ[0] - kQ[1] * 2 + kQ[2]) * 6, 1e-5f);
    ExpectNear(bezier.GetDelta(0.7f, 0.2f), DeCasteljau(kQ, 0.7f) - DeCasteljau(kQ, 0.2f), 1e-5f);
    EXPECT_EQ(bezier.GetControlPoint(2).z, -3);

    const float quick = (Math::Length(kQ[3] - kQ[0]) + 5 + Math::Length(kQ[2] - kQ[1]) + std::sqrt(34.0f)) / 2;
    EXPECT_NEAR(bezier.GetLength(), quick, quick * kFast);
    EXPECT_NEAR(bezier.GetStartTangentLength(), 5, 5 * kFast);
    EXPECT_NEAR(bezier.GetEndTangentLength(), std::sqrt(34.0f), std::sqrt(34.0f) * kFast);
}

TEST(BezierSpline, DegenerateSegmentHasLengthOneAndNoTangents) {
    Math::BezierSpline bezier;
    bezier.SetControlPoints(kQ[0], kQ[0], kQ[0], kQ[0]);
    EXPECT_EQ(bezier.GetLength(), 1);
    EXPECT_EQ(bezier.GetStartTangentLength(), 0);
    EXPECT_EQ(bezier.GetEndTangentLength(), 0);
    // A tangent straight along x is read on x, the last axis tried.
    bezier.SetControlPoints({0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {6, 0, 0});
    EXPECT_NEAR(bezier.GetStartTangentLength(), 2, 2 * kFast);
    EXPECT_NEAR(bezier.GetEndTangentLength(), 3, 3 * kFast);
}

TEST(BezierSpline, ComputeLengthSumsTheChords) {
    Math::BezierSpline line;
    line.SetControlPoints({0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0});
    EXPECT_NEAR(line.ComputeLength(8), 30, 30 * kFast);
    EXPECT_EQ(line.ComputeLength(0), 0);
    EXPECT_EQ(line.GetLength(), 0);

    // A quarter circle of radius 10 (the usual 0.5523 handles): about 5*pi long.
    const float k = 5.5228475f;
    Math::BezierSpline arc;
    arc.SetControlPoints({10, 0, 0}, {10, 0, k}, {k, 0, 10}, {0, 0, 10});
    const float coarse = arc.ComputeLength(2);
    const float fine = arc.ComputeLength(64);
    EXPECT_LT(coarse, fine);
    EXPECT_NEAR(fine, 5 * kPi, 5 * kPi * 2e-3f);
}

// ---- Composite splines

using Composite = Math::CompositeSpline<MemCategory(3)>;

std::vector<Math::SplinePoint> PointsAt(std::initializer_list<Vector3> positions) {
    std::vector<Math::SplinePoint> points;
    for (const Vector3& p : positions)
        points.push_back({p, {}});
    return points;
}

TEST(SplineBuild, TwoPointsGiveThirdsOfTheChord) {
    auto points = PointsAt({{0, 0, 0}, {30, 0, 0}});
    std::vector<Math::SplineTangentLengths> lengths;
    Composite spline;
    spline.Build(points, {}, lengths);

    ASSERT_EQ(spline.GetSegments().size(), 1u);
    const auto& segment = spline.GetSegments()[0];
    ExpectNear(segment.offset, {15, 0, 0}, 1e-4f);
    ExpectNear(segment.offset + segment.spline.GetControlPoint(1), {10, 0, 0}, 1e-4f);
    ExpectNear(segment.offset + segment.spline.GetControlPoint(2), {20, 0, 0}, 1e-4f);
    EXPECT_NEAR(spline.GetLength(), 30, 30 * kFast);
    ASSERT_EQ(spline.GetKnots().size(), 2u);
    EXPECT_EQ(spline.GetKnots()[0].parameter, 0);
    EXPECT_EQ(spline.GetKnots()[1].parameter, 1);
    EXPECT_EQ(spline.GetKnots()[0].value, 1);
    EXPECT_EQ(spline.GetAverageValue(), 1);
    EXPECT_EQ(spline.GetMinValue(), 1);
    EXPECT_EQ(spline.GetMaxValue(), 1);
    // The automatic tangents and lengths are written back.
    ExpectNear(points[0].tangent, {1, 0, 0}, kFast);
    ExpectNear(points[1].tangent, {1, 0, 0}, kFast);
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_NEAR(lengths[0].out, 10, 10 * kFast);
    EXPECT_NEAR(lengths[1].in, 10, 10 * kFast);
}

TEST(SplineBuild, TableAndValueStatistics) {
    auto points = PointsAt({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    std::vector<Math::SplineTangentLengths> lengths;
    const float values[] = {2, 4, 6};
    Composite spline;
    spline.Build(points, values, lengths);
    const auto& knots = spline.GetKnots();
    ASSERT_EQ(knots.size(), 3u);
    EXPECT_EQ(knots[0].parameter, 0);
    EXPECT_NEAR(knots[1].parameter, 0.5f, 1e-3f);
    EXPECT_EQ(knots[2].parameter, 1);
    EXPECT_EQ(knots[1].value, 4);
    EXPECT_EQ(spline.GetMinValue(), 2);
    EXPECT_EQ(spline.GetMaxValue(), 6);
    EXPECT_NEAR(spline.GetAverageValue(), 4, 4e-3f);
}

TEST(SplineBuild, SymmetricTangentScalesWithTheChords) {
    auto points = PointsAt({{0, 0, 0}, {10, 0, 0}, {30, 0, 0}});
    std::vector<Math::SplineTangentLengths> lengths = {{0, 0}, {5, 5}, {0, 0}};
    Composite spline;
    spline.Build(points, {}, lengths);
    EXPECT_NEAR(lengths[1].out, 10, 10 * 2 * kFast);   // 20 * 5 / 10
    EXPECT_EQ(lengths[1].in, 5);
    // An asymmetric pair is taken as given.
    lengths = {{0, 0}, {5, 7}, {0, 0}};
    spline.Build(points, {}, lengths);
    EXPECT_EQ(lengths[1].out, 7);
}

TEST(SplineBuild, GivenTangentsAreKept) {
    auto points = PointsAt({{0, 0, 0}, {10, 0, 0}});
    points[0].tangent = {0, 1, 0};
    std::vector<Math::SplineTangentLengths> lengths = {{0, 4}, {2, 0}};
    Composite spline;
    spline.Build(points, {}, lengths);
    const auto& segment = spline.GetSegments()[0];
    ExpectNear(segment.offset + segment.spline.GetControlPoint(1), {0, 4, 0}, 1e-5f);
    ExpectNear(segment.offset + segment.spline.GetControlPoint(2), {10 - 2 * 1, 0, 0}, 2 * kFast);
    ExpectNear(points[0].tangent, {0, 1, 0}, 0);
}

TEST(SplineBuild, ShortOrMismatchedInputIsAbsorbed) {
    TestLog::Capture capture;
    std::vector<Math::SplineTangentLengths> lengths;
    Composite spline;

    std::vector<Math::SplinePoint> none;
    spline.Build(none, {}, lengths);
    EXPECT_TRUE(spline.GetSegments().empty());
    EXPECT_TRUE(spline.GetKnots().empty());
    EXPECT_EQ(spline.GetLength(), 0);
    ExpectNear(spline.GetPosition(0.5f), {0, 0, 0}, 0);
    EXPECT_EQ(spline.ComputeLength(4), 0);

    auto one = PointsAt({{1, 2, 3}});
    const float value[] = {7};
    spline.Build(one, value, lengths);
    ASSERT_EQ(spline.GetKnots().size(), 1u);
    EXPECT_EQ(spline.GetAverageValue(), 7);
    EXPECT_EQ(spline.GetBankAngleChecked(0.5f, 0.1f, 1, 1), 0);

    auto three = PointsAt({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    const float twoValues[] = {5, 6};
    lengths = {{0, 3}};
    spline.Build(three, twoValues, lengths);
    EXPECT_TRUE(capture.Heard("CompositeSpline::Build(): 2 values for 3 points, values ignored"));
    EXPECT_TRUE(capture.Heard("CompositeSpline::Build(): 1 tangent lengths for 3 points"));
    EXPECT_EQ(lengths.size(), 3u);
    EXPECT_EQ(lengths[0].out, 3);
    EXPECT_EQ(spline.GetMaxValue(), 1);
    EXPECT_EQ(spline.GetSegments().size(), 2u);
}

// A bent spline through five points, most of it in the x-z plane.
Composite BentSpline() {
    auto points = PointsAt({{0, 0, 0}, {100, 0, 0}, {200, 10, 80}, {220, 20, 200}, {300, 20, 260}});
    std::vector<Math::SplineTangentLengths> lengths;
    const float values[] = {1, 3, 2, 5, 4};
    Composite spline;
    spline.Build(points, values, lengths);
    return spline;
}

TEST(SplineEvaluate, PassesThroughItsPointsAndDeltasMatchPositions) {
    const Composite spline = BentSpline();
    const Vector3 expected[] = {{0, 0, 0}, {100, 0, 0}, {200, 10, 80}, {220, 20, 200}, {300, 20, 260}};
    for (size_t k = 0; k < 5; ++k)
        ExpectNear(spline.GetPosition(spline.GetKnots()[k].parameter), expected[k], 0.01f, std::to_string(k));
    // Beyond the ends the end segments extrapolate.
    EXPECT_LT(spline.GetPosition(-0.1f).x, 0);
    EXPECT_GT(spline.GetPosition(1.1f).x, 300);

    const float pairs[][2] = {{0.9f, 0.1f}, {0.1f, 0.9f}, {0.42f, 0.4f}, {1.0f, 0.0f}};
    for (const auto& [u1, u2] : pairs)
        ExpectNear(spline.GetDelta(u1, u2), spline.GetPosition(u1) - spline.GetPosition(u2), 0.01f);
}

TEST(SplineEvaluate, ComputeLengthMeasuresAlongTheCurve) {
    Composite spline = BentSpline();
    const float quick = spline.GetLength();
    const float measured = spline.ComputeLength(64);
    EXPECT_EQ(spline.GetLength(), measured);
    EXPECT_NE(measured, quick);
    float sum = 0;
    for (const auto& segment : spline.GetSegments())
        sum += segment.spline.GetLength();
    EXPECT_FLOAT_EQ(measured, sum);
    // The table follows the new lengths and the values stay.
    EXPECT_FLOAT_EQ(spline.GetKnots()[1].parameter, spline.GetSegments()[0].spline.GetLength() / measured);
    EXPECT_EQ(spline.GetKnots().back().parameter, 1);
    EXPECT_EQ(spline.GetKnots()[3].value, 5);
    EXPECT_EQ(spline.GetMaxValue(), 5);
}

TEST(SplineEvaluate, UnmeasuredSplineKeepsAUsableTable) {
    // No steps measure every length as 0; the table must not become NaN.
    Composite spline = BentSpline();
    EXPECT_EQ(spline.ComputeLength(0), 0);
    const auto& knots = spline.GetKnots();
    for (size_t k = 0; k < knots.size(); ++k)
        EXPECT_FLOAT_EQ(knots[k].parameter, k / 4.0f);
    // Equal shares: (1+3 + 3+2 + 2+5 + 5+4) / 8.
    EXPECT_FLOAT_EQ(spline.GetAverageValue(), 25.0f / 8);
    ExpectNear(spline.GetPosition(0.5f), {200, 10, 80}, 0.01f);
}

TEST(SplineBank, RollsIntoBendsAndFades) {
    auto straightPoints = PointsAt({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
    std::vector<Math::SplineTangentLengths> lengths;
    Composite straight;
    straight.Build(straightPoints, {}, lengths);
    EXPECT_NEAR(straight.GetBankAngle(0.5f, 0.1f, 1, 1), 0, 1e-5f);
    EXPECT_EQ(straight.GetBankAngleChecked(0.5f, 0, 1, 1), 0);

    auto bendPoints = PointsAt({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
    lengths.clear();
    Composite bend;
    bend.Build(bendPoints, {}, lengths);
    const float roll = bend.GetBankAngle(0.4f, 0.2f, 1, 10);
    EXPECT_LT(roll, -0.05f);   // a turn towards +z rolls to the negative side
    EXPECT_EQ(bend.GetBankAngle(0.4f, 0.2f, 100, 0.3f), -0.3f);
    EXPECT_EQ(bend.GetBankAngle(0, 0.2f, 1, 10), 0);   // fade-in factor 0 at the start
    EXPECT_NEAR(bend.GetBankAngle(1, 0.2f, 1, 10), 0, 1e-6f);

    // A vertical tangent uses the fixed frame: a straight climb does not roll.
    auto climbPoints = PointsAt({{0, 0, 0}, {0, 100, 0}});
    lengths.clear();
    Composite climb;
    climb.Build(climbPoints, {}, lengths);
    EXPECT_EQ(climb.GetBankAngle(0.5f, 0.1f, 1, 1), 0);
}

}  // namespace
