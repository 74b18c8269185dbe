// startup/app/platform.cpp
#include "startup/app/platform.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace Vesk::Platform {

void SetStartupHints() {
    // SDL3 calls this hint "SDL_VIDEO_DRIVER"; SDL2 reads the same comma-separated list
    // from "SDL_VIDEODRIVER".
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    // SDL2 has no counterpart of SDL3's "SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY": its Wayland
    // driver already renders at display scale unless asked for high-DPI windows, which the
    // game window never is. Set anyway, so that a newer SDL sees what the game wants.
    SDL_SetHint("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "1");
}

bool Init() {
    // SDL turns SIGINT and SIGTERM into a quit event, so that the game shuts down cleanly,
    // but only for signals that still have their default action; a shell that starts the
    // game in the background hands SIGINT over ignored, and the game could then not be
    // stopped that way at all.
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            std::signal(signal, SIG_DFL);
    }
    // SDL3's SDL_INIT_GAMEPAD is SDL2's SDL_INIT_GAMECONTROLLER.
    constexpr Uint32 flags =
        SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;
    if (SDL_Init(flags) != 0) {
        std::printf("Failed to initialize SDL: '%s'\n", SDL_GetError());
        std::fflush(stdout);
        return false;
    }
    std::atexit(SDL_Quit);
    return true;
}

bool ShowInformation(const char* title, const char* text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, nullptr) == 0;
}

}  // namespace Vesk::Platform
