// universe/path/jpmtypes.h
#pragma once
#include <cmath>
#include <cstdint>

// Value types, profile maps and the small numeric rules shared by the motion planners.
namespace JPM {

// Three independent axes of one planned value; an index other than 1 or 2 means x.
template <class R>
struct Vec3 {
    R x = 0;
    R y = 0;
    R z = 0;

    R& operator[](int axis) { return axis == 1 ? y : axis == 2 ? z : x; }
    R operator[](int axis) const { return axis == 1 ? y : axis == 2 ? z : x; }
};

// One axis: the planner's value is a single number.
struct JPScalar {
    static constexpr int Axes = 1;
    template <class R>
    using Value = R;
};

// Three axes planned independently: the value is a Vec3.
struct JPVec3 {
    static constexpr int Axes = 3;
    template <class R>
    using Value = Vec3<R>;
};

// Every axis owns its response profiles.
struct MapCTC {
    static constexpr bool SharedProfiles = false;
};

// All axes share one set of response profiles (the same as MapCTC for one axis).
struct MapCTT {
    static constexpr bool SharedProfiles = true;
};

// Component `axis` of a planner value; a scalar has only itself.
inline float& Component(float& value, int) { return value; }
inline double& Component(double& value, int) { return value; }
inline float Component(const float& value, int) { return value; }
inline double Component(const double& value, int) { return value; }
template <class R>
R& Component(Vec3<R>& value, int axis) { return value[axis]; }
template <class R>
R Component(const Vec3<R>& value, int axis) { return value[axis]; }

// 2^-23 in either precision: the change and zero threshold of every cached coefficient.
template <class R>
inline constexpr R Eps = R(1.1920928955078125e-7);

// +1 for z >= 0, else -1.
template <class R>
R Sign1(R z) { return z >= R(0) ? R(1) : R(-1); }

// +1, 0 or -1.
template <class R>
R Sign0(R z) { return z > R(0) ? R(1) : (z < R(0) ? R(-1) : R(0)); }

// Whether a cached key input moved by more than 2^-23.
template <class R>
bool Moved(R value, R key) { return std::abs(value - key) > Eps<R>; }

// A real step count as int32: not-a-number counts as 0 and the range is clamped, so a
// degenerate prediction never reaches an undefined conversion.
template <class R>
int32_t ToStepCount(R steps) {
    if (!(steps == steps))
        return 0;
    if (steps >= R(2147483647.0))
        return 2147483647;
    if (steps <= R(-2147483647.0))
        return -2147483647;
    return static_cast<int32_t>(steps);
}

}  // namespace JPM
