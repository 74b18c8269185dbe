// The engine tests' entry: the process entry's start-up order in small — the logger
// exists before any test logs — and no display, so message boxes fail fast instead of
// waiting for a click.
#include <gtest/gtest.h>

#include <cstdlib>

#include "zynlib/core/debuglog.h"

#ifdef VESK_SANITIZE
// Allocation-failure tests ask for impossible sizes; the allocator must answer null, as
// the system allocator does outside the sanitizer, so the game's own failure path runs.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

int main(int argc, char** argv) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Debug::CreateLogger();
    // Death tests fork while worker threads may exist; re-executing the binary is the safe form.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ZynLib::ShutdownLog();
    return result;
}
