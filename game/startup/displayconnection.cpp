// startup/displayconnection.cpp
#include "startup/displayconnection.h"

// The engine's headers first: Xlib's macros (None, Bool, ...) would break them.
#include "zynlib/debuglog.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace Vesk {
namespace {

std::atomic<bool> g_displayLost{false};

// Xlib calls the error handler, then the exit handler; neither may end the process here.
int OnIOError(Display*) {
    if (!g_displayLost.exchange(true))
        Debug::Error("[Platform] The connection to the display was lost; the game ends");
    return 0;
}

void OnIOErrorExit(Display*, void*) { g_displayLost.store(true); }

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
