// zynlib/math/box.h
#pragma once
#include <string>
#include <string_view>

#include "zynlib/math/posrot.h"

// Axis-aligned boxes: the bounding volume of meshes, components, plans, zones and map elements.
namespace Math {

// Line parameters of a clipped segment: 0 at its start, 1 at its end.
struct ClipRange {
    float tmin;
    float tmax;
};

// Clips the running range [tmin, tmax] of the line s + t*d against the slab [low, high] of
// one axis. A direction below 1e-4 in magnitude changes nothing and misses only when s
// lies outside the slab (bounds included). Returns true on a miss, which resets the range
// to (-1e10, 1e10); a range that ends before 0 misses too.
bool ClipSegmentToSlab(float& tmin, float& tmax, float s, float d, float low, float high);

// An axis-aligned box as centre and half extents, with the radius of its bounding sphere.
// Only x, y and z take part in the tests. Every operation that changes the box recomputes
// the radius with FastLength (within about 0.1 %).
struct Box {
    Vector3 halfExtents;   // the text form calls it "max"
    Vector3 center;
    float radius = 0.0f;   // 0 for the default zero box

    Box() = default;
    Box(const Vector3& halfExtents_, const Vector3& center_);
    // The box from a minimum to a maximum corner; the w lanes are 0.
    static Box FromMinMax(const Vector3& minimum, const Vector3& maximum);

    Vector3 GetMin() const { return center - halfExtents; }
    Vector3 GetMax() const { return center + halfExtents; }
    void UpdateRadius() { radius = FastLength(halfExtents); }

    // Faces included.
    bool ContainsPoint(const Vector3& point) const;
    // Touching boxes overlap.
    bool Intersects(const Box& other) const;
    // Against the cube of half-size r around a point; strict, so touching does not count.
    bool OverlapsCube(const Vector3& point, float r) const;

    // Becomes the overlap of both boxes, or the zero box when they do not intersect.
    void Intersect(const Box& other);

    // Becomes the smallest box around the eight transformed corners, each divided by its
    // own w (so a projective matrix works; an affine one has w 1).
    void Transform(const Matrix44& matrix);
    Box Transformed(const Matrix44& matrix) const;
    // A plain copy for the exact identity, otherwise transformed by PosRot::ToMatrix.
    Box Transformed(const PosRot& posRot) const;
    void TransformIfNotIdentity(const PosRot& posRot);

    // Becomes the smallest box around both boxes.
    void MergeBox(const Box& other);
    // With a matrix: takes in the other box's corners transformed without division by w,
    // or only its transformed centre when its radius is below 1e-4. Without one: MergeBox.
    void Merge(const Box& other, const Matrix44* matrix = nullptr);
    // Merge with PosRot::ToMatrix, also for the identity.
    void MergeTransformed(const Box& other, const PosRot& posRot);

    // (0, 0, 0) inside; outside, per axis the vector from the nearest box point to the point.
    Vector3 DistanceVector(const Vector3& point) const;

    // Moves a point that lies within the box grown by the margin (strictly) out of it along
    // the allowed axis of least penetration, to margin beyond the face on the side of the
    // centre it lies on (the positive side at the centre itself). Ties go to z, then x.
    // Nothing happens outside, or when no axis is allowed.
    void PushPointOut(Vector3& point, bool allowX, bool allowY, bool allowZ, float margin) const;

    // Clips the segment from start to end against the box, or against the box around the
    // origin when local is set (the segment is then in the box's own frame). The range
    // starts at (-1e10, 1e10) and is narrowed axis by axis; a miss gives (-1e10, 1e10), and
    // so does a segment shorter than 1e-4 on every axis whose start lies inside.
    ClipRange ClipSegment(const Vector3& start, const Vector3& end, bool local) const;

    // The parameter t of the point origin + t*direction of the line that lies closest to the
    // box (Eberly's line-to-box case analysis). Direction components below 1e-4 in
    // magnitude count as zero; with all three zero the answer is 0. Where the line passes
    // through the box, any of its inner points is closest; the answer is one of them.
    float ClosestLineParameter(const Vector3& origin, const Vector3& direction) const;
    // The case of two non-zero direction components: offsets p0, p1 from the centre and
    // directions d0, d1 mirrored so that d0, d1 > 0, with the half extents e0, e1.
    static float ClosestLineParameterTwoAxes(float p0, float p1, float d0, float d1, float e0, float e1);
    // The case of three non-zero components, for the line that enters the face i0 = +e
    // (i1, i2 the other axes in cyclic order), with the mirrored offset and direction.
    float ClosestLineParameterFace(int i0, int i1, int i2, const Vector3& offset, const Vector3& direction) const;

    // Distance from the origin to the box corner farthest from it (FastLength).
    float FarthestCornerDistance() const;

    // "max: x y z, center: x y z, radius: r", every number with "%f".
    std::string ToString() const;
    // Reads the ToString form back (to its six decimals); the radius is recomputed rather
    // than trusted. A malformed text is logged and gives the zero box and false.
    [[nodiscard]] static bool FromString(std::string_view text, Box& result);
};

}  // namespace Math
