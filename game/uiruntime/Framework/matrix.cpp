// uiruntime/Framework/matrix.cpp
#include "uiruntime/Framework/matrix.h"

#include <cmath>
#include <utility>

#include "uiruntime/Framework/eulerangleconverter.h"

namespace Praxa {

const CMatrix CMatrix::kIdentity{};

void CMatrix::Multiply(const CMatrix& n) {
    // Row r of the product is the sum of this matrix's rows weighted by row r of n: four-wide
    // row operations the compiler vectorises.
    CMatrix result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result.m[4 * r + c] = n.m[4 * r] * m[c] + n.m[4 * r + 1] * m[4 + c] + n.m[4 * r + 2] * m[8 + c] +
                                  n.m[4 * r + 3] * m[12 + c];
        }
    }
    *this = result;
}

void CMatrix::MultiplyAffine(const CMatrix& n) {
    CMatrix result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            result.m[4 * r + c] = m[4 * r] * n.m[c] + m[4 * r + 1] * n.m[4 + c] + m[4 * r + 2] * n.m[8 + c];
        result.m[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
    }
    result.m[12] += n.m[12];
    result.m[13] += n.m[13];
    result.m[14] += n.m[14];
    *this = result;
}

float CMatrix::Invert() {
    const float m11 = m[0], m12 = m[1], m13 = m[2];
    const float m21 = m[4], m22 = m[5], m23 = m[6];
    const float m31 = m[8], m32 = m[9], m33 = m[10];
    // Positive and negative products summed apart keep the cancellation to one subtraction.
    const float products[6] = {m11 * m22 * m33, m12 * m23 * m31, m13 * m21 * m32,
                               -m13 * m22 * m31, -m12 * m21 * m33, -m11 * m23 * m32};
    float positive = 0.0f, negative = 0.0f;
    for (float p : products) (p >= 0.0f ? positive : negative) += p;
    const float determinant = negative + positive;
    if (determinant == 0.0f) return determinant;

    const float d = 1.0f / determinant;
    CMatrix result;
    result.m[0] = (m22 * m33 - m23 * m32) * d;
    result.m[1] = -(m12 * m33 - m13 * m32) * d;
    result.m[2] = (m12 * m23 - m13 * m22) * d;
    result.m[4] = -(m21 * m33 - m23 * m31) * d;
    result.m[5] = (m11 * m33 - m13 * m31) * d;
    result.m[6] = -(m11 * m23 - m13 * m21) * d;
    result.m[8] = (m21 * m32 - m22 * m31) * d;
    result.m[9] = -(m11 * m32 - m12 * m31) * d;
    result.m[10] = (m11 * m22 - m12 * m21) * d;
    const float tx = m[12], ty = m[13], tz = m[14];
    for (int c = 0; c < 3; ++c)
        result.m[12 + c] = -(tx * result.m[c] + ty * result.m[4 + c] + tz * result.m[8 + c]);
    result.m[3] = result.m[7] = result.m[11] = 0.0f;
    result.m[15] = 1.0f;
    *this = result;
    return determinant;
}

void CMatrix::Transpose() {
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) std::swap(m[4 * r + c], m[4 * c + r]);
}

void CMatrix::Scale(float x, float y, float z) {
    const float factors[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[4 * r + c] *= factors[r];
}

void CMatrix::Translate(float x, float y, float z) {
    m[12] += x;
    m[13] += y;
    m[14] += z;
}

void CMatrix::SetScale(float x, float y, float z) {
    m[0] = x;
    m[5] = y;
    m[10] = z;
}

void CMatrix::SetTranslation(float x, float y, float z) {
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

bool CMatrix::Equals(const CMatrix& n) const {
    for (int e = 0; e < 16; ++e)
        if (!(std::fabs(m[e] - n.m[e]) <= kTolerance)) return false;
    return true;
}

void CMatrix::FlipHandedness() {
    m[2] = -m[2];
    m[6] = -m[6];
    m[8] = -m[8];
    m[9] = -m[9];
    m[14] = -m[14];
}

void CMatrix::SetEulerRotation(const CVector3& angles, uint32_t rotationOrder) {
    struct SOrder { CEulerAngleConverter::EOrder code; int first, second, third; };
    static constexpr SOrder kOrders[12] = {
        {CEulerAngleConverter::EulOrdXYZs, 0, 1, 2}, {CEulerAngleConverter::EulOrdYZXs, 1, 2, 0},
        {CEulerAngleConverter::EulOrdZXYs, 2, 0, 1}, {CEulerAngleConverter::EulOrdXZYs, 0, 2, 1},
        {CEulerAngleConverter::EulOrdYXZs, 1, 0, 2}, {CEulerAngleConverter::EulOrdZYXs, 2, 1, 0},
        {CEulerAngleConverter::EulOrdXYZr, 0, 1, 2}, {CEulerAngleConverter::EulOrdYZXr, 1, 2, 0},
        {CEulerAngleConverter::EulOrdZXYr, 2, 0, 1}, {CEulerAngleConverter::EulOrdXZYr, 0, 2, 1},
        {CEulerAngleConverter::EulOrdYXZr, 1, 0, 2}, {CEulerAngleConverter::EulOrdZYXr, 2, 1, 0},
    };
    const SOrder& order = kOrders[rotationOrder < 12 ? rotationOrder : 4];
    const float axes[3] = {angles.x, angles.y, angles.z};
    SEulerAngles euler;
    euler.x = -axes[order.first];
    euler.y = -axes[order.second];
    euler.z = -axes[order.third];
    euler.order = static_cast<float>(order.code);
    CEulerAngleConverter converter;
    converter.EulerToMatrix(euler, *this);
}

void CMatrix::SetNodeLocal(const CVector3& position, const CVector3& rotation, const CVector3& scale,
                           const CVector3& pivot, uint32_t rotationOrder, bool orientation) {
    const CVector3 t(-(pivot.x * scale.x), -(pivot.y * scale.y), -(pivot.z * scale.z));
    CMatrix rotate;
    rotate.SetEulerRotation(rotation, rotationOrder);
    SetIdentity();
    m[0] = scale.x;
    m[5] = scale.y;
    m[10] = scale.z;
    m[12] = t.x;
    m[13] = t.y;
    m[14] = orientation ? -t.z : t.z;
    MultiplyAffine(rotate);
    m[12] += position.x;
    m[13] += position.y;
    if (orientation) {
        m[14] -= position.z;
    } else {
        m[14] = -(m[14] + position.z);
        m[2] = -m[2];
        m[6] = -m[6];
        m[8] = -m[8];
        m[9] = -m[9];
    }
}

}  // namespace Praxa
