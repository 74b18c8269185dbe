// universe/path/omegadata.h
#pragma once
#include <cstdint>

#include "universe/path/axisstate.h"
#include "universe/path/responseprofile.h"

// The per-planner records: header, axis states and tail of every planner, plus the
// braking scales, switch fields and four response profiles per axis of switched ones.
namespace JPM {

template <class T, class R, class Map, int Order, int Variant>
struct OmegaData {
    static constexpr int Axes = T::Axes;

    // header; the flags every step reads sit here too, so a step touches one line of it
    R stepTime = R(0.02);
    R elapsedTime = 0;
    int32_t feedForwardOrder = 0;
    bool holdPosition = false;
    bool stopDistanceEnabled = false;
    bool stopValueEnabled = false;
    bool storeTarget = false;        // velocity mode copies the caller's target each step
    R timeAccumulator = 0;
    R minResponseTime = R(0.1);
    R stopValue[Axes] = {};          // cached stop value, recomputed while the axis is dirty

    AxisState<R> axes[Axes];

    // tail
    bool limitsSet = false;
    R lastPositionChange[Axes] = {};
    R lastVelocityChange[Axes] = {};
    R stopDistance[Axes] = {};
    bool axisDirty[Axes];            // the value moved since the stop value was computed
    bool rawLimits = true;
    bool steppedThisFrame = false;
    bool snapOnArrival = true;
    bool spareFlag = true;
    R goalTolerance[Axes];
    R distanceTolerance[Axes];
    R positionTolerance[Axes];
    R velocityTolerance[Axes];
    int32_t stepsThisFrame = 0;
    int32_t lawIndex[Axes];

    OmegaData() {
        for (int i = 0; i < Axes; ++i) {
            axisDirty[i] = true;
            goalTolerance[i] = R(0.01);
            distanceTolerance[i] = R(1e-5);
            positionTolerance[i] = R(1e-4);
            velocityTolerance[i] = R(1e-4);
            lawIndex[i] = 2;
        }
    }
};

template <class T, class R, class Map, int Order, int Variant>
struct OmegaSwitchedData : OmegaData<T, R, Map, Order, Variant> {
    static constexpr int Axes = T::Axes;
    // MapCTT axes share one set of four profiles.
    static constexpr int ProfileSets = Map::SharedProfiles ? 1 : Axes;

    R brakeTimeScale[Axes];          // multiplies the braking response times
    int32_t switchTag = 0;
    bool switchUserFlag = false;
    ResponseProfile<R> profiles[ProfileSets][4];

    OmegaSwitchedData() {
        for (int i = 0; i < Axes; ++i)
            brakeTimeScale[i] = R(1);
        for (auto& set : profiles)
            for (int k = 0; k < 4; ++k)
                set[k].kind = k;
    }

    ResponseProfile<R> (&ProfilesOf(int axis))[4] { return profiles[Map::SharedProfiles ? 0 : axis]; }
    const ResponseProfile<R> (&ProfilesOf(int axis) const)[4] { return profiles[Map::SharedProfiles ? 0 : axis]; }
};

}  // namespace JPM
