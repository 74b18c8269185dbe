// startup/app/displayconnection.cpp
#include "startup/app/displayconnection.h"

// The engine's headers first: Xlib's macros (None, Bool, ...) would break them.
#include "zynlib/core/debuglog.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace Vesk {
namespace {

std::atomic<bool> g_displayLost{false};

// Xlib calls the error handler, then the exit handler.
int OnIOError(Display*) {
    if (!g_displayLost.exchange(true))
        Debug::Error("[Platform] The connection to the display was lost; the game ends");
    return 0;
}

// Returning from here leaves SDL's event pump spinning on the dead connection for ever, and
// Xlib's own exit() would run static destructors under the still running worker threads.
// So the process ends at once: the log lines are flushed, and the single-instance lock is an
// flock that the kernel drops with the process.
[[noreturn]] void OnIOErrorExit(Display*, void*) {
    g_displayLost.store(true);
    std::fflush(nullptr);
    _exit(1);
}

}  // namespace

void WatchDisplayConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XSetIOErrorHandler(OnIOError);
    XSetIOErrorExitHandler(info.info.x11.display, OnIOErrorExit, nullptr);
}

bool IsDisplayLost() { return g_displayLost.load(std::memory_order_acquire); }

}  // namespace Vesk
