// universe/path/omegacode.h
#pragma once
#include <type_traits>

#include "universe/path/omegabase.h"
#include "universe/path/omegaconst.h"
#include "universe/path/omegadata.h"

// The operations that plain and switched planners share, written once over their records.
namespace JPM {

template <class T, class R, class Map, int Order, int Variant, bool Switched = false>
class OmegaCode : public OmegaConst<R, Order, Variant>,
                  public std::conditional_t<Switched, OmegaSwitchedData<T, R, Map, Order, Variant>,
                                            OmegaData<T, R, Map, Order, Variant>>,
                  public std::conditional_t<Switched, OmegaSwitchedBase<T, R, Map>, OmegaBase<T, R, Map>> {
public:
    using Interface = std::conditional_t<Switched, OmegaSwitchedBase<T, R, Map>, OmegaBase<T, R, Map>>;
    using Value = typename Interface::Value;
    static constexpr int Axes = T::Axes;

    void SetRawLimits(bool raw) override { this->rawLimits = raw; }
    bool HasRawLimits() const override { return this->rawLimits; }
    void SetHoldPosition(bool hold) override { this->holdPosition = hold; }
    bool GetHoldPosition() const override { return this->holdPosition; }
    void SetAxisBrakeToStop(int axis, bool on) override;
    bool GetAxisBrakeToStop(int axis) const override;
    void SetAxisTargetIsZero(int axis, bool on) override;
    bool GetAxisTargetIsZero(int axis) const override;
    void SetAxisActive(int axis, bool on) override;
    bool IsAxisActive(int axis) const override;
    float GetElapsedTime() const override { return static_cast<float>(this->elapsedTime); }
    void SetAxisConfigMask(uint32_t mask, int axis) override;
    void SetConfigMask(uint32_t mask) override;
    void ClearAxisConfigMask(uint32_t mask, int axis) override;
    void ClearConfigMask(uint32_t mask) override;
    bool TestStatusMask(uint32_t mask) const override;
    bool TestAxisStatusMask(uint32_t mask, int axis) const override;
    void StopAccelerating() override;
    void ZeroMotion() override;
    void ClearLimits() override;
    Value GetTargetVelocity() const override;
    Value GetVelocity() const override { return this->GetMotionValue(0); }
    void SetVelocity(const Value& velocity) override { this->SetMotionValue(velocity, 0); }
    void SetAxisVelocity(int axis, R velocity) override { this->SetAxisMotionValue(0, axis, velocity); }
    void SetTargetVelocity(const Value& velocity) override;
    void SetTargetAcceleration(const Value& acceleration) override;
    void SetCommandedVelocityAndTarget(const Value& speed, const Value& target) override;
    void SetCommandedVelocity(const Value& speed) override;
    void AssignAccelerationLimits(const Value& max, const Value& min) override;
    void AssignVelocityLimits(const Value& max, const Value& min) override;
    Value GetAcceleration() const override { return this->GetMotionValue(1); }

    void SetAcceleration(const Value& acceleration) override { this->SetMotionValue(acceleration, 1); }
    void SetAxisAcceleration(int axis, R acceleration) override { this->SetAxisMotionValue(1, axis, acceleration); }
    Value GetJerk() const override { return this->GetMotionValue(2); }
    void SetJerk(const Value& jerk) override { this->SetMotionValue(jerk, 2); }
    void SetAxisJerk(int axis, R jerk) override { this->SetAxisMotionValue(2, axis, jerk); }
    Value GetMotionValue(int index) const override;
    void SetMotionValue(const Value& values, int index) override;
    void SetAxisMotionValue(int index, int axis, R value) override;
    Value GetLastPositionChange() const override { return Gather(this->lastPositionChange); }
    void SetLastPositionChange(const Value& change) override { Scatter(change, this->lastPositionChange); }
    Value GetLastVelocityChange() const override { return Gather(this->lastVelocityChange); }
    void SetLastVelocityChange(const Value& change) override { Scatter(change, this->lastVelocityChange); }
    R ZeroValueA() const override { return 0; }
    R ZeroValueB() const override { return 0; }
    R GetPeakAccelerationFactor() const override { return OmegaConst<R, Order, Variant>::PeakAccelerationFactor(); }
    R GetStepTime() const override { return this->stepTime; }

    void SetStopDistanceEnabled(bool on) override { this->stopDistanceEnabled = on; }
    void SetStopValueEnabled(bool on) override { this->stopValueEnabled = on; }
    Value GetStopDistance() const override { return Gather(this->stopDistance); }
    R GetAxisStopDistance(int axis) const override;

    void ClearStatus() override;
    void SetGoalTolerances(R goalTolerance, R distanceTolerance) override;
    void SetAxisGoalTolerances(int axis, R goalTolerance, R distanceTolerance) override;
    void SetPositionTolerance(R tolerance) override;
    void SetAxisPositionTolerance(int axis, R tolerance) override;
    R GetGoalTolerance() const override { return this->goalTolerance[0]; }
    R GetDistanceTolerance() const override { return this->distanceTolerance[0]; }
    R GetPositionTolerance() const override { return this->positionTolerance[0]; }
    R GetAxisGoalTolerance(int axis) const override;
    R GetAxisDistanceTolerance(int axis) const override;
    R GetAxisPositionTolerance(int axis) const override;
    void SetMinResponseTime(R time) override;
    void SetStepTime(R stepTime) override;
    void SetFeedForwardOrder(int order) override;
    bool HasLimits() const override { return this->limitsSet; }

protected:
    // Whether `axis` names an axis of this planner; logs "<Class>::<operation>(): ..." when not.
    bool ValidAxis(int axis, const char* operation) const;
    // The one form of a per-axis query: `read(axis)` for a valid axis, else the logged
    // refusal and a zero (false) answer, so no getter indexes past the axes.
    template <class Read>
    auto ReadAxis(int axis, const char* operation, Read read) const -> decltype(read(0)) {
        using Result = decltype(read(0));
        return ValidAxis(axis, operation) ? read(axis) : Result{};
    }
    // Whether a time or rate is usable (positive and finite); logs the refusal when not.
    bool ValidPositive(R value, const char* operation, const char* what) const;
    const char* ClassName() const { return this->IsSwitched() ? "OmegaSwitched" : "Omega"; }
    // Restarts a distance move in progress; `keepMark` passes goalActive on to resetMark.
    void RestartTracker(AxisState<R>& axis, bool keepMark);

    static Value Gather(const R (&values)[Axes]) {
        Value v{};
        for (int i = 0; i < Axes; ++i)
            Component(v, i) = values[i];
        return v;
    }
    static void Scatter(const Value& v, R (&values)[Axes]) {
        for (int i = 0; i < Axes; ++i)
            values[i] = Component(v, i);
    }
};

// The shared operations over the switched records.
template <class T, class R, class Map, int Order, int Variant>
using OmegaSwitchedCode = OmegaCode<T, R, Map, Order, Variant, true>;

}  // namespace JPM
