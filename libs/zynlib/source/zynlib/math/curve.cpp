// zynlib/math/curve.cpp
#include "zynlib/math/curve.h"

#include <algorithm>
#include <cmath>

namespace Math {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kSmall = 1e-4f;

float Clamp01(float value) { return std::fmin(std::fmax(value, 0.0f), 1.0f); }

float SquaredDistance(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return Dot(d, d);
}

}  // namespace

float EvaluateCubicBezier(float start, float end, float control1, float control2, float t) {
    const float u = 1.0f - t;
    return u * u * u * start + 3.0f * u * u * t * control1 + 3.0f * u * t * t * control2 + t * t * t * end;
}

float EvaluateKeySegment(float k1, float k2, float k0, float k3, float t) {
    const bool extremum = (k0 > k1 && k1 < k2) || (k0 < k1 && k1 > k2);
    const float control1 = extremum ? k1 : k1 + (k1 - k0) / 3.0f;
    const bool monotone = (k1 < k2 && k2 < k3) || (k1 > k2 && k2 > k3);
    const float control2 = monotone ? k2 - (k2 - k1) / 3.0f : k2;
    return EvaluateCubicBezier(k1, k2, control1, control2, t);
}

float AngleDifference(float a, float b) {
    float r = std::fmod(b - a + kPi, kTwoPi);
    if (r < 0.0f)
        r += kTwoPi;
    return r - kPi;
}

void ApproachWithAcceleration(float& value, float& velocity, float target, float maximumSpeed, float acceleration,
                              float timeStep) {
    // The speed from which the acceleration still brakes to a stop at the target.
    float wanted = 0.0f;
    if (std::fabs(maximumSpeed) >= kSmall)
        wanted = ClampSymmetric(2.0f * acceleration * (target - value) / maximumSpeed, maximumSpeed);
    velocity += ClampSymmetric(wanted - velocity, acceleration * timeStep);
    const float next = value + velocity * timeStep;
    if ((value > target) != (next > target)) {
        value = target;
        velocity = 0.0f;
    } else {
        value = next;
    }
}

double TimeToReach(float start, float target, float speed, float acceleration) {
    if (std::fabs(acceleration) < kSmall) {
        if (std::fabs(start - target) < kSmall)
            return 0.0;
        if (std::fabs(speed) < kSmall)
            return -1.0;
        const float t = (target - start) / speed;
        return t < 0.0f ? -1.0 : t;
    }
    const float discriminant =
        speed * speed / (acceleration * acceleration) - 2.0f * (start - target) / acceleration;
    if (discriminant < 0.0f)
        return -1.0;
    const double middle = -speed / acceleration;
    if (std::fabs(static_cast<double>(discriminant)) < 1e-7)
        return middle < 0.0 ? -1.0 : middle;
    const double root = std::sqrt(static_cast<double>(discriminant));
    const double late = middle + root;
    const double early = middle - root;
    if (late < 0.0 && early < 0.0)
        return -1.0;
    if (early < 0.0)
        return late;
    if (late < 0.0)
        return early;
    return std::min(early, late);
}

double TimeToStop(float a, float b, float c, double e) {
    if (e < 0.0)
        return -1.0;
    if (std::fabs(a - b) < kSmall)
        return 0.0;
    if (std::fabs(c) < kSmall || std::fabs(e) < 1e-7)
        return -1.0;
    const double f = static_cast<double>(a - b) * 2.0 * e / c + e * e;
    if (f < 0.0)
        return -1.0;
    const double r = e - std::sqrt(f);
    return r < 0.0 ? -1.0 : r;
}

float PointSegmentDistance(const Segment& segment, const Vector3& point, float& parameter) {
    const Vector3 direction = segment.end - segment.start;
    const float k = Dot(point - segment.start, direction);
    Vector3 nearest;
    if (k <= 0.0f) {
        parameter = 0.0f;
        nearest = segment.start;
    } else {
        const float lengthSquared = Dot(direction, direction);
        if (k >= lengthSquared) {
            parameter = 1.0f;
            nearest = segment.end;
        } else {
            parameter = k / lengthSquared;
            nearest = segment.start + direction * parameter;
        }
    }
    return FastLength(point - nearest);
}

float ProjectOntoLine(const Vector3& start, const Vector3& end, const Vector3& point) {
    const Vector3 direction = end - start;
    if (std::fabs(direction.x) < kSmall && std::fabs(direction.y) < kSmall && std::fabs(direction.z) < kSmall)
        return 0.0f;
    return Dot(point - start, direction) / Dot(direction, direction);
}

float SegmentSegmentDistance(const Segment& a, const Segment& b, float& s, float& t) {
    const Vector3 dA = a.end - a.start;
    const Vector3 dB = b.end - b.start;
    const Vector3 diff = a.start - b.start;
    const float a00 = Dot(dA, dA);
    const float a01 = -Dot(dA, dB);
    const float a11 = Dot(dB, dB);
    const float b0 = Dot(diff, dA);
    const float k = -a01;
    const float det = std::fabs(a00 * a11 - a01 * a01);

    if (det < std::max(0.00001f, k * k / 10000.0f)) {
        // Parallel (or a segment of no length): the closest pair with an end of one of them.
        if (k < 0.0f) {
            if (b0 >= 0.0f) {
                s = 0.0f;
                t = 0.0f;
            } else if (-b0 <= a00) {
                s = -b0 / a00;
                t = 0.0f;
            } else {
                s = 1.0f;
                t = k >= a00 + b0 ? 1.0f : (a00 + b0) / k;
            }
        } else {
            if (-b0 >= a00) {
                s = 1.0f;
                t = 0.0f;
            } else if (b0 <= 0.0f) {
                s = -b0 / a00;
                t = 0.0f;
            } else {
                s = 0.0f;
                t = k <= b0 ? 1.0f : b0 / k;
            }
        }
    } else {
        // The quadratic is strictly convex here, so its minimum over the unit square is
        // unique: the free minimum when it lies inside, else the best of the four edges'
        // minima. That is the point the region-by-region analysis finds.
        const float b1 = -Dot(diff, dB);
        s = (a01 * b1 - a11 * b0) / det;
        t = (a01 * b0 - a00 * b1) / det;
        if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f) {
            const float candidates[4][2] = {
                {0.0f, Clamp01(-b1 / a11)},
                {1.0f, Clamp01(-(a01 + b1) / a11)},
                {Clamp01(-b0 / a00), 0.0f},
                {Clamp01(-(a01 + b0) / a00), 1.0f},
            };
            float best = INFINITY;
            for (const auto& candidate : candidates) {
                const float d = SquaredDistance(a.start + dA * candidate[0], b.start + dB * candidate[1]);
                if (d < best) {
                    best = d;
                    s = candidate[0];
                    t = candidate[1];
                }
            }
        }
    }
    return std::sqrt(std::fabs(SquaredDistance(a.start + dA * s, b.start + dB * t)));
}

}  // namespace Math

namespace ZynLib {

float FloatRange::Interpolate(float x0, float x1, float y0, float y1, float x, float tolerance) {
    if (std::fabs(x0 - x1) < tolerance)
        return (y0 + y1) * 0.5f;
    if (x <= x0)
        return y0;
    if (x >= x1)
        return y1;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

void LinearCurve::AddPoint(bool updateRange, float x, float y) {
    const auto place =
        std::upper_bound(points_.begin(), points_.end(), x, [](float value, const Point& p) { return value < p.x; });
    points_.insert(place, Point{x, y});
    if (updateRange)
        UpdateRange();
}

void LinearCurve::Clear() {
    points_.clear();
    UpdateRange();
}

void LinearCurve::UpdateRange() {
    if (points_.empty()) {
        xMin_ = xMax_ = 0.0f;
        yMin_ = yMax_ = defaultValue_;
        return;
    }
    if (points_.size() == 1) {
        xMin_ = xMax_ = points_[0].x;
        yMin_ = yMax_ = points_[0].y;
        return;
    }
    xMin_ = 1e8f;
    xMax_ = -1e8f;
    yMin_ = 1e8f;
    yMax_ = -1e8f;
    for (const Point& p : points_) {
        xMin_ = std::min(xMin_, p.x);
        xMax_ = std::max(xMax_, p.x);
        yMin_ = std::min(yMin_, p.y);
        yMax_ = std::max(yMax_, p.y);
    }
}

float LinearCurve::Evaluate(float x) const {
    if (points_.empty())
        return defaultValue_;
    const auto next =
        std::upper_bound(points_.begin(), points_.end(), x, [](float value, const Point& p) { return value < p.x; });
    if (next == points_.begin())
        return next->y;
    if (next == points_.end())
        return points_.back().y;
    const Point& before = *(next - 1);
    return FloatRange::Interpolate(before.x, next->x, before.y, next->y, x, 1e-4f);
}

}  // namespace ZynLib
