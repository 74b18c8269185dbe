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
};

}  // namespace ZynGfx
