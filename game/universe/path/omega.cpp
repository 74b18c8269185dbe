// universe/path/omega.cpp
#include "universe/path/omega.h"

#include <cmath>

#include "universe/path/controllaws.h"

namespace JPM {

#define JPM_OMEGA template <class T, class R, class Map, int Order, int Variant>
#define JPM_PLAIN Omega<T, R, Map, Order, Variant>

JPM_OMEGA
JPM_PLAIN::Omega() {
    // The first planner of a precision computes the start-up constants, not its first step.
    SettleConstantsOf<R>();
}

JPM_OMEGA
R JPM_PLAIN::GetAxisResponseTime(int axis, int) const {
    return this->ReadAxis(axis, "GetAxisResponseTime", [&](int i) { return ProfileOf(i).responseTime; });
}

JPM_OMEGA
typename JPM_PLAIN::Value JPM_PLAIN::GetResponseTimes() const {
    Value v{};
    for (int i = 0; i < ProfileCount; ++i)
        Component(v, i) = profiles[i].responseTime;
    return v;
}

JPM_OMEGA
typename JPM_PLAIN::Value JPM_PLAIN::GetCruiseStopDistance() {
    Value v{};
    for (int i = 0; i < Axes; ++i) {
        ResponseProfile<R>& p = ProfileOf(i);
        const R* k = StopTerms(p, ResponseRate(p, this->stepTime), this->stepTime);
        Component(v, i) = k[0] * std::abs(this->axes[i].maxVelocity);
    }
    return v;
}

JPM_OMEGA
R JPM_PLAIN::GetAxisStopValue(int axis, bool) {
    return this->ReadAxis(axis, "GetAxisStopValue", [&](int i) { return this->stopValue[i]; });
}

JPM_OMEGA
void JPM_PLAIN::SetRate(R rate) {
    if (!this->ValidPositive(rate, "SetRate", "rate"))
        return;
    for (ResponseProfile<R>& p : profiles)
        if (static_cast<double>(std::abs(p.rate - rate)) > 1e-8)
            p.rate = rate;
}

JPM_OMEGA
void JPM_PLAIN::SetResponseTime(R time) {
    if (!this->ValidPositive(time, "SetResponseTime", "response time"))
        return;
    for (ResponseProfile<R>& p : profiles)
        if (static_cast<double>(std::abs(p.responseTime - time)) > 1e-8)
            p.responseTime = time;
}

JPM_OMEGA
R JPM_PLAIN::Step(Value& value, Value& target) {
    const R dt = this->stepTime;
    this->elapsedTime += dt;
    // Crowds of planners are stepped from memory: ask for every line the step touches at
    // once, so that their misses overlap instead of queuing axis after axis.
    for (int i = 0; i < Axes; ++i) {
        __builtin_prefetch(&this->axes[i].velocity, 1);
        __builtin_prefetch(&this->axes[i].distance, 1);
        __builtin_prefetch(&ProfileOf(i), 1);
    }
    for (int i = 0; i < Axes; ++i) {
        AxisState<R>& a = this->axes[i];
        ResponseProfile<R>& p = ProfileOf(i);
        TrackingLaw(Component(value, i), p, this->feedForwardOrder, this->holdPosition, a, Component(target, i), dt);
        a.targetVelocity += a.targetAcceleration * dt;
        if (this->stopDistanceEnabled)
            this->stopDistance[i] = StopDistance(p, a, dt);
        if (this->stopValueEnabled)
            this->axisDirty[i] = true;
    }
    return this->axes[0].targetVelocity;
}

#undef JPM_PLAIN
#undef JPM_OMEGA

template class Omega<JPScalar, double, MapCTC, 3, 20>;
template class Omega<JPScalar, double, MapCTT, 3, 20>;
template class Omega<JPScalar, float, MapCTT, 3, 20>;
template class Omega<JPVec3, double, MapCTC, 3, 20>;
template class Omega<JPVec3, double, MapCTT, 3, 20>;

}  // namespace JPM
