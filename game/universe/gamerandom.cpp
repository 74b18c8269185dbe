// universe/gamerandom.cpp
#include "universe/gamerandom.h"

#include <chrono>
#include <functional>
#include <thread>

namespace U {

ZynLib::Random& GameRandom::State() {
    // Two threads started in the same tick still differ by their identity.
    thread_local ZynLib::Random state(
        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ULL ^
        uint64_t(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    return state;
}

}  // namespace U
