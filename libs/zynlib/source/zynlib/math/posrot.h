// zynlib/math/posrot.h
#pragma once
#include <cmath>
#include <string>
#include <string_view>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// Positions and orientations: the four-float vector, the 4x4 matrix, the position-rotation
// of every placed thing, the circle of formations, velocity pairs and their debug texts.
namespace Math {

// Three floats padded to four. Arithmetic runs over all four lanes so that it maps onto
// one SIMD register; w rides along and is usually 0. Lengths, dots and tests use x, y, z.
struct alignas(16) Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}

    // Component 0, 1 or 2 (x, y, z); any other index reads z.
    constexpr float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    constexpr float& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }

    constexpr Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }

    // "%f %f %f" of x, y, z: the piece every debug text form of this header is made of.
    std::string ToString() const;
};

constexpr Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
constexpr Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector3 operator*(Vector3 a, float s) { return a *= s; }
constexpr Vector3 operator*(float s, Vector3 a) { return a *= s; }
// Lane by lane.
constexpr Vector3 operator*(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vector3 Min(const Vector3& a, const Vector3& b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), std::fmin(a.w, b.w)};
}
inline Vector3 Max(const Vector3& a, const Vector3& b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), std::fmax(a.w, b.w)};
}
inline Vector3 Abs(const Vector3& a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(a.w)}; }

// The exact length of x, y, z.
inline float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

// The length of x, y, z by the hardware's reciprocal square root estimate followed by its
// reciprocal estimate: within about 0.1 % of the exact length, with no division and no
// square root. A zero vector gives 0, an infinite one infinity, NaN stays NaN. The
// estimates differ slightly between processor makers, so results are not bit-identical
// across machines: never store them where they must reproduce.
inline float FastLength(const Vector3& v) {
    const float squared = Dot(v, v);
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_rsqrt_ss(_mm_set_ss(squared))));
#else
    return std::sqrt(squared);
#endif
}

// 4x4 floats, row-major, used with row vectors: a point p maps to
// p.x*row0 + p.y*row1 + p.z*row2 + row3. Rows 0-2 are the axes, row 3 the translation.
struct alignas(16) Matrix44 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix44 FromRows(const Vector3& r0, const Vector3& r1, const Vector3& r2, const Vector3& r3) {
        Matrix44 result;
        result.SetRow(0, r0);
        result.SetRow(1, r1);
        result.SetRow(2, r2);
        result.SetRow(3, r3);
        return result;
    }
    Vector3 Row(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
    void SetRow(int i, const Vector3& r) {
        m[i][0] = r.x;
        m[i][1] = r.y;
        m[i][2] = r.z;
        m[i][3] = r.w;
    }
    // All four lanes of the result; w is 1 for affine matrices.
    Vector3 TransformPoint(const Vector3& p) const { return Row(0) * p.x + Row(1) * p.y + Row(2) * p.z + Row(3); }
};

// Position and orientation. The axes are unit vectors (w 0); the default is the identity.
struct PosRot {
    Vector3 position;   // w is carried from the matrix it was taken from
    Vector3 right{1.0f, 0.0f, 0.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    Vector3 forward{0.0f, 0.0f, 1.0f};

    // Takes position and rotation from a matrix: the position is row 3 as it is (w
    // included) and each axis its row divided by the row's length, so scale is removed
    // but shear stays (the axes are not made orthogonal). A row shorter than 1e-4, and a
    // matrix with a non-finite axis length or translation, cannot be decomposed: the
    // result is the identity with position 0, the matrix is logged, and false returned.
    [[nodiscard]] bool Set(const Matrix44& matrix);
    static PosRot FromMatrix(const Matrix44& matrix);

    // Rows right, up, forward and (position x, y, z, 1).
    Matrix44 ToMatrix() const;
    // Exactly the identity: position x, y, z all 0 and the three identity axes.
    bool IsIdentity() const;

    // "Pos(x y z) Rot(Forward(x y z) Up(x y z) Right(x y z))", every number with "%f".
    std::string ToString() const;
    // "Pos(x y z) Rot(yaw pitch roll)" with the angles in radians.
    std::string ToAnglesString() const;
    // Reads the ToString form back, to the six decimals it keeps. The axes go through Set,
    // so they come back as unit vectors and a degenerate one gives Set's identity and
    // message. A malformed text is logged and gives the identity and false.
    [[nodiscard]] static bool FromString(std::string_view text, PosRot& result);
};

// A circle around a position-rotation: in the plane of right and forward when horizontal,
// of right and up otherwise.
struct Circle {
    PosRot center;
    float radius = 0.0f;
    bool horizontal = false;

    // The point at a fraction of a turn from the right axis (0.25 lies on forward or up).
    Vector3 PointAt(float fraction) const;

    // "Center: <PosRot text>\nRadius: %f\nHorizontal: true|false".
    std::string ToString() const;
    // Reads the ToString form back; a malformed text is logged and gives a zero-radius
    // vertical circle at the identity and false.
    [[nodiscard]] static bool FromString(std::string_view text, Circle& result);
};

struct Velocity {
    Vector3 linear;
    Vector3 angular;

    // "Linear(x y z) Angular(x y z)".
    std::string ToString() const;
    // Reads the ToString form back; a malformed text is logged and gives zero and false.
    [[nodiscard]] static bool FromString(std::string_view text, Velocity& result);
};

// Reads the debug text forms back: literal pieces and "%f" numbers in order, nothing
// skipped. Every read returns false and leaves the position alone when the text differs.
class DebugTextReader {
public:
    explicit DebugTextReader(std::string_view text) : text_(text) {}

    [[nodiscard]] bool Literal(std::string_view piece);
    // A number as "%f" writes it, "inf" and "nan" included.
    [[nodiscard]] bool Number(float& value);
    // "%f %f %f" into x, y, z; w is left alone.
    [[nodiscard]] bool Vector(Vector3& value);
    bool AtEnd() const { return text_.empty(); }

private:
    std::string_view text_;
};

}  // namespace Math
