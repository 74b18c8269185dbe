// universe/path/omegaconst.cpp
#include "universe/path/omegaconst.h"

#include <cmath>

namespace JPM {

namespace {

constexpr double Eps = 1.1920928955078125e-7;
constexpr double E = 2.718281828459045;
// The iterations converge in a handful of steps; the cap only guards against a loop that
// never meets the 2^-23 test.
constexpr int MaxIterations = 100;

// The root c in double, from the 2% band as precision R sees it.
double SettleRoot(double band, double bandOverE) {
    const double c1 = 1.0, c2 = 1.0, c3 = 2.0;
    const double b = std::sqrt(0.25 * c3 * band / E);
    double c = -13.66784340383478;
    bool refine = true;
    if (std::abs(b - bandOverE) >= Eps) {
        double d = (0.007357588823428849 - b) * (-2.0) * (-5.83392170191739) /
                   (4.83392170191739 * b + 0.03771926351747368);
        if (std::abs(d) > Eps) {
            // Halley iteration for c * exp(c) = -b.
            c = -6.83392170191739;
            for (int i = 0; i < MaxIterations; ++i) {
                c -= d;
                const double ec = std::exp(c);
                d = -2.0 * (1.0 + c) * (-c * ec - b) / ((c * (2.0 + c) + 2.0) * ec - b * (2.0 + c));
                if (!(std::abs(d) > Eps))
                    break;
            }
            c *= 2.0;
            refine = std::abs(c) > Eps;
        }
    }
    if (refine) {
        double g = c;
        for (int i = 0; i < MaxIterations; ++i) {
            const double next =
                g - 1.0 - (1.0 / c1 - (1.0 + g) / c2 - bandOverE * std::exp(-g)) * c3 / ((1.0 + g) * (1.0 + g));
            const bool done = !(std::abs(next - g) > Eps);
            g = next;
            if (done)
                break;
        }
        c = g;
    }
    return c;
}

}  // namespace

template <class R>
SettleConstants<R> ComputeSettleConstants() {
    // The iterations run in double on the band as R holds it: in single precision the
    // 2^-23 tests could never be met by float steps near c.
    const double band = static_cast<double>(static_cast<R>(0.02));
    SettleConstants<R> k{};
    k.inputs[0] = R(1);
    k.inputs[1] = R(1);
    k.inputs[2] = R(2);
    k.inputs[3] = R(6);
    k.velocityLawGains[0] = R(3);
    k.velocityLawGains[1] = R(2);
    const R c = static_cast<R>(SettleRoot(band, band / E));
    k.settleRoot = c;
    k.settleExponent = R(1) + c;
    k.settleBase = std::exp(k.settleExponent);
    k.settleOffsetNear = c - R(3);
    k.settleOffsetFar = c - R(15);
    k.peakAccelerationFactor = (R(-2) / k.inputs[1]) * std::exp(R(-2)) * k.settleExponent / R(0.98);
    return k;
}

template <class R>
const SettleConstants<R>& SettleConstantsOf() {
    static const SettleConstants<R> constants = ComputeSettleConstants<R>();
    return constants;
}

template SettleConstants<float> ComputeSettleConstants<float>();
template SettleConstants<double> ComputeSettleConstants<double>();
template const SettleConstants<float>& SettleConstantsOf<float>();
template const SettleConstants<double>& SettleConstantsOf<double>();

}  // namespace JPM
