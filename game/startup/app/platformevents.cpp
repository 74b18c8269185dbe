// startup/app/platformevents.cpp
#include "startup/app/platformevents.h"

#include "input/inputbase.h"
#include "startup/app/mainloop.h"
#include "zyngfx/gamewindow.h"
#include "zyngfx/videobase.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/debuglog.h"

namespace Vesk {
namespace {

constexpr uint32_t kJoystickAxes = 16;
constexpr uint32_t kJoystickButtons = 64;

bool g_hasFocus = false;

// The main thread's clock for axis events: only the age of an axis's last event is read
// from it, so it need not be the game clock (which this thread does not advance).
double EventTime() { return ZynLib::NanosecondsToSeconds(ZynLib::GetMonotonicTimeNs()); }
bool g_idleSetByFocusLoss = false;

// Scancodes that still reach the key state while text is being entered: the keys that
// edit or leave the text field, and the modifiers.
bool IsTextEntryKey(SDL_Scancode scancode, bool controlHeld) {
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_TAB:
    case SDL_SCANCODE_PAUSE:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RSHIFT:
        return true;
    // Select all, copy, paste and cut, with Control.
    case SDL_SCANCODE_A:
    case SDL_SCANCODE_C:
    case SDL_SCANCODE_V:
    case SDL_SCANCODE_X:
        return controlHeld;
    default:
        return false;
    }
}

void OnKey(ZynIn::Base& input, const SDL_KeyboardEvent& key, bool down) {
    const SDL_Scancode scancode = key.keysym.scancode;
    if (input.IsTextEntryOn()) {
        if (scancode == SDL_SCANCODE_BACKSPACE) {
            if (down)
                input.AddTextInput("\b");
            return;
        }
        if (!IsTextEntryKey(scancode, input.IsTextEntryControlHeld()))
            return;
    }
    if (down && scancode == SDL_SCANCODE_TAB && (SDL_GetModState() & KMOD_ALT) != 0) {
        // SDL2's minimise reports no failure, so there is nothing to log.
        if (SDL_Window* window = ZynLib::GetGameWindow())
            SDL_MinimizeWindow(window);
        return;
    }
    input.SetKeyState(ZynIn::ScancodeToKeyCode(scancode), down);
}

void OnWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        OnWindowFocusChanged(true);
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        OnWindowFocusChanged(false);
        return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        break;
    default:
        return;
    }
    VideoBase* video = VideoBase::GetInstance();
    if (!video || window.windowID == 0 || window.windowID != ZynGfx::GetGameWindowID())
        return;
    // SDL2 reports the new size in window coordinates; the renderer works in pixels.
    ZynGfx::DisplaySetup setup = video->GetDisplaySetup();
    int width = window.data1;
    int height = window.data2;
    if (SDL_Window* handle = ZynLib::GetGameWindow())
        SDL_GetWindowSizeInPixels(handle, &width, &height);
    // The pointer lives in window coordinates.
    if (ZynIn::Base* input = ZynIn::Base::GetInstance())
        input->SetWindowSize(window.data1, window.data2);
    setup.windowWidth = setup.renderWidth = width;
    setup.windowHeight = setup.renderHeight = height;
    video->SuspendBackgroundWork();
    video->UpdateDisplaySetup(setup, false);
    video->ResumeBackgroundWork();
}

void OnMouse(ZynIn::Base& input, const SDL_Event& event) {
    ZynIn::Mouse& mouse = input.GetMouse();
    if (event.type == SDL_MOUSEMOTION && mouse.TakeWarpMotion(event.motion.x, event.motion.y))
        return;
    if (event.type == SDL_MOUSEMOTION && !mouse.relativeMotionOff) {
        mouse.relativeReported = true;
        mouse.relativeX = event.motion.xrel;
        mouse.relativeY = event.motion.yrel;
        mouse.relativeAccumulatedX += event.motion.xrel;
        mouse.relativeAccumulatedY += event.motion.yrel;
        mouse.moved = true;
    }
    int32_t wheel = 0;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        mouse.x = event.motion.x;
        mouse.y = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mouse.x = event.button.x;
        mouse.y = event.button.y;
        break;
    default: {
        int globalX = 0;
        int globalY = 0;
        SDL_GetMouseState(&globalX, &globalY);
        mouse.x = globalX;
        mouse.y = globalY;
        // Whole notches only: a smooth-scrolling fraction of a notch does not scroll.
        wheel = int32_t(event.wheel.preciseY) * 120;
        break;
    }
    }
    mouse.AddWheel(wheel);

    if (mouse.skipButtonEvents > 0) {
        --mouse.skipButtonEvents;
        return;
    }
    // The button of the event itself, not SDL's state, which has already moved on to the
    // last queued event when the loop takes the first.
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        uint32_t code = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT: code = 1; break;
        case SDL_BUTTON_MIDDLE: code = 5; break;
        case SDL_BUTTON_RIGHT: code = 3; break;
        case SDL_BUTTON_X1: code = 7; break;
        case SDL_BUTTON_X2: code = 9; break;
        default: return;
        }
        mouse.SetButton(code, event.button.state == SDL_PRESSED);
    }
    // Both main buttons together are a button of their own.
    mouse.SetButton(11, mouse.IsButtonDown(1) && mouse.IsButtonDown(3));
}

uint32_t HatButton(Uint8 value) {
    switch (value) {
    case SDL_HAT_UP: return 65;
    case SDL_HAT_RIGHTUP: return 66;
    case SDL_HAT_RIGHT: return 67;
    case SDL_HAT_RIGHTDOWN: return 68;
    case SDL_HAT_DOWN: return 69;
    case SDL_HAT_LEFTDOWN: return 70;
    case SDL_HAT_LEFT: return 71;
    case SDL_HAT_LEFTUP: return 72;
    default: return 0;
    }
}

// Internal axis index of an SDL gamepad axis, 0 for none.
uint32_t GamepadAxisIndex(Uint8 axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return 1;
    case SDL_CONTROLLER_AXIS_LEFTY: return 2;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return 3;
    case SDL_CONTROLLER_AXIS_RIGHTX: return 4;
    case SDL_CONTROLLER_AXIS_RIGHTY: return 5;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return 6;
    default: return 0;
    }
}

// The SDL gamepad axis of internal axis index 1-6.
constexpr SDL_GameControllerAxis kGamepadAxes[7] = {
    SDL_CONTROLLER_AXIS_INVALID,     SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,
    SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY,
    SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

// Virtual button of an SDL gamepad button, 0 for buttons the game does not use.
uint32_t GamepadButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return 1;
    case SDL_CONTROLLER_BUTTON_B: return 2;
    case SDL_CONTROLLER_BUTTON_X: return 3;
    case SDL_CONTROLLER_BUTTON_Y: return 4;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 5;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 6;
    case SDL_CONTROLLER_BUTTON_BACK: return 7;
    case SDL_CONTROLLER_BUTTON_START: return 8;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 9;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 10;
    case SDL_CONTROLLER_BUTTON_GUIDE: return 11;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return 65;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 67;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 69;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 71;
    default: return 0;
    }
}

void StoreAxis(ZynIn::Base& input, ZynIn::DeviceRecord& record, uint32_t axis, int32_t value, bool gamepadLayout) {
    {
        ZynLib::MutexLock lock(input.GetDeviceStateMutex());
        record.rawAxes[axis] = value;
        record.axisTimes[axis] = EventTime();
    }
    input.UpdateAxis(record, axis, gamepadLayout);
}

void SetButton(ZynIn::Base& input, ZynIn::DeviceRecord& record, uint32_t button, bool down) {
    ZynLib::MutexLock lock(input.GetDeviceStateMutex());
    ZynIn::Base::SetVirtualButton(record, button, down);
}

void OnHat(ZynIn::Base& input, ZynIn::DeviceRecord& record, Uint8 hat, Uint8 value) {
    if (hat >= ZynIn::HatCount)
        return;
    const uint32_t button = HatButton(value);
    ZynLib::MutexLock lock(input.GetDeviceStateMutex());
    const uint32_t previous = record.hats[hat];
    if (button == previous)
        return;
    record.hats[hat] = button;
    if (previous != 0)
        ZynIn::Base::SetVirtualButton(record, previous, false);
    if (button != 0)
        ZynIn::Base::SetVirtualButton(record, button, true);
}

void OnController(ZynIn::Base& input, const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
        // SDL2 names an added device by its device index.
        input.AddDevice(event.type == SDL_JOYDEVICEADDED ? event.jdevice.which : event.cdevice.which);
        return;
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMOVED:
        input.RemoveDevice(event.type == SDL_JOYDEVICEREMOVED ? event.jdevice.which : event.cdevice.which);
        return;
    default:
        break;
    }

    SDL_JoystickID which = -1;
    switch (event.type) {
    case SDL_JOYAXISMOTION: which = event.jaxis.which; break;
    case SDL_JOYHATMOTION: which = event.jhat.which; break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: which = event.jbutton.which; break;
    case SDL_CONTROLLERAXISMOTION: which = event.caxis.which; break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: which = event.cbutton.which; break;
    default: return;
    }
    const int slotIndex = input.FindMappedSlot(which);
    if (slotIndex < 0)
        return;
    // A gamepad's joystick reports its own events as well; each kind is read from one side.
    const bool isGamepad = input.GetSlot(uint32_t(slotIndex)).gamepad != nullptr;
    ZynIn::DeviceRecord& record = input.GetDeviceRecord(uint32_t(slotIndex));
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        if (!isGamepad && event.jaxis.axis < kJoystickAxes)
            StoreAxis(input, record, event.jaxis.axis + 1u, event.jaxis.value, false);
        return;
    case SDL_JOYHATMOTION:
        if (!isGamepad)
            OnHat(input, record, event.jhat.hat, event.jhat.value);
        return;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (!isGamepad && event.jbutton.button < kJoystickButtons)
            SetButton(input, record, event.jbutton.button + 1u, event.jbutton.state == SDL_PRESSED);
        return;
    case SDL_CONTROLLERAXISMOTION:
        if (isGamepad) {
            if (const uint32_t axis = GamepadAxisIndex(event.caxis.axis))
                StoreAxis(input, record, axis, event.caxis.value, true);
        }
        return;
    default:   // gamepad buttons
        if (const uint32_t button = GamepadButton(event.cbutton.button))
            SetButton(input, record, button, event.cbutton.state == SDL_PRESSED);
        return;
    }
}

}  // namespace

void DispatchPlatformEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        OnWindowEvent(event.window);
        return;
    }
    ZynIn::Base* input = ZynIn::Base::GetInstance();
    if (!input)
        return;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(*input, event.key, event.type == SDL_KEYDOWN);
        return;
    case SDL_TEXTINPUT:
        input->AddTextInput(event.text.text);
        return;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        OnMouse(*input, event);
        return;
    default:
        OnController(*input, event);
        return;
    }
}

void ReleaseStuckKeys() {
    ZynIn::Base* input = ZynIn::Base::GetInstance();
    if (!input)
        return;
    const ZynIn::KeySet held = input->GetKeysDown();
    if (held.none())
        return;
    for (uint32_t code = 0; code <= ZynIn::MaxKeyCode; ++code) {
        if (held.test(code) && !input->IsKeyDown(code, true))
            input->SetKeyState(code, false);
    }
}

void RefreshStaleAxes() {
    ZynIn::Base* input = ZynIn::Base::GetInstance();
    if (!input)
        return;
    input->RefreshStaleAxes(EventTime(), [input](uint32_t slot, uint32_t axis) -> int32_t {
        const ZynIn::DeviceSlot& device = input->GetSlot(slot);
        if (device.gamepad)
            return axis < 7 ? SDL_GameControllerGetAxis(device.gamepad, kGamepadAxes[axis]) : 0;
        return SDL_JoystickGetAxis(device.joystick, int(axis - 1));
    });
}

void ApplyWantedCursor() {
    ZynIn::Base* input = ZynIn::Base::GetInstance();
    ZynIn::WantedCursor wanted;
    if (!input || !input->TakeWantedCursor(wanted))
        return;
    SDL_Window* window = ZynLib::GetGameWindow();
    ZynIn::Mouse& mouse = input->GetMouse();
    SDL_SetRelativeMouseMode(wanted.decision.hidden ? SDL_TRUE : SDL_FALSE);
    if (window) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        mouse.centreX = width / 2;
        mouse.centreY = height / 2;
        mouse.grabHalfX = wanted.decision.grab ? width / 2 : -1;
        mouse.grabHalfY = wanted.decision.grab ? height / 2 : -1;
        SDL_SetWindowGrab(window, wanted.decision.grab ? SDL_TRUE : SDL_FALSE);
        if (wanted.warp) {
            SDL_WarpMouseInWindow(window, wanted.warpX, wanted.warpY);
            mouse.WarpedTo(wanted.warpX, wanted.warpY);
        }
    }
    if (SDL_Cursor* cursor = input->FindCursor(wanted.cursorName))
        SDL_SetCursor(cursor);
}

void OnWindowFocusChanged(bool gained) {
    if (gained == g_hasFocus)
        return;
    g_hasFocus = gained;
    VideoBase* video = VideoBase::GetInstance();
    if (gained) {
        if (g_idleSetByFocusLoss) {
            SetIdleWhileUnfocused(false);
            g_idleSetByFocusLoss = false;
        }
    } else if (video && video->GetParameters().displayMode == ZynGfx::DisplayMode::Fullscreen) {
        SetIdleWhileUnfocused(true);
        g_idleSetByFocusLoss = true;
    }
    if (video)
        video->SetInputFocus(gained);
    if (ZynIn::Base* input = ZynIn::Base::GetInstance()) {
        input->SetFocus(gained);
        input->ResetInputState();
        input->ApplyCursorAndGrab();
    }
}

}  // namespace Vesk
