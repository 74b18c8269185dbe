// zyngfx/displaysetup.h
#pragma once
#include <cstdint>

namespace ZynGfx {

// Display modes of the renderer parameters.
namespace DisplayMode {
enum : int32_t { Windowed = 1, Fullscreen = 2, Borderless = 3 };
}  // namespace DisplayMode

// What the renderer shows on: the mode, the display, the graphics modes and the sizes of
// the window and of the image rendered into it. A window size of 0 asks for the display's
// own size. The mode numbers are those of the name tables (zyngfx/rendersettingsnames.h);
// a mode equal to its table's size means "not chosen yet", which the swapchain build
// replaces with what the GPU offers.
struct DisplaySetup {
    int32_t displayMode = DisplayMode::Windowed;
    int32_t displayIndex = 0;
    int32_t windowWidth = 0;   // the swapchain size: the area the final image covers
    int32_t windowHeight = 0;
    int32_t renderWidth = 0;   // the main output before anti-aliasing or upscaling scales it
    int32_t renderHeight = 0;
    int32_t presentMode = 4;    // PresentMode; 4 none usable
    int32_t aaMode = 14;        // AAMode
    int32_t upMode = 10;        // UpMode
    int32_t fsr3FrameGen = 0;   // FSR3G
    int32_t dlss = 1;           // DLSS: 0 on, 1 off
    int32_t dlssMode = 0;       // DLSSUpscaling
    int32_t dlssFrameGen = 0;   // DLSSFrameGen

    // Both size pairs at once: what the swapchain build writes back.
    void SetSize(int32_t width, int32_t height) {
        windowWidth = renderWidth = width;
        windowHeight = renderHeight = height;
    }

    // The rules that keep the modes consistent: each returns `r` with one option changed
    // and the options that exclude it switched off.
    static DisplaySetup WithAntiAliasing(DisplaySetup r, int32_t mode);
    static DisplaySetup WithUpscaling(DisplaySetup r, int32_t mode);
    // Frame generation needs an upscaler: without one 0 is stored.
    static DisplaySetup WithFSR3FrameGen(DisplaySetup r, int32_t value);
    static DisplaySetup WithDLSS(DisplaySetup r, int32_t value, bool frameGenAvailable);
    static DisplaySetup WithDLSSMode(DisplaySetup r, int32_t mode);
    static DisplaySetup WithDLSSFrameGen(DisplaySetup r, int32_t mode);
    static DisplaySetup WithPresentMode(DisplaySetup r, int32_t mode) { return r.presentMode = mode, r; }
    static DisplaySetup WithSize(DisplaySetup r, int32_t width, int32_t height) { return r.SetSize(width, height), r; }

    // The size at which the scene is rendered: the render size scaled by supersampling,
    // half-resolution temporal anti-aliasing or the upscaler's input ratio.
    int32_t GetSceneWidth() const;
    int32_t GetSceneHeight() const;

    static bool IsSSAA(int32_t aa) { return aa >= 8 && aa <= 11; }
    static bool IsMSAA(int32_t aa) { return aa >= 4 && aa <= 7; }
    static bool IsFSR3(int32_t up) { return up >= 5 && up <= 9; }
};

// The DLSS upscaling mode that the upscaler's automatic quality index stands for; 0 for an
// index it does not have.
int32_t GetDLSSAutoMode(int32_t autoIndex);

}  // namespace ZynGfx
