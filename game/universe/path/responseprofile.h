// universe/path/responseprofile.h
#pragma once
#include <cstdint>

#include "universe/path/jpmtypes.h"

// A response time with its discrete rate and the coefficients derived from it, each
// cached under the inputs it was computed from.
namespace JPM {

template <class R>
struct AxisState;

// Per-(rate, step) values of the peak and crossing predictors, with the power of the
// last step count asked for.
template <class R>
struct PeakCache {
    R rateKey = 0;
    R stepKey = 0;
    R exponent = -1;    // k of `power`; -1 none
    R e = 0;            // E = rate * step
    R e2 = 0;           // E^2
    R lag = 0;          // g = (1 - E) / rate
    R lag2 = 0;         // g^2
    R power = 0;        // (1 - E)^k
    R cj[6] = {};       // c - j k E for j = 1..6
    R logOneMinusE = 0; // ln(1 - E): the power of a new k is then one exponential
    R c = 0;            // (k + 1) k E^2 + 2 k E
    R oneMinusE = 0;    // 1 - E
};

// Profile 0/1 of a switched planner serve the positive/negative direction, 2/3 brake in
// those directions; a plain planner has one profile of kind 2.
// Laid out by use: the first line holds what every law and the selection read, the
// next two the predictors' cache; a step touches no more of a profile than it needs.
template <class R>
struct alignas(64) ResponseProfile {
    R responseTime = 3;       // H: 2%-settling time, seconds
    R rate = -1;              // discrete rate of H at the step time; -1 until computed
    R rateKey[2] = {};        // (H, step) that `rate` belongs to
    R lagKey[2] = {};         // (rate, step)
    R lagCoefficients[2] = {};  // 3Y, 3Y^2 with Y = (1 - rate step) / rate
    PeakCache<R> peakCache;
    R leadKey[2] = {};        // (rate, step)
    R leadGainVelocity = 0;     // G1 = (3 - 2 rate step) / rate
    R leadGainAcceleration = 0;  // G2 = (3 - 3 rate step) / rate^2 + step^2
    int32_t leadOrderKey = 0;   // the gains depend on the order too, so it is part of the key
    int32_t kind = 2;
    R cruiseKey[3] = {};      // (rate, step, H)
    R cruiseDistanceCoefficient = 0;
    R velocityLawKey[2] = {};   // (rate, step)
    R velocityLawCoefficients[3] = {};  // u rate^2, (g1 - g2 u) u rate, -(1 - u)^3
    R stopKey[2] = {};        // (rate, step)
    R stopCoefficients[2] = {};  // 2K, K^2 with K = (1 - rate step) / rate
    R changeMark = 0;         // switched planners: zeroed whenever responseTime changes
};

// Stores (a, b) as the key and answers true when either moved by more than 2^-23.
template <class R>
inline bool RefreshKey(R (&key)[2], R a, R b) {
    if (!Moved(a, key[0]) && !Moved(b, key[1]))
        return false;
    key[0] = a;
    key[1] = b;
    return true;
}

// The discrete rate of response time H at step dt, uncached: 1/dt when H is shorter than
// one step (the law lands in one step), else (1 - N)/dt with N the per-step pole factor.
// A response time that is not positive counts as shorter than a step.
template <class R>
R RateOfResponseTime(R responseTime, R stepTime);

// `profile.rate` for response time H, recomputed only when H or dt moved by more than
// 2^-23 since the key was stored.
template <class R>
inline R ResponseRate(ResponseProfile<R>& profile, R responseTime, R stepTime) {
    if (RefreshKey(profile.rateKey, responseTime, stepTime))
        profile.rate = RateOfResponseTime(responseTime, stepTime);
    return profile.rate;
}

template <class R>
inline R ResponseRate(ResponseProfile<R>& profile, R stepTime) {
    return ResponseRate(profile, profile.responseTime, stepTime);
}

// 3Y and 3Y^2 of the tracking lag at `rate`.
template <class R>
inline const R* LagCoefficients(ResponseProfile<R>& profile, R rate, R stepTime) {
    if (RefreshKey(profile.lagKey, rate, stepTime)) {
        const R y = (R(1) - rate * stepTime) / rate;
        profile.lagCoefficients[0] = R(3) * y;
        profile.lagCoefficients[1] = R(3) * y * y;
    }
    return profile.lagCoefficients;
}

// 2K and K^2 of the braking distance at `rate`.
template <class R>
inline const R* StopTerms(ResponseProfile<R>& profile, R rate, R stepTime) {
    if (RefreshKey(profile.stopKey, rate, stepTime)) {
        const R k = (R(1) - rate * stepTime) / rate;
        profile.stopCoefficients[0] = R(2) * k;
        profile.stopCoefficients[1] = k * k;
    }
    return profile.stopCoefficients;
}

// Lead gains of feed-forward `order` at `rate`. An order other than 1 or 2 computes
// nothing. The order is part of the key: a switch from 1 to 2 must not keep a G2 that
// order 1 never computed.
template <class R>
inline void LeadGains(ResponseProfile<R>& profile, R rate, R stepTime, int order) {
    if (!RefreshKey(profile.leadKey, rate, stepTime) && order == profile.leadOrderKey)
        return;
    profile.leadKey[0] = rate;
    profile.leadKey[1] = stepTime;
    profile.leadOrderKey = order;
    if (order == 2)
        profile.leadGainAcceleration = (R(3) - R(3) * rate * stepTime) / (rate * rate) + stepTime * stepTime;
    if (order == 1 || order == 2)
        profile.leadGainVelocity = (R(3) - R(2) * rate * stepTime) / rate;
}

// D = ((2 / rate / H + 1) * 0.02 - 3) * (1 - step rate) / rate, keyed on (rate, step, H).
template <class R>
R CruiseDistanceCoefficient(ResponseProfile<R>& profile, R rate, R stepTime);

// The commanded-velocity law's three coefficients at `rate`.
template <class R>
const R* VelocityLawCoefficients(ResponseProfile<R>& profile, R rate, R stepTime);

// The four response times of a switched axis from its limits: t0/t1 the 98% rise to the
// positive/negative velocity limit at the acceleration limits, t2/t3 the same times
// scaled by `brakeScale` (unless it is 1 within 2^-23). Each starts from its input and
// never falls below 0.1 s; accelerations below 1e-4 count as 1e-4.
template <class R>
void ComputeResponseTimes(R (&times)[4], const AxisState<R>& axis, R brakeScale);

}  // namespace JPM
