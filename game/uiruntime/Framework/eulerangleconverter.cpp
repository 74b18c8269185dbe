// uiruntime/Framework/eulerangleconverter.cpp
#include "uiruntime/Framework/eulerangleconverter.h"

#include <cmath>
#include <cstdint>

#include "uiruntime/Framework/matrix.h"

namespace Praxa {

namespace {
constexpr int kSafe[4] = {0, 1, 2, 0};
constexpr int kNext[4] = {1, 2, 0, 1};
}  // namespace

void CEulerAngleConverter::EulerToMatrix(SEulerAngles angles, CMatrix& matrix) const {
    // Only the five low bits carry meaning; a code from outside the table still indexes safely.
    uint32_t code = static_cast<uint32_t>(static_cast<int>(angles.order)) & 31u;
    const bool rotatingFrame = code & 1u;
    code >>= 1;
    const bool repetition = code & 1u;
    code >>= 1;
    const int parity = static_cast<int>(code & 1u);
    code >>= 1;
    const int i = kSafe[code & 3u];
    const int j = kNext[i + parity];
    const int k = kNext[i + 1 - parity];

    if (rotatingFrame) {
        const float t = angles.x;
        angles.x = angles.z;
        angles.z = t;
    }
    if (parity) {
        angles.x = -angles.x;
        angles.y = -angles.y;
        angles.z = -angles.z;
    }
    const double ci = std::cos(double(angles.x)), cj = std::cos(double(angles.y)), ch = std::cos(double(angles.z));
    const double si = std::sin(double(angles.x)), sj = std::sin(double(angles.y)), sh = std::sin(double(angles.z));
    const double cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;

    auto at = [&matrix](int row, int column) -> float& { return matrix.m[4 * row + column]; };
    if (repetition) {
        at(i, i) = float(cj);
        at(i, j) = float(sj * si);
        at(i, k) = float(sj * ci);
        at(j, i) = float(sj * sh);
        at(j, j) = float(-cj * ss + cc);
        at(j, k) = float(-cj * cs - sc);
        at(k, i) = float(-sj * ch);
        at(k, j) = float(cj * sc + cs);
        at(k, k) = float(cj * cc - ss);
    } else {
        at(i, i) = float(cj * ch);
        at(i, j) = float(sj * sc - cs);
        at(i, k) = float(sj * cc + ss);
        at(j, i) = float(cj * sh);
        at(j, j) = float(sj * ss + cc);
        at(j, k) = float(sj * cs - sc);
        at(k, i) = float(-sj);
        at(k, j) = float(cj * si);
        at(k, k) = float(cj * ci);
    }
    at(0, 3) = at(1, 3) = at(2, 3) = 0.0f;
    at(3, 0) = at(3, 1) = at(3, 2) = 0.0f;
    at(3, 3) = 1.0f;
}

}  // namespace Praxa
