// universe/gamerandom.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "zynlib/math/random.h"

namespace U {

// The running game's random numbers. Each thread draws from a state of its own, so draws
// never contend and one thread's sequence does not depend on how often others draw.
// A thread's state starts from its start time and identity; a game that needs a
// reproducible sequence sets it with State().SetState.
class GameRandom {
public:
    static size_t NextBelow(size_t n) { return State().NextBelow(n); }
    static uint32_t NextUInt(uint32_t n) { return State().NextUInt(n); }
    static int NextInt(int n) { return State().NextInt(n); }
    static float NextFloat(float x) { return State().NextFloat(x); }
    static ZynLib::Random& State();
};

}  // namespace U
