// zynlib/math/random.cpp
#include "zynlib/math/random.h"

#include <chrono>
#include <functional>
#include <thread>

#include "zynlib/core/debuglog.h"

namespace ZynLib {

size_t Random::Refuse(size_t n) {
    Debug::Error("Random: Non-positive argument %zu", n);
    return 0;
}

uint32_t Random::Refuse(uint32_t n) {
    Debug::Error("Random: Non-positive argument %u", n);
    return 0;
}

int Random::Refuse(int n) {
    Debug::Error("Random: Non-positive argument %d", n);
    return 0;
}

float Random::Refuse(float x) {
    Debug::Error("Random: Non-positive argument %f", static_cast<double>(x));
    return 0.0f;
}

}  // namespace ZynLib

namespace U {

ZynLib::Random& GameRandom::State() {
    // Two threads started in the same tick still differ by their identity.
    thread_local ZynLib::Random state(
        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ULL ^
        uint64_t(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    return state;
}

}  // namespace U
