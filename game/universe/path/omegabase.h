// universe/path/omegabase.h
#pragma once
#include <cstdint>

#include "universe/path/jpmtypes.h"

// The planner interface: what owners (flight models, cameras, animated values) call.
namespace JPM {

// Polymorphic root of the planners of value type T, precision R and profile map Map.
template <class T, class R, class Map>
class MapClass {
public:
    virtual ~MapClass() = default;
};

// Operations of every planner. Whole-planner forms act on each axis in order and go
// through the per-axis form; a whole-planner query is true only when every axis answers
// true. Values of type Value hold one component per axis. An axis index outside the
// planner's axes is refused with a logged error (setters change nothing, queries answer
// 0 or false). A plain planner answers the switched planner's distance-move, stop-value
// and estimate operations with fixed neutral values.
template <class T, class R, class Map>
class OmegaBase : public MapClass<T, R, Map> {
public:
    using Value = typename T::template Value<R>;
    static constexpr int Axes = T::Axes;

    // --- flags, limits and motion ---
    virtual bool IsSwitched() const = 0;
    // Restarts the bookkeeping (travelled distance, counters, final deceleration) of a
    // distance move in progress; its target stays.
    virtual void RestartAxisDistance(int axis) = 0;
    virtual void RestartDistance() = 0;
    // While clear, the limit setters take acceleration limits as peak values and divide
    // them by the peak acceleration factor.
    virtual void SetRawLimits(bool raw) = 0;
    virtual bool HasRawLimits() const = 0;
    // Holding takes the current value as the target of the tracking law.
    virtual void SetHoldPosition(bool hold) = 0;
    virtual bool GetHoldPosition() const = 0;
    // Braking to a stop aims the velocity at 0 whatever the target.
    virtual void SetAxisBrakeToStop(int axis, bool on) = 0;
    virtual bool GetAxisBrakeToStop(int axis) const = 0;
    virtual void SetAxisTargetIsZero(int axis, bool on) = 0;
    virtual bool GetAxisTargetIsZero(int axis) const = 0;
    // An inactive axis is not moved by the step (its moving target still advances).
    virtual void SetAxisActive(int axis, bool on) = 0;
    virtual bool IsAxisActive(int axis) const = 0;
    virtual float GetElapsedTime() const = 0;
    // Law of the last switched step: 0/1 cruise, 2/3 the other law of the mode; 0 when plain.
    virtual int GetLawIndex(int axis) const = 0;
    virtual void SetAxisConfigMask(uint32_t mask, int axis) = 0;
    virtual void SetConfigMask(uint32_t mask) = 0;
    virtual void ClearAxisConfigMask(uint32_t mask, int axis) = 0;
    virtual void ClearConfigMask(uint32_t mask) = 0;
    // True when every axis has at least one bit of the mask.
    virtual bool TestStatusMask(uint32_t mask) const = 0;
    virtual bool TestAxisStatusMask(uint32_t mask, int axis) const = 0;
    // Keeps the velocity, zeroes acceleration and jerk, drops rate overrides and braking.
    virtual void StopAccelerating() = 0;
    // Velocity mode is on while |commandedVelocity| > 1e-4 (a plain planner has none).
    virtual bool HasAxisCommandedVelocity(int axis) const = 0;
    virtual void ZeroMotion() = 0;
    // Clears limits, commanded velocity, moving target and targetPosition, and restarts a
    // distance move in progress; the response profiles and limitsSet stay.
    virtual void ClearLimits() = 0;
    virtual Value GetTargetVelocity() const = 0;
    virtual Value GetVelocity() const = 0;
    virtual void SetVelocity(const Value& velocity) = 0;
    virtual void SetAxisVelocity(int axis, R velocity) = 0;
    // A moving target: the switched step advances the caller's target by it each step.
    virtual void SetTargetVelocity(const Value& velocity) = 0;
    virtual void SetTargetAcceleration(const Value& acceleration) = 0;
    // Velocity mode with a fixed targetPosition.
    virtual void SetCommandedVelocityAndTarget(const Value& speed, const Value& target) = 0;
    // Velocity mode toward the caller's target of each step.
    virtual void SetCommandedVelocity(const Value& speed) = 0;
    // Stored as given (the minimum negative); no clamp, no response times, no limitsSet.
    virtual void AssignAccelerationLimits(const Value& max, const Value& min) = 0;
    virtual void AssignVelocityLimits(const Value& max, const Value& min) = 0;
    virtual Value GetAcceleration() const = 0;

    // --- motion values, recorded changes, profile queries ---
    virtual void SetAcceleration(const Value& acceleration) = 0;
    virtual void SetAxisAcceleration(int axis, R acceleration) = 0;
    virtual Value GetJerk() const = 0;
    virtual void SetJerk(const Value& jerk) = 0;
    virtual void SetAxisJerk(int axis, R jerk) = 0;
    // Index 0 velocity, 1 acceleration, 2 jerk, 3 positionIntegral, 4 lastPosition; any
    // other index reads zero and writes nothing.
    virtual Value GetMotionValue(int index) const = 0;
    virtual void SetMotionValue(const Value& values, int index) = 0;
    virtual void SetAxisMotionValue(int index, int axis, R value) = 0;
    virtual Value GetLastPositionChange() const = 0;
    virtual void SetLastPositionChange(const Value& change) = 0;
    virtual Value GetLastVelocityChange() const = 0;
    virtual void SetLastVelocityChange(const Value& change) = 0;
    virtual R ZeroValueA() const = 0;
    virtual R ZeroValueB() const = 0;
    // Cached rates as the last law or setter left them (-1 before any was computed).
    virtual R GetAxisRate(int axis) const = 0;
    virtual R GetAxisBrakeRate(int axis) const = 0;
    virtual Value GetBrakeRates() const = 0;
    // The largest of 0 and every axis's braking rate.
    virtual R GetMaxBrakeRate() const = 0;
    // The smallest of 100 and every axis's braking rate.
    virtual R GetMinBrakeRate() const = 0;
    virtual R GetPeakAccelerationFactor() const = 0;
    virtual R GetStepTime() const = 0;
    // A plain planner ignores the profile index.
    virtual R GetAxisResponseTime(int axis, int profile) const = 0;
    // Zero on a switched planner; a shared plain profile reports on axis 0 only.
    virtual Value GetResponseTimes() const = 0;

    // --- distance moves ---
    virtual R GetAxisLastPosition(int axis) const = 0;
    virtual R GetLastPosition() const = 0;
    virtual R GetAxisTravelled(int axis) const = 0;
    virtual R GetTravelled() const = 0;
    virtual R GetAxisRemainingDistance(int axis) const = 0;
    virtual R GetAxisStepPositionDt(int axis) const = 0;
    virtual R GetStepPositionDt() const = 0;
    virtual R GetAxisStepVelocityDt(int axis) const = 0;
    virtual bool IsAnyDistanceMoveActive() const = 0;
    virtual bool AreAllDistanceMovesActive() const = 0;
    virtual bool IsAxisDistanceMoveActive(int axis) const = 0;
    // Lets the time sum of the value grow by `distance`, ending with the value at 0.
    virtual void StartDistanceMove(const Value& distance) = 0;
    virtual void StartDistanceMoveWithEnd(const Value& distance, const Value& endValue) = 0;
    // The same target again (within 1e-5) while it runs changes nothing; a new target
    // restarts `travelled`; a zero target ends the move.
    virtual void StartAxisDistanceMove(int axis, R distance, R endValue) = 0;
    virtual void StartFirstAxisDistanceMove(R distance, R endValue) = 0;
    virtual Value GetDistanceTargets() const = 0;
    virtual R GetAxisDistanceTarget(int axis) const = 0;
    virtual Value GetTravelledPerAxis() const = 0;
    virtual Value GetMoveEndValues() const = 0;
    virtual R GetAxisMoveEndValue(int axis) const = 0;
    // The caller's completion test: the distance within distanceTolerance (overshoot
    // counts when the move ends in motion) and the value at its end value.
    virtual bool IsAxisDistanceSettled(int axis) const = 0;
    virtual bool IsAxisGoalActive(int axis) const = 0;
    virtual void CancelDistanceMoves() = 0;
    virtual void CancelAxisDistanceMove(int axis) = 0;
    virtual void SetAxisUseSolvedVelocity(int axis, bool on) = 0;
    virtual void SetAxisLookAhead(int axis, bool on) = 0;
    virtual void SetAxisMoveOption3(int axis, bool on) = 0;
    virtual void SetAxisRestartAfterTenSteps(int axis, bool on) = 0;
    virtual void SetStopDistanceEnabled(bool on) = 0;
    virtual void SetStopValueEnabled(bool on) = 0;
    virtual bool IsAxisInDistanceMode(int axis) const = 0;

    // --- stop model ---
    // Distance to brake from the positive velocity limit; never negative.
    virtual Value GetCruiseStopDistance() = 0;
    virtual Value GetStopDistance() const = 0;
    virtual R GetAxisStopDistance(int axis) const = 0;
    virtual Value GetStopValue() = 0;
    // Distance the value's time sum still grows if the axis heads for its end value now;
    // recomputed only while the axis is dirty and a distance move (or stopValueEnabled)
    // asks for it, and during a final deceleration only when forced.
    virtual R GetAxisStopValue(int axis, bool force) = 0;
    // Closed-form distance of a move from rest toward `endValue` at velocity limit
    // `velocity` and acceleration `limit`; `factor` scales the braking response time.
    // Bad inputs are refused with a logged error and answer 0.
    virtual R EstimateMoveDistance(int axis, R value, R velocity, R limit, R factor, R endValue) = 0;
    virtual void MarkAxisDirty(int axis) = 0;

    // --- settings ---
    virtual void ClearStatus() = 0;
    virtual void SetGoalTolerances(R goalTolerance, R distanceTolerance) = 0;
    virtual void SetAxisGoalTolerances(int axis, R goalTolerance, R distanceTolerance) = 0;
    virtual void SetPositionTolerance(R tolerance) = 0;
    virtual void SetAxisPositionTolerance(int axis, R tolerance) = 0;
    virtual R GetGoalTolerance() const = 0;
    virtual R GetDistanceTolerance() const = 0;
    virtual R GetPositionTolerance() const = 0;
    virtual R GetAxisGoalTolerance(int axis) const = 0;
    virtual R GetAxisDistanceTolerance(int axis) const = 0;
    virtual R GetAxisPositionTolerance(int axis) const = 0;
    // Lower bound the limit setters give every response time. Must be positive.
    virtual void SetMinResponseTime(R time) = 0;
    // Stored when it moves by more than 1e-5. Must be positive and finite: zero or
    // negative would divide by zero in every rate, and is refused with a logged error.
    virtual void SetStepTime(R stepTime) = 0;
    // Every profile's rate; must be positive and finite.
    virtual void SetRate(R rate) = 0;
    // Every profile's response time, stored when it moves by more than 1e-8. Must be
    // positive and finite; shorter than one step means the law lands in one step.
    virtual void SetResponseTime(R time) = 0;
    // Switched planners: profile k of axis i takes component i of times[k]; all four must
    // be positive and finite or nothing is stored. Plain planners: nothing.
    virtual void SetResponseTimes(const Value (&times)[4]) = 0;
    // 0, 1 or 2 derivatives of the moving target added as lead; other orders are refused.
    virtual void SetFeedForwardOrder(int order) = 0;

    // --- limits and step ---
    // Switched planners: stores velocity and acceleration limits (magnitudes for the
    // negative direction) and derives the four response times of each axis; non-finite
    // limits are refused. Plain planners: nothing.
    virtual void SetLimits(const Value& maxVelocity, const Value& minVelocityMagnitude, const Value& maxAcceleration,
                           const Value& minAccelerationMagnitude) = 0;
    virtual bool HasLimits() const = 0;
    // Advances exactly one fixed step toward `target`; writes the value back and (switched
    // planners) moves the target by the moving target's velocity or replaces it by a
    // distance move's end value.
    virtual R Step(Value& value, Value& target) = 0;
};

// Switched planners are further configured by their velocity limits.
template <class T, class R, class Map>
class OmegaSwitchedBase : public OmegaBase<T, R, Map> {
public:
    using typename OmegaBase<T, R, Map>::Value;

    // Stores the limits and re-derives the response times from the stored accelerations.
    virtual void SetVelocityLimits(const Value& maxVelocity, const Value& minVelocityMagnitude) = 0;
    virtual void SetSymmetricVelocityLimit(const Value& limit) = 0;
    // Changes the positive velocity limit only; the response times stay until the next setter.
    virtual void SetMaxVelocity(const Value& velocity) = 0;
    virtual R GetZero() const = 0;
    // Asks for a fresh stop value on axes not yet in their final deceleration (only while
    // stopValueEnabled is set).
    virtual void RequestStop() = 0;
    // Multiplies the braking response times from the next limit setter on. Must be
    // positive and finite.
    virtual void SetBrakeTimeScale(const Value& scale) = 0;
};

}  // namespace JPM
