// The nine planner kinds and small helpers shared by the planner suites.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

#include "universe/path/omega.h"
#include "universe/path/omegaswitched.h"

namespace PlannerTest {

using JPM::JPScalar;
using JPM::JPVec3;
using JPM::MapCTC;
using JPM::MapCTT;

using PlainScalarCTC = JPM::Omega<JPScalar, double, MapCTC, 3, 20>;
using PlainScalarCTT = JPM::Omega<JPScalar, double, MapCTT, 3, 20>;
using PlainScalarFloat = JPM::Omega<JPScalar, float, MapCTT, 3, 20>;
using PlainVec3CTC = JPM::Omega<JPVec3, double, MapCTC, 3, 20>;
using PlainVec3CTT = JPM::Omega<JPVec3, double, MapCTT, 3, 20>;
using SwitchedScalarCTC = JPM::OmegaSwitched<JPScalar, double, MapCTC, 3, 20>;
using SwitchedScalarCTT = JPM::OmegaSwitched<JPScalar, double, MapCTT, 3, 20>;
using SwitchedScalarFloat = JPM::OmegaSwitched<JPScalar, float, MapCTC, 3, 20>;
using SwitchedVec3 = JPM::OmegaSwitched<JPVec3, double, MapCTC, 3, 20>;


// Names the kinds in test output.
struct KindNames {
    template <class P>
    static std::string GetName(int) {
        if constexpr (std::is_same_v<P, PlainScalarCTC>) return "PlainScalarCTC";
        if constexpr (std::is_same_v<P, PlainScalarCTT>) return "PlainScalarCTT";
        if constexpr (std::is_same_v<P, PlainScalarFloat>) return "PlainScalarFloat";
        if constexpr (std::is_same_v<P, PlainVec3CTC>) return "PlainVec3CTC";
        if constexpr (std::is_same_v<P, PlainVec3CTT>) return "PlainVec3CTT";
        if constexpr (std::is_same_v<P, SwitchedScalarCTC>) return "SwitchedScalarCTC";
        if constexpr (std::is_same_v<P, SwitchedScalarCTT>) return "SwitchedScalarCTT";
        if constexpr (std::is_same_v<P, SwitchedScalarFloat>) return "SwitchedScalarFloat";
        return "SwitchedVec3";
    }
};

template <class P>
using RealOf = std::remove_cvref_t<decltype(P::stepTime)>;

template <class P>
using ValueOf = typename P::Value;

// A value with every component set to `v`.
template <class P>
ValueOf<P> Uniform(double v) {
    ValueOf<P> value{};
    for (int i = 0; i < P::Axes; ++i)
        JPM::Component(value, i) = static_cast<RealOf<P>>(v);
    return value;
}

// A value whose axis i holds v * (i + 1), so that the axes of a three-axis planner differ.
template <class P>
ValueOf<P> Spread(double v) {
    ValueOf<P> value{};
    for (int i = 0; i < P::Axes; ++i)
        JPM::Component(value, i) = static_cast<RealOf<P>>(v * (i + 1));
    return value;
}

template <class P>
double At(const ValueOf<P>& value, int axis) {
    return static_cast<double>(JPM::Component(value, axis));
}

template <class P>
bool AllFinite(P& planner, const ValueOf<P>& value) {
    for (int i = 0; i < P::Axes; ++i) {
        const auto& a = planner.axes[i];
        if (!std::isfinite(At<P>(value, i)) || !std::isfinite(a.velocity) || !std::isfinite(a.acceleration) ||
            !std::isfinite(a.jerk))
            return false;
    }
    return true;
}

// Makes every kind a pure tracking axis of response time H: a switched planner gets
// velocity limits so wide that its law selection always tracks.
template <class P>
void MakeTracking(P& planner, double responseTime) {
    planner.SetResponseTime(static_cast<RealOf<P>>(responseTime));
    if (planner.IsSwitched())
        planner.AssignVelocityLimits(Uniform<P>(1e6), Uniform<P>(-1e6));
}

}  // namespace PlannerTest
