// zyngfx/displaysetup.h
#pragma once
#include <cstdint>

namespace ZynGfx {

// Display modes of the renderer parameters.
namespace DisplayMode {
enum : int32_t { Windowed = 1, Fullscreen = 2, Borderless = 3 };
}  // namespace DisplayMode

// What the renderer shows on: the mode, the display and the sizes of the window and of
// the image rendered into it. A window size of 0 asks for the display's own size.
struct DisplaySetup {
    int32_t displayMode = DisplayMode::Windowed;
    int32_t displayIndex = 0;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    // Present mode: 0 mailbox, 1 fifo_relaxed, 2 immediate, 3 fifo, 4 none usable.
    int32_t presentMode = 3;
    // Anti-aliasing (AAMode) and upscaling (UpMode) numbers; 0 is none.
    int32_t aaMode = 0;
    int32_t upMode = 0;
};

}  // namespace ZynGfx
