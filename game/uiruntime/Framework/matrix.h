// uiruntime/Framework/matrix.h
#pragma once
#include <cstdint>

#include "uiruntime/Framework/vector3.h"

namespace Praxa {

// A 4 x 4 f32 matrix, row-major, for row vectors: p' = (x, y, z, 1) M, translation in row 4.
class CMatrix {
public:
    // Elements closer than this count as equal.
    static constexpr float kTolerance = 0.0001f;
    static const CMatrix kIdentity;

    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Element (row, column), both from 1.
    float& At(int row, int column) { return m[4 * (row - 1) + (column - 1)]; }
    float At(int row, int column) const { return m[4 * (row - 1) + (column - 1)]; }

    void SetIdentity() { *this = kIdentity; }
    void SetIdentity(bool really) { if (really) SetIdentity(); }
    // this = n * this.
    void Multiply(const CMatrix& n);
    // this = this * n for affine matrices; column 4 becomes (0, 0, 0, 1).
    void MultiplyAffine(const CMatrix& n);
    // Affine inverse in place, returning the determinant of the upper 3 x 3; a singular matrix
    // (determinant exactly 0) stays as it is.
    float Invert();
    void Transpose();
    void Scale(float x, float y, float z);
    void Translate(float x, float y, float z);
    void SetScale(float x, float y, float z);
    void SetTranslation(float x, float y, float z);
    bool IsIdentity() const { return Equals(kIdentity); }
    bool Equals(const CMatrix& n) const;
    // Mirrors z, turning a left-handed transform into a right-handed one and back.
    void FlipHandedness();
    // The rotation of three angles (radians, about x, y and z) in the given rotation order
    // (0-11; any other reads as 4). Replaces the whole matrix, translation included.
    void SetEulerRotation(const CVector3& angles, uint32_t rotationOrder);
    // A scene node's local matrix. The orientation flag marks a node already in the runtime's
    // handedness; without it z is mirrored.
    void SetNodeLocal(const CVector3& position, const CVector3& rotation, const CVector3& scale,
                      const CVector3& pivot, uint32_t rotationOrder, bool orientation);
};

}  // namespace Praxa
