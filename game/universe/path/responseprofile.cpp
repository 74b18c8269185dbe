// universe/path/responseprofile.cpp
#include "universe/path/responseprofile.h"

#include <algorithm>
#include <cmath>

#include "universe/path/axisstate.h"
#include "universe/path/omegaconst.h"

namespace JPM {

template <class R>
R RateOfResponseTime(R responseTime, R stepTime) {
    // Clamped before the conversion: a huge or not-a-number quotient must not reach an
    // undefined float-to-integer cast. 2^31 steps is far beyond any response in use.
    const R steps = responseTime / stepTime;
    const uint64_t m = steps >= R(1) ? static_cast<uint64_t>(std::min(steps, R(2147483648.0))) : 0;
    if (m == 0)
        return R(1) / stepTime;
    const SettleConstants<R>& k = SettleConstantsOf<R>();
    const R mr = static_cast<R>(m);
    const R exponent = (R(12) * mr - k.settleOffsetNear) / ((R(12) * mr - k.settleOffsetFar) * mr);
    R rate = (R(1) - std::pow(k.settleBase, exponent)) / stepTime;
    if (!(rate > R(0)))  // 1 - N lost to rounding for very long responses
        rate = -std::expm1(exponent * std::log(k.settleBase)) / stepTime;
    return rate;
}

template <class R>
R CruiseDistanceCoefficient(ResponseProfile<R>& profile, R rate, R stepTime) {
    const R h = profile.responseTime;
    if (Moved(rate, profile.cruiseKey[0]) || Moved(stepTime, profile.cruiseKey[1]) || Moved(h, profile.cruiseKey[2])) {
        profile.cruiseKey[0] = rate;
        profile.cruiseKey[1] = stepTime;
        profile.cruiseKey[2] = h;
        profile.cruiseDistanceCoefficient =
            ((R(2) / rate / h + R(1)) * R(0.02) - R(3)) * (R(1) - stepTime * rate) / rate;
    }
    return profile.cruiseDistanceCoefficient;
}

template <class R>
const R* VelocityLawCoefficients(ResponseProfile<R>& profile, R rate, R stepTime) {
    if (RefreshKey(profile.velocityLawKey, rate, stepTime)) {
        const SettleConstants<R>& k = SettleConstantsOf<R>();
        const R u = rate * stepTime;
        const R rest = R(1) - u;
        profile.velocityLawCoefficients[0] = u * rate * rate;
        profile.velocityLawCoefficients[1] = (k.velocityLawGains[0] - k.velocityLawGains[1] * u) * u * rate;
        profile.velocityLawCoefficients[2] = -(rest * rest * rest);
    }
    return profile.velocityLawCoefficients;
}

template <class R>
void ComputeResponseTimes(R (&times)[4], const AxisState<R>& axis, R brakeScale) {
    const R up = Sign1(axis.maxVelocity) * std::max(R(1e-4), std::abs(axis.maxAcceleration));
    const R down = Sign1(axis.minVelocity) * std::max(R(1e-4), std::abs(axis.minAcceleration));
    const R rise = R(0.98) * axis.maxVelocity / up;
    const R fall = R(0.98) * axis.minVelocity / down;
    times[0] = std::max(rise, std::max(R(0.1), times[0]));
    times[1] = std::max(fall, std::max(R(0.1), times[1]));
    times[2] = std::max(rise, std::max(R(0.1), times[2]));
    times[3] = std::max(fall, std::max(R(0.1), times[3]));
    if (std::abs(brakeScale - R(1)) > Eps<R>) {
        times[2] *= brakeScale;
        times[3] *= brakeScale;
    }
}

#define JPM_INSTANTIATE(R)                                                             \
    template R RateOfResponseTime<R>(R, R);                                            \
    template R CruiseDistanceCoefficient<R>(ResponseProfile<R>&, R, R);                \
    template const R* VelocityLawCoefficients<R>(ResponseProfile<R>&, R, R);           \
    template void ComputeResponseTimes<R>(R(&)[4], const AxisState<R>&, R);
JPM_INSTANTIATE(float)
JPM_INSTANTIATE(double)
#undef JPM_INSTANTIATE

}  // namespace JPM
