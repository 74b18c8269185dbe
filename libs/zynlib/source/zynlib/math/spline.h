// zynlib/math/spline.h
#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "zynlib/math/posrot.h"
#include "zynlib/core/smem.h"

// Curves as chains of cubic Bezier segments: highways, region tubes, force-field paths,
// platform guidance and path meshes.
namespace Math {

// A curve over the parameter range [0, 1]. Parameters outside it extrapolate.
class Spline {
public:
    virtual ~Spline() = default;

    virtual Vector3 GetPosition(float t) const = 0;
    // Position at t1 minus position at t2, without the constant term, so that far from the
    // origin the difference keeps the precision of the curve's own scale.
    virtual Vector3 GetDelta(float t1, float t2) const = 0;
    // First derivative with respect to the parameter.
    virtual Vector3 GetTangent(float t) const = 0;
    virtual Vector3 GetSecondDerivative(float t) const = 0;
    // Sets the length to the sum of the chords of `steps` equal parameter steps (FastLength)
    // and returns it; 0 steps give 0.
    virtual float ComputeLength(int steps);

    float GetLength() const { return length_; }

    // The roll that turns a tube into the bend ahead: the angle, seen from above the
    // tangent at u, from the tangent to the chord from u to u + window, times the factor,
    // faded in over the first window and out over the last, clamped to [-limit, limit].
    // A window of 0 divides by 0 near the end: use GetBankAngleChecked where it can be.
    float GetBankAngle(float u, float window, float factor, float limit) const;
    // 0 for a window below 1e-4 in magnitude, otherwise GetBankAngle.
    float GetBankAngleChecked(float u, float window, float factor, float limit) const;

protected:
    float length_ = 0.0f;
};

// One cubic Bezier segment, kept as power-basis coefficients for evaluation:
// position(t) = ((a*t + b)*t + c)*t + d.
class BezierSpline : public Spline {
public:
    // Sets the coefficients and a quick length: the mean of the chord and the control
    // polygon (FastLength), 1 in place of 0 so that nothing divides by it.
    void SetControlPoints(const Vector3& q0, const Vector3& q1, const Vector3& q2, const Vector3& q3);
    const Vector3& GetControlPoint(int index) const { return controlPoints_[index]; }

    // |Q1 - Q0| and |Q3 - Q2|, read back from the tangents: 0 for a tangent of no length.
    float GetStartTangentLength() const;
    float GetEndTangentLength() const;

    Vector3 GetPosition(float t) const override { return ((a_ * t + b_) * t + c_) * t + d_; }
    Vector3 GetDelta(float t1, float t2) const override {
        return c_ * (t1 - t2) + b_ * (t1 * t1 - t2 * t2) + a_ * (t1 * t1 * t1 - t2 * t2 * t2);
    }
    Vector3 GetTangent(float t) const override { return a_ * (3.0f * t * t) + b_ * (2.0f * t) + c_; }
    Vector3 GetSecondDerivative(float t) const override { return a_ * (6.0f * t) + b_ * 2.0f; }

private:
    // handle / (scale * unit tangent), read on the first of z, y, x where the unit tangent
    // is not about 0; 0 when it is about 0 everywhere.
    static float TangentLength(const Vector3& tangent, const Vector3& handle, float scale);

    Vector3 a_;
    Vector3 b_;
    Vector3 c_;
    Vector3 d_;
    Vector3 controlPoints_[4];
};

// A build point of a composite spline: its position and its tangent (zero for automatic).
struct SplinePoint {
    Vector3 position;
    Vector3 tangent;
};

// Tangent lengths at a build point: before it (in) and after it (out); 0 for automatic.
struct SplineTangentLengths {
    float in = 0.0f;
    float out = 0.0f;
};

// One entry of the parameter table: where a build point lies along the spline (its share
// of the length before it) and the value given for it (a width, a radius).
struct SplineKnot {
    float parameter = 0.0f;
    float value = 1.0f;
};

// A chain of Bezier segments through build points, parameterised by length over [0, 1].
// The category only names the memory area of its storage.
template <MemType Category>
class CompositeSpline : public Spline {
public:
    // A segment with its control points relative to its own centre, so that long
    // highways keep float precision.
    struct SegmentEntry {
        Vector3 offset;
        BezierSpline spline;
    };

    // Rebuilds from the points. Zero tangents are completed in place (towards the
    // neighbours) and so are zero tangent lengths (a third of the chord; a symmetric
    // tangent is scaled by the ratio of the chords around its point). The values, one
    // per point, are optional (empty: all 1). A tangent-length list of a size other than
    // the points' is logged and completed or cut; values of another size are logged and
    // ignored. Fewer than two points give no segment and length 0.
    void Build(std::span<SplinePoint> points, std::span<const float> values,
               std::vector<SplineTangentLengths>& tangentLengths);

    // Recomputes every segment's length with `steps` chords, the total and the table.
    float ComputeLength(int steps) override;

    // The segment holding u is found by the table; its own parameter is u's share of its
    // length. The zero vector without segments.
    Vector3 GetPosition(float u) const override;
    Vector3 GetDelta(float u1, float u2) const override;
    // Derivatives with respect to the segment's own parameter.
    Vector3 GetTangent(float u) const override;
    Vector3 GetSecondDerivative(float u) const override;

    const std::vector<SegmentEntry>& GetSegments() const { return segments_; }
    const std::vector<SplineKnot>& GetKnots() const { return knots_; }
    // The length-weighted mean of the values (trapezoid rule), their minimum and maximum.
    float GetAverageValue() const { return averageValue_; }
    float GetMinValue() const { return minValue_; }
    float GetMaxValue() const { return maxValue_; }

private:
    // Knot parameters from the segment lengths, and the value statistics.
    void UpdateKnots();
    // The segment that holds u (there must be one) and u's parameter within it.
    size_t FindSegment(float u, float& local) const;

    std::vector<SegmentEntry> segments_;
    std::vector<SplineKnot> knots_;
    float averageValue_ = 1.0f;
    float minValue_ = 1.0f;
    float maxValue_ = 1.0f;
};

// Highways, tubes, paths and guidance all use this category.
extern template class CompositeSpline<MemCategory(3)>;

}  // namespace Math
