// zynlib/math/spline.cpp
#include "zynlib/math/spline.h"

#include <algorithm>
#include <cmath>

#include "zynlib/math/curve.h"
#include "zynlib/core/debuglog.h"

namespace Math {
namespace {

constexpr float kSmall = 1e-4f;
// Added to a length before dividing by it, so a zero vector normalises to zero.
constexpr float kTinyLength = 1e-27f;

Vector3 Normalized(const Vector3& v) { return v * (1.0f / (FastLength(v) + kTinyLength)); }

bool IsAboutZero(const Vector3& v) {
    return std::fabs(v.x) < kSmall && std::fabs(v.y) < kSmall && std::fabs(v.z) < kSmall;
}

}  // namespace

// ---- Spline

float Spline::ComputeLength(int steps) {
    length_ = 0.0f;
    for (int i = 0; i < steps; ++i) {
        const float from = static_cast<float>(i) / static_cast<float>(steps);
        const float to = static_cast<float>(i + 1) / static_cast<float>(steps);
        length_ += FastLength(GetDelta(from, to));
    }
    return length_;
}

float Spline::GetBankAngle(float u, float window, float factor, float limit) const {
    const Vector3 chord = GetDelta(std::min(1.0f, u + window), u);
    const Vector3 tangent = GetTangent(u);
    Vector3 forward;
    Vector3 right;
    if (std::fabs(tangent.x) < 0.00001f && std::fabs(tangent.z) < 0.00001f) {
        // Straight up or down: "above" has no meaning, so a fixed frame stands in.
        forward = Vector3(0.0f, tangent.y < 0.0f ? -1.0f : 1.0f, 0.0f);
        right = Vector3(1.0f, 0.0f, 0.0f);
    } else {
        forward = Normalized(tangent);
        right = Normalized(Vector3(forward.z, 0.0f, -forward.x));
    }
    const float x = Dot(chord, right);
    const float z = Dot(chord, forward);
    const float angle = (x == 0.0f && z == 0.0f) ? 0.0f : std::atan2(x, z);

    float roll = factor * angle;
    if (window > u)
        roll = roll * u / window;
    else if (u > 1.0f - window)
        roll = roll * (1.0f - u) / window;
    return ClampSymmetric(roll, limit);
}

float Spline::GetBankAngleChecked(float u, float window, float factor, float limit) const {
    if (std::fabs(window) < kSmall)
        return 0.0f;
    return GetBankAngle(u, window, factor, limit);
}

// ---- BezierSpline

void BezierSpline::SetControlPoints(const Vector3& q0, const Vector3& q1, const Vector3& q2, const Vector3& q3) {
    controlPoints_[0] = q0;
    controlPoints_[1] = q1;
    controlPoints_[2] = q2;
    controlPoints_[3] = q3;
    a_ = (q1 - q2) * 3.0f + q3 - q0;
    b_ = (q2 - q1 * 2.0f + q0) * 3.0f;
    c_ = (q1 - q0) * 3.0f;
    d_ = q0;
    length_ = (FastLength(q3 - q0) + FastLength(q1 - q0) + FastLength(q2 - q1) + FastLength(q3 - q2)) / 2.0f;
    if (length_ == 0.0f)
        length_ = 1.0f;
}

float BezierSpline::TangentLength(const Vector3& tangent, const Vector3& handle, float scale) {
    const Vector3 unit = Normalized(tangent);
    for (int axis = 2; axis >= 0; --axis)
        if (std::fabs(unit[axis]) >= kSmall)
            return handle[axis] / (scale * unit[axis]);
    return 0.0f;
}

float BezierSpline::GetStartTangentLength() const { return TangentLength(GetTangent(0.0f), c_, 3.0f); }

float BezierSpline::GetEndTangentLength() const {
    // a + b + c - (2c + b) / 3 is Q3 - Q2 expressed by the coefficients.
    return TangentLength(GetTangent(1.0f), a_ + b_ + c_ - (c_ * 2.0f + b_) * (1.0f / 3.0f), 1.0f);
}

// ---- CompositeSpline

template <MemType Category>
void CompositeSpline<Category>::Build(std::span<SplinePoint> points, std::span<const float> values,
                                      std::vector<SplineTangentLengths>& tangentLengths) {
    const size_t n = points.size();
    segments_.clear();
    knots_.clear();
    length_ = 0.0f;

    knots_.resize(n);
    if (!values.empty() && values.size() != n) {
        Debug::Error("CompositeSpline::Build(): %zu values for %zu points, values ignored", values.size(), n);
        values = {};
    }
    for (size_t i = 0; i < values.size(); ++i)
        knots_[i].value = values[i];

    if (!tangentLengths.empty() && tangentLengths.size() != n)
        Debug::Error("CompositeSpline::Build(): %zu tangent lengths for %zu points", tangentLengths.size(), n);
    tangentLengths.resize(n);

    if (n < 2) {
        UpdateKnots();
        return;
    }

    for (size_t k = 0; k < n; ++k) {
        if (!IsAboutZero(points[k].tangent))
            continue;
        const Vector3& from = points[k == 0 ? 0 : k - 1].position;
        const Vector3& to = points[k == n - 1 ? n - 1 : k + 1].position;
        points[k].tangent = Normalized(to - from);
    }

    segments_.resize(n - 1);
    for (size_t k = 0; k + 1 < n; ++k) {
        const Vector3& p0 = points[k].position;
        const Vector3& p1 = points[k + 1].position;

        float out = tangentLengths[k].out;
        if (std::fabs(out) < kSmall) {
            out = FastLength(p1 - p0) / 3.0f;
        } else if (k >= 1 && std::fabs(out - tangentLengths[k].in) < kSmall) {
            // A symmetric tangent keeps its shape when the chords on both sides differ.
            const float before = FastLength(p0 - points[k - 1].position);
            if (before >= kSmall)
                out = FastLength(p0 - p1) * tangentLengths[k].in / before;
        }
        tangentLengths[k].out = out;

        float in = tangentLengths[k + 1].in;
        if (std::fabs(in) < kSmall) {
            in = FastLength(p1 - p0) / 3.0f;
            tangentLengths[k + 1].in = in;
        }

        const Vector3 q0 = p0;
        const Vector3 q1 = p0 + points[k].tangent * out;
        const Vector3 q2 = p1 - points[k + 1].tangent * in;
        const Vector3 q3 = p1;
        SegmentEntry& segment = segments_[k];
        segment.offset = (q0 + q1 + q2 + q3) * 0.25f;
        segment.spline.SetControlPoints(q0 - segment.offset, q1 - segment.offset, q2 - segment.offset,
                                        q3 - segment.offset);
        length_ += segment.spline.GetLength();
    }
    UpdateKnots();
}

template <MemType Category>
float CompositeSpline<Category>::ComputeLength(int steps) {
    length_ = 0.0f;
    for (SegmentEntry& segment : segments_)
        length_ += segment.spline.ComputeLength(steps);
    UpdateKnots();
    return length_;
}

template <MemType Category>
void CompositeSpline<Category>::UpdateKnots() {
    if (knots_.empty()) {
        averageValue_ = minValue_ = maxValue_ = 1.0f;
        return;
    }
    minValue_ = maxValue_ = knots_[0].value;
    for (const SplineKnot& knot : knots_) {
        minValue_ = std::min(minValue_, knot.value);
        maxValue_ = std::max(maxValue_, knot.value);
    }
    knots_[0].parameter = 0.0f;
    const size_t count = segments_.size();
    if (count == 0) {
        averageValue_ = knots_[0].value;
        return;
    }

    // Lengths of 0 (a spline measured with no steps, or one whose points coincide) would
    // make every parameter and the mean NaN; equal shares stand in for them.
    const bool measured = length_ > 0.0f;
    const float total = measured ? length_ : static_cast<float>(count);
    auto share = [&](size_t k) { return measured ? segments_[k].spline.GetLength() : 1.0f; };
    float weighted = 0.0f;
    for (size_t k = 0; k < count; ++k) {
        weighted += (knots_[k].value + knots_[k + 1].value) * share(k);
        if (k + 1 < count)
            knots_[k + 1].parameter = knots_[k].parameter + share(k) / total;
    }
    knots_[count].parameter = 1.0f;
    averageValue_ = weighted / (2.0f * total);
}

template <MemType Category>
size_t CompositeSpline<Category>::FindSegment(float u, float& local) const {
    // The first segment whose end parameter is not below u (the last one for u beyond 1),
    // by a binary search whose steps are selects rather than branches: queries along a
    // path jump around, and mispredicted branches cost more than the search itself.
    const SplineKnot* ends = knots_.data() + 1;
    const SplineKnot* base = ends;
    for (size_t n = segments_.size(); n > 1;) {
        const size_t half = n / 2;
        base = base[half].parameter < u ? base + half : base;
        n -= half;
    }
    const size_t k = std::min(static_cast<size_t>(base - ends) + (base->parameter < u), segments_.size() - 1);

    const float start = knots_[k].parameter;
    const float segmentLength = segments_[k].spline.GetLength();
    if (length_ > 0.0f && segmentLength > 0.0f) {
        local = (u - start) * length_ / segmentLength;
    } else {
        const float span = knots_[k + 1].parameter - start;
        local = span > 0.0f ? (u - start) / span : 0.0f;
    }
    return k;
}

template <MemType Category>
Vector3 CompositeSpline<Category>::GetPosition(float u) const {
    if (segments_.empty())
        return {};
    float local;
    const SegmentEntry& segment = segments_[FindSegment(u, local)];
    return segment.offset + segment.spline.GetPosition(local);
}

template <MemType Category>
Vector3 CompositeSpline<Category>::GetDelta(float u1, float u2) const {
    if (segments_.empty())
        return {};
    float local1;
    float local2;
    const size_t k1 = FindSegment(u1, local1);
    const size_t k2 = FindSegment(u2, local2);
    if (k1 < k2)
        return -GetDelta(u2, u1);
    if (k1 == k2)
        return segments_[k1].spline.GetDelta(local1, local2);
    // The segments meet end to start, so the whole ones between add their full deltas.
    Vector3 delta = segments_[k1].spline.GetDelta(local1, 0.0f) + segments_[k2].spline.GetDelta(1.0f, local2);
    for (size_t k = k2 + 1; k < k1; ++k)
        delta += segments_[k].spline.GetDelta(1.0f, 0.0f);
    return delta;
}

template <MemType Category>
Vector3 CompositeSpline<Category>::GetTangent(float u) const {
    if (segments_.empty())
        return {};
    float local;
    const size_t k = FindSegment(u, local);
    return segments_[k].spline.GetTangent(local);
}

template <MemType Category>
Vector3 CompositeSpline<Category>::GetSecondDerivative(float u) const {
    if (segments_.empty())
        return {};
    float local;
    const size_t k = FindSegment(u, local);
    return segments_[k].spline.GetSecondDerivative(local);
}

template class CompositeSpline<MemCategory(3)>;

}  // namespace Math
