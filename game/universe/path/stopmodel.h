// universe/path/stopmodel.h
#pragma once
#include "universe/path/axisstate.h"
#include "universe/path/responseprofile.h"

// The closed-form stop model: how much distance (time sum of the value) an axis still
// covers if it now heads for its end value at the velocity limit and then settles, without
// stepping the laws. Used by the planners' stop values and the flight models' estimates.
namespace JPM {

// Fills the coefficients and n0 of `record` for cruise rate k1, brake rate k2 and step h,
// unless none of them moved by more than 2^-23 since the last call.
template <class R>
void ComputeStopCoefficients(StopCoefficients<R>& record, R k1, R k2, R h);

// The stop value of axis S from value x, velocity v and acceleration a, heading for end
// value e at velocity limit w through cruise profile A and braking profile B at step h.
// Updates S.stopModel, the rate caches of A and B and S's acceptGoals, goalSteps and
// plannedSteps. A limit below 2^-23 in magnitude means no cruise steps at all.
template <class R>
R PredictStopValue(ResponseProfile<R>& cruise, ResponseProfile<R>& brake, AxisState<R>& axis, R x, R v, R a, R w,
                   R h, R e);

// The same model from rest, with cruise and braking response times H1 and H2, into
// `record`; writes no axis state. Response times that are not positive are refused (0).
template <class R>
R PredictMoveFromRest(StopCoefficients<R>& record, bool lookAhead, R x, R w, R H1, R H2, R h, R e);

// The first step count in [0, 10000] at which the cruise line of the last prediction
// meets its transient (G(t) = slopeOffset t + crossingOffset - F(t) changes sign), or the
// earlier extremum time when G only touches there; -1 when G keeps its sign. Brackets are
// cut at the slope points; Newton runs from the steepest (root) or most curved (extremum)
// point of each bracket and stays inside it.
template <class R>
R SolveStopCrossing(StopCoefficients<R>& record);

}  // namespace JPM
