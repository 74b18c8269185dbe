// universe/path/lawselection.h
#pragma once
#include <cstdint>

#include "universe/path/axisstate.h"
#include "universe/path/responseprofile.h"

// Chooses, each step of a switched planner, the law and profile that move an axis:
// 0/1 cruise at the velocity limit (positive/negative direction), 2/3 the other law of
// the mode (commanded velocity in velocity mode, tracking in position mode).
namespace JPM {

// Velocity mode: cruise toward the velocity limit while the commanded speed can still be
// reached before targetPosition, else hold the commanded velocity.
template <class R>
void SelectCruiseLaw(int32_t& lawIndex, ResponseProfile<R> (&profiles)[4], AxisState<R>& axis, R value, R target,
                     R stepTime);

// Position mode: cruise while the free tracking response would still fall short of the
// limit, track once the remaining error is within the tracking lag, so that the value
// reaches the target without overshoot. On entry `lawIndex` holds the previous step's
// law; `direction` receives 0 (target ahead or at the value) or 1. Keeps the plan's
// response times, an override when the braking response slowed down mid-motion, and
// reacts to jumps of the target.
template <class R>
void SelectPositionLaw(int32_t& lawIndex, int& direction, ResponseProfile<R> (&profiles)[4], int feedForwardOrder,
                       AxisState<R>& axis, R value, R target, R stepTime);

}  // namespace JPM
