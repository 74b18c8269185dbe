// universe/path/omega.h
#pragma once
#include "universe/path/omegacode.h"

// A planner with one law: each step the tracking law moves every axis toward its target
// through one response profile (per axis, or shared by the axes under MapCTT).
namespace JPM {

template <class T, class R, class Map, int Order, int Variant>
class Omega : public OmegaCode<T, R, Map, Order, Variant> {
public:
    using Value = typename OmegaBase<T, R, Map>::Value;
    static constexpr int Axes = T::Axes;
    static constexpr int ProfileCount = Map::SharedProfiles ? 1 : Axes;

    ResponseProfile<R> profiles[ProfileCount];

    Omega();

    ResponseProfile<R>& ProfileOf(int axis) { return profiles[Map::SharedProfiles ? 0 : axis]; }
    const ResponseProfile<R>& ProfileOf(int axis) const { return profiles[Map::SharedProfiles ? 0 : axis]; }

    bool IsSwitched() const override { return false; }
    void RestartAxisDistance(int) override {}
    void RestartDistance() override {}
    int GetLawIndex(int) const override { return 0; }
    bool HasAxisCommandedVelocity(int) const override { return false; }

    R GetAxisRate(int) const override { return 0; }
    R GetAxisBrakeRate(int) const override { return 0; }
    Value GetBrakeRates() const override { return Value{}; }
    R GetMaxBrakeRate() const override { return 0; }
    R GetMinBrakeRate() const override { return 0; }
    R GetAxisResponseTime(int axis, int profile) const override;
    Value GetResponseTimes() const override;

    R GetAxisLastPosition(int) const override { return 0; }
    R GetLastPosition() const override { return 0; }
    R GetAxisTravelled(int) const override { return 0; }
    R GetTravelled() const override { return 0; }
    R GetAxisRemainingDistance(int) const override { return 0; }
    R GetAxisStepPositionDt(int) const override { return 0; }
    R GetStepPositionDt() const override { return 0; }
    R GetAxisStepVelocityDt(int) const override { return 0; }
    bool IsAnyDistanceMoveActive() const override { return false; }
    bool AreAllDistanceMovesActive() const override { return false; }
    bool IsAxisDistanceMoveActive(int) const override { return false; }
    void StartDistanceMove(const Value&) override {}
    void StartDistanceMoveWithEnd(const Value&, const Value&) override {}
    void StartAxisDistanceMove(int, R, R) override {}
    void StartFirstAxisDistanceMove(R, R) override {}
    Value GetDistanceTargets() const override { return Value{}; }
    R GetAxisDistanceTarget(int) const override { return 0; }
    Value GetTravelledPerAxis() const override { return Value{}; }
    Value GetMoveEndValues() const override { return Value{}; }
    R GetAxisMoveEndValue(int) const override { return 0; }
    bool IsAxisDistanceSettled(int) const override { return true; }
    bool IsAxisGoalActive(int) const override { return false; }
    void CancelDistanceMoves() override {}
    void CancelAxisDistanceMove(int) override {}
    void SetAxisUseSolvedVelocity(int, bool) override {}
    void SetAxisLookAhead(int, bool) override {}
    void SetAxisMoveOption3(int, bool) override {}
    void SetAxisRestartAfterTenSteps(int, bool) override {}
    bool IsAxisInDistanceMode(int) const override { return false; }

    Value GetCruiseStopDistance() override;
    Value GetStopValue() override { return this->Gather(this->stopValue); }
    R GetAxisStopValue(int axis, bool force) override;
    R EstimateMoveDistance(int, R, R, R, R, R) override { return 0; }
    void MarkAxisDirty(int) override {}

    void SetRate(R rate) override;
    void SetResponseTime(R time) override;
    void SetResponseTimes(const Value (&)[4]) override {}
    void SetLimits(const Value&, const Value&, const Value&, const Value&) override {}

    R Step(Value& value, Value& target) override;
};

}  // namespace JPM
