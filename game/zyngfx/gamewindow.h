// zyngfx/gamewindow.h
#pragma once
#include <cstdint>
#include <utility>

#include "zyngfx/displaysetup.h"

// The game's single window. Its handle is registered with the engine base
// (ZynLib::GetGameWindow) so that the fatal-error path can take it down.

// Exit code of a window that could not be created.
constexpr int32_t WindowCreationFailed = 101;

// Creates the window titled "Vesk" for the setup's display mode (an unknown mode falls back
// to windowed and is logged). A window size of 0 takes the chosen display's current mode,
// or 1280 x 720 when that cannot be read; the setup receives the size used. Answers 0 with
// a window, WindowCreationFailed without (logged).
int32_t ZynCreateD3DDevice(ZynGfx::DisplaySetup& setup);

// Writes the window's size in pixels into the outputs; logs and leaves them unchanged when
// the platform cannot tell (or there is no window).
void GetGameWindowSize(int32_t& width, int32_t& height);
// The window's size in pixels; 0 by 0 when the platform cannot tell.
std::pair<int32_t, int32_t> GetGameWindowSize();

namespace ZynGfx {

// The SDL id of the game window; 0 when there is none.
uint32_t GetGameWindowID();
// Destroys the game window when there is one and forgets its handle and id.
void DestroyGameWindow();
// Whether the next window is made for Vulkan presentation (off under video drivers
// without Vulkan, such as the dummy driver of headless runs).
void SetWindowForVulkan(bool vulkan);
// Whether the current SDL video driver can give a window a Vulkan surface.
bool VideoDriverHasVulkan();

}  // namespace ZynGfx
