// universe/path/stopcoefficients.h
#pragma once
#include <cstdint>

// Closed-form coefficients of a braking motion, and the extremum points of its transient
// that seed the root search for the step at which braking must begin.
namespace JPM {

// For rates k1 (cruise), k2 (brake) and step h: r1 = 1 - k1 h, f = r1 / k1, g = f^2,
// q = (1 - k2 h) / k2, u1 = 1/k1, u2 = 1/k2, A = k1/k2, C = 1 - A, B = 1 - 1/A, t = h^2/2.
// The transient of the last prediction after t steps is F(t) = (quadA t^2 + quadB t +
// quadC) decay^t; the motion crosses its end where slopeOffset t + crossingOffset = F(t).
template <class R>
struct StopCoefficients {
    // At most one extremum per bracket, and the brackets are cut by two points.
    static constexpr int MaxCrossings = 3;

    struct Extremum {
        R t = 0;
        R magnitude = 0;
    };

    R c0 = 0, c1 = 0, c2 = 0;   // key: k1, k2, h
    R slopeOffset = 0;          // D = h w: distance per step at the velocity limit
    R crossingOffset = 0;       // E
    R quadA = 0, quadB = 0, quadC = 0;
    R c8 = 0, c9 = 0, c10 = 0, c11 = 0, c12 = 0, c13 = 0, c14 = 0;
    R logDecay = 0;             // ln r1
    R decay = 0;                // r1, the per-step decay factor
    R c17 = 0;                  // f
    R c18 = 0;                  // g
    R invLogDecay = 0;
    R halfBOverA = 0, minusCOverA = 0;
    R c22 = 0, c23 = 0, c24 = 0, c25 = 0, c26 = 0, c27 = 0, c28 = 0, c29 = 0;
    R c30 = 0, c31 = 0, c32 = 0, c33 = 0, c34 = 0, c35 = 0;
    R slopePoints[2] = {};      // where F'' = 0 (extremes of D - F'); -1 when absent
    R curvaturePoints[2] = {};  // where F''' = 0 (extremes of F''); -1 when absent
    Extremum maxCurvature;
    Extremum maxSlope;
    bool slopePointsDirty = false;
    bool curvaturePointsDirty = false;
    bool maxCurvatureStale = false;
    bool maxSlopeStale = false;
    // Extremum times found by the root search, first found first. A fixed array: the
    // search runs inside the step and must not allocate.
    R crossings[MaxCrossings] = {};
    int32_t crossingCount = 0;
    R searchBracket[2] = {};
    int32_t searchIterations = 0;   // function evaluations of the last search
    R stepEstimate = 0;         // last real-valued step count
    bool spare = false;
    int32_t n0 = 0;             // steps after which r1^n has fallen to 1e-4

    // F(t), F'(t), F''(t) of the transient.
    R Transient(R t) const;
    R TransientSlope(R t) const;
    R TransientCurvature(R t) const;

    // Fills maxCurvature with the point of [t0, t1] where |F''| is largest; interior
    // stationary points count only strictly inside, ties go to the earlier candidate.
    void MaxCurvatureOnInterval(R t0, R t1);
    // Fills maxSlope with the point of [t0, t1] where |D - F'| is largest, by the same rules.
    void MaxSlopeOnInterval(R t0, R t1);
    // Recomputes slopePoints when flagged; the root search cuts its brackets there.
    void RefreshSlopePoints();
};

}  // namespace JPM
