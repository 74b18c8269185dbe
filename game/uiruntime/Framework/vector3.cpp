// uiruntime/Framework/vector3.cpp
#include "uiruntime/Framework/vector3.h"

#include <algorithm>
#include <cmath>

#include "uiruntime/Framework/matrix.h"

namespace Praxa {

namespace {
constexpr float kNormalizeTolerance = 0.000001f;
}

bool CVector3::operator==(const CVector3& b) const {
    return std::fabs(x - b.x) < kTolerance && std::fabs(y - b.y) < kTolerance && std::fabs(z - b.z) < kTolerance;
}

bool CVector3::operator!=(const CVector3& b) const {
    return std::fabs(x - b.x) > kTolerance || std::fabs(y - b.y) > kTolerance || std::fabs(z - b.z) > kTolerance;
}

float CVector3::Length() const { return std::sqrt(LengthSquared()); }

void CVector3::Normalize() {
    const float lengthSquared = LengthSquared();
    if (lengthSquared > kNormalizeTolerance && std::fabs(lengthSquared - 1.0f) > kNormalizeTolerance)
        *this *= 1.0f / std::sqrt(lengthSquared);
}

void CVector3::Minimize(const CVector3& b) {
    x = std::min(x, b.x);
    y = std::min(y, b.y);
    z = std::min(z, b.z);
}

void CVector3::Maximize(const CVector3& b) {
    x = std::max(x, b.x);
    y = std::max(y, b.y);
    z = std::max(z, b.z);
}

void CVector3::InterpolateLinear(const CVector3& b, float t) {
    x += (b.x - x) * t;
    y += (b.y - y) * t;
    z += (b.z - z) * t;
}

void CVector3::Transform(const CMatrix& m) {
    const float* e = m.m;
    const CVector3 p = *this;
    x = p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12];
    y = p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13];
    z = p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14];
}

}  // namespace Praxa
