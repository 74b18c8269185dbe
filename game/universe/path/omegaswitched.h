// universe/path/omegaswitched.h
#pragma once
#include "universe/path/omegacode.h"

// A planner that switches law every step: cruise at the velocity limit, commanded
// velocity, distance or tracking, so that a value reaches a speed, a point or a travelled
// distance without overshoot. Its four response profiles per axis come from its limits.
namespace JPM {

template <class T, class R, class Map, int Order, int Variant>
class OmegaSwitched : public OmegaSwitchedCode<T, R, Map, Order, Variant> {
public:
    using Value = typename OmegaBase<T, R, Map>::Value;
    static constexpr int Axes = T::Axes;

    OmegaSwitched();

    bool IsSwitched() const override { return true; }
    void RestartAxisDistance(int axis) override;
    void RestartDistance() override;
    int GetLawIndex(int axis) const override;
    bool HasAxisCommandedVelocity(int axis) const override;

    R GetAxisRate(int axis) const override;
    R GetAxisBrakeRate(int axis) const override;
    Value GetBrakeRates() const override;
    R GetMaxBrakeRate() const override;
    R GetMinBrakeRate() const override;
    R GetAxisResponseTime(int axis, int profile) const override;
    Value GetResponseTimes() const override { return Value{}; }

    R GetAxisLastPosition(int axis) const override;
    R GetLastPosition() const override { return this->axes[0].lastPosition; }
    R GetAxisTravelled(int axis) const override;
    R GetTravelled() const override { return this->axes[0].distance.travelled; }
    R GetAxisRemainingDistance(int axis) const override;
    R GetAxisStepPositionDt(int axis) const override;
    R GetStepPositionDt() const override { return this->axes[0].distance.stepPositionDt; }
    R GetAxisStepVelocityDt(int axis) const override;
    bool IsAnyDistanceMoveActive() const override;
    bool AreAllDistanceMovesActive() const override;
    bool IsAxisDistanceMoveActive(int axis) const override;
    void StartDistanceMove(const Value& distance) override;
    void StartDistanceMoveWithEnd(const Value& distance, const Value& endValue) override;
    void StartAxisDistanceMove(int axis, R distance, R endValue) override;
    void StartFirstAxisDistanceMove(R distance, R endValue) override;
    Value GetDistanceTargets() const override;
    R GetAxisDistanceTarget(int axis) const override;
    Value GetTravelledPerAxis() const override;
    Value GetMoveEndValues() const override;
    R GetAxisMoveEndValue(int axis) const override;
    bool IsAxisDistanceSettled(int axis) const override;
    bool IsAxisGoalActive(int axis) const override;
    void CancelDistanceMoves() override;
    void CancelAxisDistanceMove(int axis) override;
    void SetAxisUseSolvedVelocity(int axis, bool on) override;
    void SetAxisLookAhead(int axis, bool on) override;
    void SetAxisMoveOption3(int axis, bool on) override;
    void SetAxisRestartAfterTenSteps(int axis, bool on) override;
    bool IsAxisInDistanceMode(int axis) const override { return IsAxisDistanceMoveActive(axis); }

    Value GetCruiseStopDistance() override;
    Value GetStopValue() override;
    R GetAxisStopValue(int axis, bool force) override;
    R EstimateMoveDistance(int axis, R value, R velocity, R limit, R factor, R endValue) override;
    void MarkAxisDirty(int axis) override;

    void SetRate(R rate) override;
    void SetResponseTime(R time) override;
    void SetResponseTimes(const Value (&times)[4]) override;
    void SetLimits(const Value& maxVelocity, const Value& minVelocityMagnitude, const Value& maxAcceleration,
                   const Value& minAccelerationMagnitude) override;

    R Step(Value& value, Value& target) override;

    void SetVelocityLimits(const Value& maxVelocity, const Value& minVelocityMagnitude) override;
    void SetSymmetricVelocityLimit(const Value& limit) override { this->SetVelocityLimits(limit, limit); }
    void SetMaxVelocity(const Value& velocity) override;
    R GetZero() const override { return 0; }
    void RequestStop() override;
    void SetBrakeTimeScale(const Value& scale) override;

private:
    // StartAxisDistanceMove without the axis check; marks the axis dirty through the interface.
    void StartMove(int axis, R distance, R endValue);
    // The four response times of every axis from its limits, pushed into the profiles.
    void ApplyLimitResponseTimes();
    // The stop value of an axis from its recorded state.
    R ComputeStopValue(int axis);
    // Whether every component is finite; logs the refusal of `operation` when not.
    bool AllFinite(const Value& v, const char* operation) const;
};

}  // namespace JPM
