// zyngfx/gamewindow.cpp
#include "zyngfx/gamewindow.h"

#include <SDL.h>

#include <atomic>
#include <string_view>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"

namespace {

constexpr int kMinimumWidth = 1280;
constexpr int kMinimumHeight = 720;

std::atomic<uint32_t> g_windowId{0};
bool g_windowForVulkan = false;

Uint32 WindowFlags(int32_t displayMode) {
    const Uint32 vulkan = g_windowForVulkan ? SDL_WINDOW_VULKAN : 0;
    return displayMode == ZynGfx::DisplayMode::Windowed ? SDL_WINDOW_RESIZABLE | vulkan
                                                        : SDL_WINDOW_RESIZABLE | SDL_WINDOW_FULLSCREEN | vulkan;
}

}  // namespace

int32_t ZynCreateD3DDevice(ZynGfx::DisplaySetup& setup) {
    using ZynGfx::DisplayMode::Borderless;
    using ZynGfx::DisplayMode::Windowed;
    if (setup.displayMode < Windowed || setup.displayMode > Borderless) {
        Debug::Error("ZynCreateD3DDevice() Unknown DisplayMode '%d' defaulting to windowed DisplaySetup "
                     "'Window %u, %u  Render %u, %u'",
                     setup.displayMode, unsigned(setup.windowWidth), unsigned(setup.windowHeight),
                     unsigned(setup.renderWidth), unsigned(setup.renderHeight));
        setup.displayMode = Windowed;
    }

    if (setup.windowWidth == 0 || setup.windowHeight == 0) {
        int width = kMinimumWidth;
        int height = kMinimumHeight;
        if (SDL_GetNumVideoDisplays() > 0) {
            SDL_DisplayMode mode;
            if (SDL_GetCurrentDisplayMode(setup.displayIndex, &mode) == 0) {
                width = mode.w;
                height = mode.h;
            } else {
                Debug::Error("Failed to get current display mode: %s", SDL_GetError());
            }
        }
        setup.windowWidth = setup.renderWidth = width;
        setup.windowHeight = setup.renderHeight = height;
    }

    SDL_Window* window = SDL_CreateWindow("Vesk", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          setup.windowWidth, setup.windowHeight, WindowFlags(setup.displayMode));
    if (!window) {
        Debug::Error("Failed to create SDL window: %s", SDL_GetError());
        Debug::Error("SDL_CreateWindow(%d, %d) failed '%s'", setup.windowWidth, setup.windowHeight, SDL_GetError());
        return WindowCreationFailed;
    }
    const Uint32 id = SDL_GetWindowID(window);
    if (id == 0)
        Debug::Error("Failed to get window ID: %s", SDL_GetError());
    g_windowId.store(id);
    ZynLib::SetGameWindow(window);
    // SDL2 reports nothing here; the size is checked when the window reports its size.
    SDL_SetWindowMinimumSize(window, kMinimumWidth, kMinimumHeight);
    return 0;
}

void GetGameWindowSize(int32_t& width, int32_t& height) {
    SDL_Window* window = ZynLib::GetGameWindow();
    if (!window) {
        Debug::Error("SDL error: %s", "no game window");
        return;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    width = w;
    height = h;
}

std::pair<int32_t, int32_t> GetGameWindowSize() {
    std::pair<int32_t, int32_t> size{0, 0};
    GetGameWindowSize(size.first, size.second);
    return size;
}

namespace ZynGfx {

uint32_t GetGameWindowID() { return g_windowId.load(); }

void SetWindowForVulkan(bool vulkan) { g_windowForVulkan = vulkan; }

bool VideoDriverHasVulkan() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    const std::string_view name(driver);
    return name != "dummy" && name != "offscreen" && name != "evdev";
}

void DestroyGameWindow() {
    SDL_Window* window = ZynLib::GetGameWindow();
    if (!window)
        return;
    ZynLib::SetGameWindow(nullptr);
    g_windowId.store(0);
    SDL_DestroyWindow(window);
}

}  // namespace ZynGfx
