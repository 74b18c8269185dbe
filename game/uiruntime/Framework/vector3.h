// uiruntime/Framework/vector3.h
#pragma once

namespace Praxa {

class CMatrix;

// A 3D point or direction of f32, worked on in place; nothing allocates.
class CVector3 {
public:
    // Below this a component difference counts as none, above it as a difference; exactly on it
    // two vectors are neither equal nor different.
    static constexpr float kTolerance = 0.0001f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    CVector3() = default;
    CVector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    void SetZero() { x = y = z = 0.0f; }
    void Set(float ax, float ay, float az) { x = ax; y = ay; z = az; }

    CVector3 operator+(const CVector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    CVector3 operator-(const CVector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    CVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    CVector3 operator-() const { return {-x, -y, -z}; }
    CVector3& operator+=(const CVector3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    CVector3& operator-=(const CVector3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    CVector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }

    // Every component closer than the tolerance.
    bool operator==(const CVector3& b) const;
    // Some component further than the tolerance.
    bool operator!=(const CVector3& b) const;

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const;
    float DistanceSquared(const CVector3& b) const { return (*this - b).LengthSquared(); }
    float Distance(const CVector3& b) const { return (*this - b).Length(); }
    float Dot(const CVector3& b) const { return x * b.x + y * b.y + z * b.z; }
    CVector3 Cross(const CVector3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    void CrossInPlace(const CVector3& b) { *this = Cross(b); }

    // Leaves near-zero and already near-unit vectors as they are.
    void Normalize();
    void Minimize(const CVector3& b);
    void Maximize(const CVector3& b);
    void InterpolateLinear(const CVector3& b, float t);
    // The point (x, y, z, 1) times the row-vector matrix.
    void Transform(const CMatrix& m);
};

}  // namespace Praxa
