// The running game's per-thread random state.
#include "universe/gamerandom.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(GameRandom, EachThreadDrawsFromItsOwnState) {
    U::GameRandom::State().SetState(42);
    const uint64_t expected = ZynLib::Random(42).NextBelow(1000);
    // Draws on another thread leave this thread's sequence alone.
    std::thread other([] {
        for (int i = 0; i < 100; ++i)
            U::GameRandom::NextBelow(1000);
    });
    other.join();
    EXPECT_EQ(U::GameRandom::NextBelow(1000), expected);
}

}  // namespace
