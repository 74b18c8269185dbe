// startup/app/mainloop.cpp
#include "startup/app/mainloop.h"

#include <SDL.h>

#include <atomic>

#include "startup/app/displayconnection.h"
#include "gamelib/framesync.h"
#include "startup/app/platformevents.h"
#include "zyngfx/gamewindow.h"
#include "zyngfx/videobase.h"
#include "zynlib/core/debuglog.h"

namespace Vesk {
namespace {

// The longest the loop waits for the game thread before it looks at the event queue again.
constexpr uint32_t kFrameWaitSliceMs = 16;

// Main-thread state of the loop.
bool g_frameInFlight = true;
bool g_idleWhileUnfocused = false;
// The synchronous bit as read when the last frame-done wait ended.
bool g_synchronous = false;

std::atomic<int32_t> g_processExitCode{0};

}  // namespace

bool IsFrameInFlight() { return g_frameInFlight; }
void SetIdleWhileUnfocused(bool idle) { g_idleWhileUnfocused = idle; }
bool IsIdleWhileUnfocused() { return g_idleWhileUnfocused; }
void SetProcessExitCode(int32_t code) { g_processExitCode.store(code); }
int32_t GetProcessExitCode() { return g_processExitCode.load(); }

bool RunMainLoopPass() {
    // Without a display every SDL call fails: end as after a quit event, touching nothing.
    if (IsDisplayLost()) {
        ZynGfx::DestroyGameWindow();
        return true;
    }
    SDL_Event event;
    bool haveEvent = false;
    bool mayIdle = true;
    if (g_frameInFlight) {
        const bool done = GetFrameDoneSemaphore().TimedWait(kFrameWaitSliceMs);
        g_synchronous = (GetClientStatus() & ClientStatus::Synchronous) != 0;
        if (done || g_synchronous) {
            g_frameInFlight = false;
        } else {
            g_synchronous = false;
            mayIdle = false;
        }
    }

    if (mayIdle && g_idleWhileUnfocused) {
        haveEvent = SDL_WaitEvent(&event) == 1;
        if (!haveEvent)
            Debug::Error("ZynMainLoop() SDL_WaitEvent failed '%s'", SDL_GetError());
    } else {
        SDL_PumpEvents();
        const int taken = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (taken < 0)
            Debug::Error("ZynMainLoop() SDL_PeepEvents failed '%s'", SDL_GetError());
        haveEvent = taken == 1;
    }

    if (haveEvent) {
        DispatchPlatformEvent(event);
    } else {
        ReleaseStuckKeys();
        if (!g_frameInFlight && !g_idleWhileUnfocused) {
            if (VideoBase* video = VideoBase::GetInstance())
                video->Tick(g_synchronous);
            g_frameInFlight = true;
        }
    }
    RefreshStaleAxes();
    ApplyWantedCursor();

    if (haveEvent && event.type == SDL_QUIT) {
        ZynGfx::DestroyGameWindow();
        return true;
    }
    return false;
}

}  // namespace Vesk

void ZynMainLoop() {
    while (!Vesk::RunMainLoopPass()) {
    }
}
