// universe/path/responsepredictors.cpp
#include "universe/path/responsepredictors.h"

#include <algorithm>
#include <cmath>

namespace JPM {

namespace {

template <class R>
void RefreshPeakCache(PeakCache<R>& cache, R r, R dt) {
    if (!Moved(r, cache.rateKey) && !Moved(dt, cache.stepKey))
        return;
    cache.rateKey = r;
    cache.stepKey = dt;
    cache.exponent = R(-1);
    cache.e = r * dt;
    cache.e2 = cache.e * cache.e;
    cache.oneMinusE = R(1) - cache.e;
    cache.lag = cache.oneMinusE / r;
    cache.lag2 = cache.lag * cache.lag;
    cache.logOneMinusE = std::log(std::max(R(0), cache.oneMinusE));  // rounding must not make it negative
}

// Velocity of the free response after k steps.
template <class R>
R PeakValue(PeakCache<R>& cache, R k, R e, R v, R a) {
    if (std::abs(k - cache.exponent) > Eps<R>) {
        cache.exponent = k;
        // The step count moves every step, so this runs often: exp of a cached log is
        // much cheaper than pow, and 0^k (a one-step response) stays 0 as exp(-inf).
        cache.power = std::exp(k * cache.logOneMinusE);
        cache.c = (k + R(1)) * k * cache.e2 + R(2) * k * cache.e;
        for (int j = 1; j <= 6; ++j)
            cache.cj[j - 1] = cache.c - R(j) * k * cache.e;
    }
    const R g = cache.lag;
    return (cache.cj[1] * R(0.5) / g * e + (R(1) - cache.cj[2]) * v - g * R(0.5) * cache.cj[3] * a) * cache.power;
}

}  // namespace

template <class R>
R PredictCrossing(PeakCache<R>& cache, int& kind, R e, R v, R a, R r, R dt) {
    const R eps = Eps<R>;
    kind = CrossingNone;
    if (std::abs(e) < R(0.01) && std::abs(v) < R(0.01))
        return 0;
    RefreshPeakCache(cache, r, dt);
    const R f = a * cache.lag2;
    const R w = R(2) * cache.lag * v;
    const R a2 = (e - f - w) * cache.e2;
    const R b1 = cache.e * (R(2) * f + w) + a2;
    const R disc = b1 * b1 - R(4) * a2 * w;
    if (disc < R(0))
        return 0;
    if (std::abs(a2) < eps) {
        if (std::abs(b1) <= eps)
            return 0;
        const R k = -w / b1;
        if (k < R(0) || k < eps)
            return 0;
        kind = CrossingTwo;
        return 0;
    }
    const R root = std::sqrt(disc);
    const R k1 = (root - b1) * R(0.5) / a2;
    const R k2 = (-root - b1) * R(0.5) / a2;
    if (k1 < eps && k2 < eps)
        return 0;
    if (std::signbit(k1) != std::signbit(k2)) {
        kind = CrossingOne;
        return k1 > k2 ? k1 : k2;
    }
    kind = CrossingTwo;
    return k1 < k2 ? k1 : k2;
}

template <class R>
R PredictPeak(PeakCache<R>& cache, R& step, R e, R v, R a, R r, R dt) {
    const R eps = Eps<R>;
    RefreshPeakCache(cache, r, dt);
    const R g = cache.lag;
    const R f = a * cache.lag2;
    const R l = R(2) * g * v;
    const R a2 = (e - l - f) * cache.e2;
    const R b1 = ((R(3) - cache.e) * l - (R(2) - cache.e) * e + (R(4) - cache.e) * f) * cache.e;
    const R c0 = R(-2) * f;
    const R disc = b1 * b1 - R(4) * a2 * c0;
    step = 0;

    R k1 = 0, k2 = 0;
    bool haveK1 = false, haveK2 = false;
    if (disc >= R(0)) {
        if (std::abs(a2) < eps) {
            if (std::abs(b1) >= eps) {
                k1 = -c0 / b1;
                haveK1 = k1 > R(0);
            }
        } else {
            const R root = std::sqrt(disc);
            k1 = (root - b1) * R(0.5) / a2;
            k2 = (-root - b1) * R(0.5) / a2;
            haveK1 = true;
            haveK2 = true;
        }
    }

    R t = v;
    if (haveK1 && k1 > R(0)) {
        const R t1 = PeakValue(cache, k1, e, v, a);
        if (std::signbit(t1) == std::signbit(e)) {
            t = t1;
            step = k1;
        } else {
            t = 0;
        }
    }
    if (haveK2 && k2 > R(0)) {
        const R t2 = PeakValue(cache, k2, e, v, a);
        if (std::signbit(t2) == std::signbit(e) && std::abs(t2) > std::abs(t)) {
            t = t2;
            step = k2;
        }
    } else if (std::abs(t) < std::abs(v)) {
        t = v;
    }
    return std::abs(t - v) < eps ? R(0) : t;
}

template float PredictPeak<float>(PeakCache<float>&, float&, float, float, float, float, float);
template double PredictPeak<double>(PeakCache<double>&, double&, double, double, double, double, double);
template float PredictCrossing<float>(PeakCache<float>&, int&, float, float, float, float, float);
template double PredictCrossing<double>(PeakCache<double>&, int&, double, double, double, double, double);

}  // namespace JPM
