// zynlib/math/box.cpp
#include "zynlib/math/box.h"

#include <fmt/printf.h>

#include <cmath>

#include "zynlib/core/debuglog.h"

namespace Math {
namespace {

constexpr float kNoClip = 1e10f;
constexpr float kZeroDirection = 1e-4f;

bool AllLess(const Vector3& a, const Vector3& b) { return a.x < b.x && a.y < b.y && a.z < b.z; }
bool AllLessEqual(const Vector3& a, const Vector3& b) { return a.x <= b.x && a.y <= b.y && a.z <= b.z; }

// The eight corners in a fixed order, each as centre + (+-1, +-1, +-1) * half extents.
template <class Visit>
void ForEachCorner(const Box& box, Visit&& visit) {
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f, 0.0f);
        visit(box.center + box.halfExtents * sign);
    }
}

}  // namespace

bool ClipSegmentToSlab(float& tmin, float& tmax, float s, float d, float low, float high) {
    bool miss;
    if (std::fabs(d) < kZeroDirection) {
        miss = s < low || s > high;
    } else {
        const float t1 = (low - s) / d;
        const float t2 = (high - s) / d;
        tmin = std::fmax(tmin, std::fmin(t1, t2));
        tmax = std::fmin(tmax, std::fmax(t1, t2));
        miss = tmax < tmin || tmax < 0.0f;
    }
    if (miss) {
        tmin = -kNoClip;
        tmax = kNoClip;
    }
    return miss;
}

Box::Box(const Vector3& halfExtents_, const Vector3& center_) : halfExtents(halfExtents_), center(center_) {
    UpdateRadius();
}

Box Box::FromMinMax(const Vector3& minimum, const Vector3& maximum) {
    Vector3 half = (maximum - minimum) * 0.5f;
    Vector3 middle = (maximum + minimum) * 0.5f;
    half.w = 0.0f;
    middle.w = 0.0f;
    return Box(half, middle);
}

bool Box::ContainsPoint(const Vector3& point) const {
    return AllLessEqual(GetMin(), point) && AllLessEqual(point, GetMax());
}

bool Box::Intersects(const Box& other) const {
    return AllLessEqual(GetMin(), other.GetMax()) && AllLessEqual(other.GetMin(), GetMax());
}

bool Box::OverlapsCube(const Vector3& point, float r) const {
    const Vector3 extent(r, r, r, 0.0f);
    return AllLess(GetMin(), point + extent) && AllLess(point - extent, GetMax());
}

void Box::Intersect(const Box& other) {
    if (!Intersects(other)) {
        *this = Box();
        return;
    }
    *this = FromMinMax(Max(GetMin(), other.GetMin()), Min(GetMax(), other.GetMax()));
}

void Box::Transform(const Matrix44& matrix) {
    Vector3 low(INFINITY, INFINITY, INFINITY);
    Vector3 high(-INFINITY, -INFINITY, -INFINITY);
    ForEachCorner(*this, [&](const Vector3& corner) {
        const Vector3 h = matrix.TransformPoint(corner);
        const Vector3 p(h.x / h.w, h.y / h.w, h.z / h.w, 1.0f);
        low = Min(low, p);
        high = Max(high, p);
    });
    *this = FromMinMax(low, high);
}

Box Box::Transformed(const Matrix44& matrix) const {
    Box result = *this;
    result.Transform(matrix);
    return result;
}

Box Box::Transformed(const PosRot& posRot) const {
    Box result = *this;
    result.TransformIfNotIdentity(posRot);
    return result;
}

void Box::TransformIfNotIdentity(const PosRot& posRot) {
    if (!posRot.IsIdentity())
        Transform(posRot.ToMatrix());
}

void Box::MergeBox(const Box& other) {
    *this = FromMinMax(Min(GetMin(), other.GetMin()), Max(GetMax(), other.GetMax()));
}

void Box::Merge(const Box& other, const Matrix44* matrix) {
    if (!matrix) {
        MergeBox(other);
        return;
    }
    Vector3 low = GetMin();
    Vector3 high = GetMax();
    auto takeIn = [&](const Vector3& point) {
        const Vector3 p = matrix->TransformPoint(point);
        low = Min(low, p);
        high = Max(high, p);
    };
    // A point-like box has no corners worth transforming.
    if (std::fabs(other.radius) < 1e-4f)
        takeIn(other.center);
    else
        ForEachCorner(other, takeIn);
    *this = FromMinMax(low, high);
}

void Box::MergeTransformed(const Box& other, const PosRot& posRot) {
    const Matrix44 matrix = posRot.ToMatrix();
    Merge(other, &matrix);
}

Vector3 Box::DistanceVector(const Vector3& point) const {
    const Vector3 d = point - center;
    Vector3 result;
    for (int axis = 0; axis < 3; ++axis) {
        const float beyond = d[axis] - halfExtents[axis];
        const float before = d[axis] + halfExtents[axis];
        if (beyond > 0.0f && d[axis] > 0.0f)
            result[axis] = beyond;
        else if (before < 0.0f && d[axis] <= 0.0f)
            result[axis] = before;
    }
    return result;
}

void Box::PushPointOut(Vector3& point, bool allowX, bool allowY, bool allowZ, float margin) const {
    if (!allowX && !allowY && !allowZ)
        return;
    const Vector3 grow(margin, margin, margin, 0.0f);
    if (!AllLess(GetMin(), point + grow) || !AllLess(point - grow, GetMax()))
        return;

    const Vector3 d = point - center;
    const Vector3 reach = halfExtents + grow;
    const Vector3 penetration = reach - Abs(d);
    int axis = -1;
    if (allowX)
        axis = 0;
    if (allowY && (axis < 0 || penetration.x > penetration.y))
        axis = 1;
    if (allowZ && (axis < 0 || penetration.z <= penetration[axis]))
        axis = 2;
    // Only the chosen axis is written, so the others keep their exact values.
    point[axis] = center[axis] + (d[axis] < 0.0f ? -reach[axis] : reach[axis]);
}

ClipRange Box::ClipSegment(const Vector3& start, const Vector3& end, bool local) const {
    const Vector3 low = local ? -halfExtents : GetMin();
    const Vector3 high = local ? halfExtents : GetMax();
    const Vector3 direction = end - start;
    ClipRange range{-kNoClip, kNoClip};
    for (int axis = 0; axis < 3; ++axis)
        if (ClipSegmentToSlab(range.tmin, range.tmax, start[axis], direction[axis], low[axis], high[axis]))
            break;
    return range;
}

float Box::ClosestLineParameter(const Vector3& origin, const Vector3& direction) const {
    Vector3 offset = origin - center;
    Vector3 d = direction;
    int nonZero[3];
    int count = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(d[axis]) >= kZeroDirection)
            nonZero[count++] = axis;

    if (count == 0)
        return 0.0f;
    if (count == 1) {
        // Parallel to one axis: the distance is the same all along the slab, so the
        // crossing of the positive face serves (without mirroring).
        const int k = nonZero[0];
        return (halfExtents[k] - offset[k]) / d[k];
    }

    // Mirror so that every direction component is non-negative; t does not change.
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] < 0.0f) {
            d[axis] = -d[axis];
            offset[axis] = -offset[axis];
        }
    }
    if (count == 2) {
        const int a = nonZero[0];
        const int b = nonZero[1];
        return ClosestLineParameterTwoAxes(offset[a], offset[b], d[a], d[b], halfExtents[a], halfExtents[b]);
    }

    const Vector3 r = offset - halfExtents;
    if (r.x * d.y >= d.x * r.y) {
        if (r.x * d.z >= d.x * r.z)
            return ClosestLineParameterFace(0, 1, 2, offset, d);
        return ClosestLineParameterFace(2, 0, 1, offset, d);
    }
    if (r.y * d.z >= d.y * r.z)
        return ClosestLineParameterFace(1, 2, 0, offset, d);
    return ClosestLineParameterFace(2, 0, 1, offset, d);
}

float Box::ClosestLineParameterTwoAxes(float p0, float p1, float d0, float d1, float e0, float e1) {
    if (d1 * (p0 - e0) >= d0 * (p1 - e1)) {
        // The line crosses the plane of face 0 (p0 = e0).
        if (d1 * (p0 - e0) - d0 * (p1 + e1) >= 0.0f)
            return -(d0 * (p0 - e0) + d1 * (p1 + e1)) / (d0 * d0 + d1 * d1);
        return -(p0 - e0) / d0;
    }
    if (d0 * (p1 - e1) - d1 * (p0 + e0) >= 0.0f)
        return -(d0 * (p0 + e0) + d1 * (p1 - e1)) / (d0 * d0 + d1 * d1);
    return -(p1 - e1) / d1;
}

float Box::ClosestLineParameterFace(int i0, int i1, int i2, const Vector3& offset, const Vector3& direction) const {
    const float d0 = direction[i0];
    const float d1 = direction[i1];
    const float d2 = direction[i2];
    const float e1 = halfExtents[i1];
    const float e2 = halfExtents[i2];
    const float minus0 = offset[i0] - halfExtents[i0];
    const float minus1 = offset[i1] - e1;
    const float minus2 = offset[i2] - e2;
    const float plus1 = offset[i1] + e1;
    const float plus2 = offset[i2] + e2;

    // The edge of face i0 at i2 = -e2, running along i1: closest point on it, or its +e1 end.
    auto edgeAlong1 = [&](float along) {
        float lengthSquared = d0 * d0 + d2 * d2;
        if (along <= 2.0f * lengthSquared * e1) {
            const float s = along / lengthSquared;
            lengthSquared += d1 * d1;
            return -(d0 * minus0 + d1 * (plus1 - s) + d2 * plus2) / lengthSquared;
        }
        lengthSquared += d1 * d1;
        return -(d0 * minus0 + d1 * minus1 + d2 * plus2) / lengthSquared;
    };
    // The edge at i1 = -e1, running along i2.
    auto edgeAlong2 = [&](float along) {
        float lengthSquared = d0 * d0 + d1 * d1;
        if (along <= 2.0f * lengthSquared * e2) {
            const float s = along / lengthSquared;
            lengthSquared += d2 * d2;
            return -(d0 * minus0 + d1 * plus1 + d2 * (plus2 - s)) / lengthSquared;
        }
        lengthSquared += d2 * d2;
        return -(d0 * minus0 + d1 * plus1 + d2 * minus2) / lengthSquared;
    };
    const float along1 = (d0 * d0 + d2 * d2) * plus1 - d1 * (d0 * minus0 + d2 * plus2);
    const float along2 = (d0 * d0 + d1 * d1) * plus2 - d2 * (d0 * minus0 + d1 * plus1);

    const bool inside1 = d0 * plus1 >= d1 * minus0;
    const bool inside2 = d0 * plus2 >= d2 * minus0;
    if (inside1 && inside2)
        return -minus0 / d0;   // the line passes through the face
    if (inside1)
        return edgeAlong1(along1);
    if (inside2)
        return edgeAlong2(along2);
    if (along1 >= 0.0f)
        return edgeAlong1(along1);
    if (along2 >= 0.0f)
        return edgeAlong2(along2);
    // The corner (+e0, -e1, -e2).
    return -(d0 * minus0 + d1 * plus1 + d2 * plus2) / (d0 * d0 + d1 * d1 + d2 * d2);
}

float Box::FarthestCornerDistance() const {
    Vector3 corner = center;
    for (int axis = 0; axis < 3; ++axis)
        corner[axis] += center[axis] < 0.0f ? -halfExtents[axis] : halfExtents[axis];
    return FastLength(corner);
}

std::string Box::ToString() const {
    return "max: " + halfExtents.ToString() + ", center: " + center.ToString() +
           fmt::sprintf(", radius: %f", static_cast<double>(radius));
}

bool Box::FromString(std::string_view text, Box& result) {
    DebugTextReader reader(text);
    Vector3 half;
    Vector3 middle;
    float unusedRadius = 0.0f;
    if (reader.Literal("max: ") && reader.Vector(half) && reader.Literal(", center: ") && reader.Vector(middle) &&
        reader.Literal(", radius: ") && reader.Number(unusedRadius) && reader.AtEnd()) {
        result = Box(half, middle);
        return true;
    }
    result = Box();
    Debug::Error("Box::FromString(): malformed text '%.*s'", static_cast<int>(text.size()), text.data());
    return false;
}

}  // namespace Math
