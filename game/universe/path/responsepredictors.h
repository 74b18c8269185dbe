// universe/path/responsepredictors.h
#pragma once
#include "universe/path/responseprofile.h"

// Closed-form questions about the free triple-pole response an axis would follow if the
// tracking law took over now: how far its velocity still rises, and whether it reverses.
namespace JPM {

// Kinds answered by PredictCrossing.
enum CrossingKind : int {
    CrossingNone = 1,     // no reversal ahead
    CrossingOne = 2,      // one reversal ahead
    CrossingTwo = 3,      // two reversals, or a degenerate case
};

// The extreme velocity of the free response toward error e (target minus value) from
// velocity v and acceleration a at rate r, or 0 when there is none ahead, it has the
// wrong sign or equals v within 2^-23. `step` receives the step count of the extreme
// (0 when none). Per-(r, dt) values and the last power are kept in `cache`.
template <class R>
R PredictPeak(PeakCache<R>& cache, R& step, R e, R v, R a, R r, R dt);

// Where the free response reverses, in steps; `kind` receives a CrossingKind.
template <class R>
R PredictCrossing(PeakCache<R>& cache, int& kind, R e, R v, R a, R r, R dt);

}  // namespace JPM
