// universe/path/stopcoefficients.cpp
#include "universe/path/stopcoefficients.h"

#include <cmath>

#include "universe/path/jpmtypes.h"

namespace JPM {

template <class R>
R StopCoefficients<R>::Transient(R t) const {
    return (quadA * t * t + quadB * t + quadC) * std::exp(logDecay * t);
}

template <class R>
R StopCoefficients<R>::TransientSlope(R t) const {
    const R p = quadA * t * t + quadB * t + quadC;
    return (p * logDecay + (R(2) * quadA * t + quadB)) * std::exp(logDecay * t);
}

template <class R>
R StopCoefficients<R>::TransientCurvature(R t) const {
    const R p = quadA * t * t + quadB * t + quadC;
    const R l = logDecay;
    return ((R(2) * quadA * t + quadB) * R(2) * l + p * l * l + R(2) * quadA) * std::exp(l * t);
}

namespace {

// Stationary points -(n/L + B/(2A)) +- sqrt(n/L^2 + (B/(2A))^2 - C/A) of the transient's
// derivatives (n = 2 for F'', 3 for F'''). A negative discriminant yields not-a-number
// points, which fail every interval test and so never become candidates.
template <class R>
void StationaryPoints(const StopCoefficients<R>& s, R n, R (&points)[2]) {
    const R eps = Eps<R>;
    points[0] = R(-1);
    points[1] = R(-1);
    if (std::abs(s.quadA) > eps) {
        const R disc = n * s.invLogDecay * s.invLogDecay + s.halfBOverA * s.halfBOverA + s.minusCOverA;
        if (std::abs(disc) > eps) {
            const R centre = -(n * s.invLogDecay + s.halfBOverA);
            const R root = std::sqrt(disc);
            points[0] = centre + root;
            points[1] = centre - root;
        }
    } else if (std::abs(s.quadB) > eps) {
        points[0] = -(n * s.invLogDecay + s.quadC / s.quadB);
    }
}

// The candidate of largest magnitude among the interior points and the two ends.
template <class R, class Magnitude>
typename StopCoefficients<R>::Extremum LargestOnInterval(const R (&points)[2], R t0, R t1, Magnitude magnitude) {
    typename StopCoefficients<R>::Extremum best{t0, R(-1)};
    const R candidates[4] = {points[0], points[1], t0, t1};
    for (int i = 0; i < 4; ++i) {
        const R t = candidates[i];
        if (i < 2 && !(t0 < t && t < t1))
            continue;
        const R m = magnitude(t);
        if (m > best.magnitude) {
            best.t = t;
            best.magnitude = m;
        }
    }
    return best;
}

}  // namespace

template <class R>
void StopCoefficients<R>::RefreshSlopePoints() {
    if (!slopePointsDirty)
        return;
    StationaryPoints(*this, R(2), slopePoints);
    slopePointsDirty = false;
}

template <class R>
void StopCoefficients<R>::MaxSlopeOnInterval(R t0, R t1) {
    RefreshSlopePoints();
    maxSlope = LargestOnInterval<R>(slopePoints, t0, t1,
                                    [this](R t) { return std::abs(slopeOffset - TransientSlope(t)); });
    maxSlopeStale = false;
}

template <class R>
void StopCoefficients<R>::MaxCurvatureOnInterval(R t0, R t1) {
    if (curvaturePointsDirty) {
        StationaryPoints(*this, R(3), curvaturePoints);
        curvaturePointsDirty = false;
    }
    maxCurvature = LargestOnInterval<R>(curvaturePoints, t0, t1,
                                        [this](R t) { return std::abs(TransientCurvature(t)); });
    maxCurvatureStale = false;
}

template struct StopCoefficients<float>;
template struct StopCoefficients<double>;

}  // namespace JPM
