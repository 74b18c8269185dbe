// startup/app/platform.h
#pragma once
#include <cstdint>

// The process's window onto the platform library. The game is written against the SDL3
// calls; this machine has SDL2, and every start-up call whose name or flags differ goes
// through here so that the difference lives in one place.
namespace Vesk::Platform {

// The hints that must be set before the platform library starts: the video drivers tried in
// order (Wayland, then X11), no HIDAPI joystick drivers, and Wayland scaled to the display.
// An environment variable of the same meaning (SDL_VIDEODRIVER) still wins, which is how
// headless runs and tests choose the dummy driver.
void SetStartupHints();

// Starts video, joystick, haptic, gamepad and events (no audio: sound runs on OpenAL) and
// registers the platform's shutdown for process exit. On failure prints
// "Failed to initialize SDL: '...'" to standard output, not to the debug log, which does
// not exist yet, and answers false.
bool Init();

// Shows an information box without a parent window; false when none can be shown.
bool ShowInformation(const char* title, const char* text);

}  // namespace Vesk::Platform
