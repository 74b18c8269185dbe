// universe/path/omegaconst.h
#pragma once

// The start-up constants every planner of one precision shares.
namespace JPM {

template <class R>
struct SettleConstants {
    R inputs[4];             // C1..C4 of the settling computation (C4 unused)
    R velocityLawGains[2];   // g1, g2 of the commanded-velocity law
    R settleRoot;            // c; x = -(1 + c) solves (1 + x + x^2/2) e^-x = 0.02
    R settleExponent;        // 1 + c
    R settleBase;            // exp(1 + c): per-step factor of the three poles is settleBase^(1/M)
    R settleOffsetNear;      // c - 3
    R settleOffsetFar;       // c - 15
    R peakAccelerationFactor;  // peak over mean acceleration of a 98% velocity rise
};

// Computes the constants of precision R. Use SettleConstantsOf, which computes them once.
template <class R>
SettleConstants<R> ComputeSettleConstants();

// The constants of precision R. Planners are built on several threads, so they live in a
// function-local static: computed by the first caller, race-free, never recomputed.
template <class R>
const SettleConstants<R>& SettleConstantsOf();

// Shared by every planner of precision R.
template <class R, int Order, int Variant>
class OmegaConst {
public:
    static const SettleConstants<R>& Constants() { return SettleConstantsOf<R>(); }
    static R PeakAccelerationFactor() { return Constants().peakAccelerationFactor; }
};

// Adds e/2, used to stretch braking response times of the motion controllers.
template <class R, int Order, int Variant>
class OmegaSwitchedConst : public OmegaConst<R, Order, Variant> {
public:
    // A compile-time constant: nothing to guard.
    static constexpr R HalfE() { return R(1.3591409142295225); }
};

}  // namespace JPM
