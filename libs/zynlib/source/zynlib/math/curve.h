// zynlib/math/curve.h
#pragma once
#include <cmath>
#include <vector>

#include "zynlib/math/posrot.h"

// Scalar and segment mathematics shared by flight models, movement controllers, map
// behaviours, cutscene keys and tuning curves: interpolation, Bezier and key-curve values,
// angle differences, motion steps, closest points of segments, piecewise-linear curves.
namespace Math {

// A straight segment from start to end.
struct Segment {
    Vector3 start;
    Vector3 end;
};

// Clamps to [-|limit|, |limit|], so a negative limit cannot make an empty range.
inline float ClampSymmetric(float value, float limit) {
    const float bound = std::fabs(limit);
    return std::fmin(std::fmax(value, -bound), bound);
}

// a + (b - a) * t, unclamped.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The cubic Bezier value at t; note the order: the two ends first, then the two controls.
float EvaluateCubicBezier(float start, float end, float control1, float control2, float t);

// The value at t in [0, 1] between the keys k1 and k2 (k0 the key before, k3 the key
// after): a cubic Bezier whose tangent is flat at a key that is a strict peak or valley,
// so the curve never overshoots there.
float EvaluateKeySegment(float k1, float k2, float k0, float k3, float t);

// The difference b - a of two angles in radians, wrapped into [-pi, pi).
float AngleDifference(float a, float b);

// One step of a value towards a target under a speed limit and an acceleration: the
// velocity approaches the speed that brakes in time, and a step that would pass the target
// ends exactly on it with velocity 0. The limits count by magnitude.
void ApproachWithAcceleration(float& value, float& velocity, float target, float maximumSpeed, float acceleration,
                              float timeStep);

// The smallest t >= 0 with start + speed*t + acceleration*t^2/2 = target, or -1 when there
// is none.
double TimeToReach(float start, float target, float speed, float acceleration);

// The deceleration controller's stopping time: e - sqrt((a - b)*2e/c + e^2), or -1 where it
// does not exist (e < 0, c or e about 0, a negative root or result); 0 when a and b agree.
double TimeToStop(float a, float b, float c, double e);

// Distance from a point to a segment (FastLength); parameter gets the nearest point's
// position on the segment, 0 at start to 1 at end.
float PointSegmentDistance(const Segment& segment, const Vector3& point, float& parameter);

// The unclamped parameter of a point's projection onto the line through start and end, 0
// when start and end differ by less than 1e-4 on every axis.
float ProjectOntoLine(const Vector3& start, const Vector3& end, const Vector3& point);

// Distance between two segments; s and t get the closest points' parameters on a and b,
// in [0, 1]. Nearly parallel segments get the closest pair at an end of one of them.
float SegmentSegmentDistance(const Segment& a, const Segment& b, float& s, float& t);

}  // namespace Math

namespace ZynLib {

// Clamped linear mapping of a value from one range onto another.
struct FloatRange {
    // Maps x from [x0, x1] onto [y0, y1], clamped to the end values outside; the middle of
    // y0 and y1 when x0 and x1 lie closer than the tolerance.
    static float Interpolate(float x0, float x1, float y0, float y1, float x, float tolerance);
};

// A piecewise-linear curve of (x, y) points sorted by x: the tuning curves of data files.
// Built once, then read by any number of threads.
class LinearCurve {
public:
    struct Point {
        float x;
        float y;
    };

    explicit LinearCurve(float defaultValue = 0.0f) : defaultValue_(defaultValue) { UpdateRange(); }

    // Inserts after every point with an x not greater than the new one, so equal x keep
    // their insertion order.
    void AddPoint(bool updateRange, float x, float y);
    // Removes every point and recomputes the ranges.
    void Clear();
    // No points: x range 0 and y range the default value; otherwise the bounds of the points.
    void UpdateRange();
    // The default value without points; the first y before the first point, the last y
    // after the last; linear in between, and the mean of both y where two neighbouring x
    // lie within 1e-4.
    float Evaluate(float x) const;

    const std::vector<Point>& GetPoints() const { return points_; }
    float GetDefaultValue() const { return defaultValue_; }
    void SetDefaultValue(float value) { defaultValue_ = value; }
    float GetXMin() const { return xMin_; }
    float GetXMax() const { return xMax_; }
    float GetYMin() const { return yMin_; }
    float GetYMax() const { return yMax_; }

private:
    std::vector<Point> points_;
    float defaultValue_;
    float xMin_ = 0.0f;
    float xMax_ = 0.0f;
    float yMin_ = 0.0f;
    float yMax_ = 0.0f;
};

}  // namespace ZynLib
