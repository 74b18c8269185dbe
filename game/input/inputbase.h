// input/inputbase.h
#pragma once
#include <SDL.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/controllermouse.h"
#include "input/cursorrules.h"
#include "input/inputcallbackinterface.h"
#include "input/inputmapping.h"
#include "input/keytables.h"
#include "input/modifierbuttons.h"
#include "input/mouse.h"
#include "zynlib/assets/mousecursors.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/singleton.h"
#include "zynlib/core/vbiregistry.h"

namespace ZynIn {

// Joysticks and gamepads: up to 8 open at once, each with a device record of the same index.
constexpr uint32_t DeviceSlotCount = 8;
constexpr uint32_t DeviceRecordCount = 10;
// Entry n names the slot of controller n; FreeDeviceEntry when no slot has that number.
constexpr uint32_t DeviceMapSize = 9;
constexpr uint8_t FreeDeviceEntry = 9;
// Axis indexes 1-16; joystick axis k is index k + 1, gamepad axes are 1-6.
constexpr uint32_t AxisCount = 17;
constexpr uint32_t HatCount = 4;
// Virtual buttons 1-73: 1-64 joystick buttons, 65-72 hat and d-pad directions.
constexpr uint32_t VirtualButtonCount = 74;
constexpr uint32_t FirstHatButton = 65;
// "deadzone" of the configuration when it says nothing, in percent of the axis range.
constexpr uint32_t DefaultDeadZone = 25;
// Value of an axis that has not reported yet.
constexpr float NoAxisValue = 3.402823466e+38f;

using KeySet = std::bitset<256>;
using ButtonSet = std::bitset<VirtualButtonCount>;

// What the input system keeps of one joystick or gamepad. Guarded by the device-state mutex.
struct DeviceRecord {
    // 0 free, 3 a connected controller.
    uint8_t inUse = 0;
    bool gamepadLayout = false;   // gamepads, and joysticks named like an Xbox pad
    std::string name;
    std::string guidText;   // the 16 GUID bytes, each in decimal followed by ':'
    uint32_t buttonCount = 0;
    uint32_t hatCount = 0;
    uint32_t deadZone = DefaultDeadZone;
    uint32_t hats[HatCount] = {};   // the virtual button each hat holds down, 0 when centred
    int32_t rawAxes[AxisCount] = {};
    float axes[AxisCount];
    double axisTimes[AxisCount];     // game time of the last axis event; -1 = none pending
    double buttonTimes[VirtualButtonCount];   // of the press or of the last repeat
    ButtonSet changed;
    ButtonSet pressed;
    // Kept by the button handler on the game thread, under the modifier lock.
    ButtonSet held;
    ButtonSet repeating;
    int32_t markedRawAxes[AxisCount] = {};   // raw values when the device was last marked changed
    bool deviceChanged = false;

    DeviceRecord();
};

// An open SDL device. A gamepad keeps its gamepad handle besides its joystick.
struct DeviceSlot {
    SDL_GameController* gamepad = nullptr;
    SDL_Joystick* joystick = nullptr;   // null: the slot is free
    SDL_JoystickID instanceId = -1;
    SDL_JoystickGUID guid{};
    SDL_Haptic* haptic = nullptr;
};

// A device that keeps its slot between runs, known by its GUID text. A forced entry takes
// its slot even from a device already there; a slot of 8 or more keeps the device out.
struct RememberedSlot {
    std::string guidText;
    uint32_t slot = 0;
    bool force = false;
};

// The pointer state the game thread wants and the main thread applies: SDL's grab, relative
// mode, warp and cursor calls belong to the thread that owns the window.
struct WantedCursor {
    CursorDecision decision;
    std::string cursorName;
    bool warp = false;   // taken with the state: a warp happens once
    int32_t warpX = 0, warpY = 0;
};

// The input system: keyboard, text, mouse and controller state as the platform reported it.
// The main thread writes it from SDL events; the game thread's per-frame update turns it
// into input states, ranges and actions through the mapping.
class Base : public ZynLib::ZynVbiHandler, public ZynLib::Singleton<Base> {
public:
    // Creation values: no key held, no device, all device-map entries free, mouse mode, the
    // text-input modifier set holding both Shift keys as shift and both Control keys as
    // control; the normal set fills when the mapping loads.
    Base();
    // Closes every device still open.
    ~Base() override;

    // The per-frame update on the game thread (handler slot 4).
    void Frame() override;
    // The update at game time `now`.
    void Update(double now);

    InputMapping& GetMapping() { return mapping_; }
    // Loads the contexts and the profile and, when both were read, requests the BASE and
    // DEBUG_BASE contexts for the game client. False (logged) when either is unreadable.
    [[nodiscard]] bool StartMapping(const char* profileName);

    // --- keyboard -----------------------------------------------------------------------

    // A key went down or up (main thread). Codes outside 1-238 are ignored. A mapped
    // modifier button only changes its modifier; any other key queues a press with the
    // held modifiers, or releases its presses.
    void SetKeyState(uint32_t code, bool down);
    // Codes above 238 answer false. With the platform query, asks SDL whether the key is
    // held now instead of reading the key-down set.
    bool IsKeyDown(uint32_t code, bool platformQuery) const;
    KeySet GetKeysDown() const;
    // Shift (0x100) and control (0x200) of the active modifier set: the text-input set
    // while text entry is on, else the normal set.
    uint32_t GetModifierBits() const;
    // The joystick modifiers held (0x400, 0x800) for joystick sources 2-17, else 0.
    uint32_t GetJoystickModifierBits(uint32_t source) const;
    // Changes of the normal modifier set (the key-binding menu); logged failures answer false.
    [[nodiscard]] bool MapModifierButton(uint32_t modifier, const InputKey& key, bool checkOnly);
    [[nodiscard]] bool UnmapModifierButton(uint32_t modifier, const InputKey& key, bool checkOnly);
    std::vector<InputKey> GetModifierButtons(uint32_t modifier, bool textSet = false) const;

    // --- text ---------------------------------------------------------------------------

    // While on, only editing keys reach the key state and text input is accepted.
    void SetTextEntry(bool on) { textEntry_.store(on ? 1 : 0, std::memory_order_release); }
    bool IsTextEntryOn() const { return textEntry_.load(std::memory_order_acquire) != 0; }
    // Whether the text-entry context sees Control held (select all, copy, paste, cut).
    void SetTextEntryControl(bool held);
    bool IsTextEntryControlHeld() const;
    // Queued only while text entry is on and when the first byte is 8 (backspace) or a
    // printable one (above 31); everything else is dropped.
    void AddTextInput(const char* text);
    // Hands the queued texts over in arrival order and empties the queue.
    std::vector<std::string> TakeTextInput();

    // The text consumer takes every queued text in order in the update; without one the
    // texts are dropped there.
    void SetTextConsumer(std::function<void(const std::string&)> consumer) { textConsumer_ = std::move(consumer); }

    Mouse& GetMouse() { return mouse_; }
    const Mouse& GetMouse() const { return mouse_; }
    ControllerMouse& GetControllerMouse() { return controllerMouse_; }
    // The controller mouse while mouse emulation is on, else the mouse.
    MouseButtons& GetCurrentMouse() {
        return IsMouseEmulationOn() ? static_cast<MouseButtons&>(controllerMouse_) : mouse_;
    }

    // --- controller mouse and cursor ----------------------------------------------------

    // The controller mouse becomes the current device (with its buttons' context when
    // auto mouse emulation is on), or the mouse again.
    void SetMouseEmulation(bool on);
    bool IsMouseEmulationOn() const { return mouseEmulation_.load(std::memory_order_acquire); }
    // Lets the cursor ranges and direction states start mouse emulation.
    void SetAutoMouseEmulation(bool on);
    bool IsAutoMouseEmulationOn() const { return autoMouseEmulation_.load(std::memory_order_acquire); }
    void SetControllerMouseSpeed(ControllerMouseSpeed speed) { controllerMouseSpeed_ = std::move(speed); }
    // Called for every keyboard key and joystick button before it is pressed or released
    // (`down` equal to `wasDown`: a repeat). True when the controller mouse takes the key:
    // a direction state of the controller-mouse context while auto mouse emulation is on,
    // or an emulated button state while mouse emulation is on.
    bool FilterControllerMouse(const InputKey& key, bool down, bool wasDown);

    // The game window's size in pixels (main thread, at start and on every change).
    void SetWindowSize(int32_t width, int32_t height);
    // What the player's side decides about the pointer (game thread): whether the player
    // controls a ship, the game is paused and a special view is active.
    void SetPlayerState(bool inControl, bool paused, bool specialView);
    // Steering by the pointer, and its alternate mode; each ends the other, and mouse mode
    // ending ends both. Every change is told to the client's callbacks.
    void ToggleMouseSteeringMode();
    void SetAlternateMouseSteering(bool on);
    void ForceMouseCursorVisible(bool on);
    // The "mouselooksteering" and "confinemouse" settings.
    void SetMouseLookSteering(bool on);
    void SetConfineMouse(bool on);
    // The conditions now, the input system's own modes filled in.
    CursorConditions GetCursorConditions() const;
    // Name slot 0-2 of the cursor image (the user interface); a change refreshes the image.
    void SetCursorName(uint32_t slot, std::string name);
    // Re-decides cursor and grab and records them for the main thread.
    void ApplyCursorAndGrab();
    // Loads the cursor library from the index file (cursor files read by LoadCursorFile);
    // false when the index itself cannot be read.
    [[nodiscard]] bool LoadCursors(const char* indexFileName);
    // The loaded cursor of a name, or null.
    SDL_Cursor* FindCursor(const std::string& name) const;
    // The main thread takes the wanted state when it changed since its last take; a
    // recorded warp is handed over once.
    bool TakeWantedCursor(WantedCursor& wanted);

    // --- modes --------------------------------------------------------------------------

    bool IsMouseMode() const { return mouseMode_.load(std::memory_order_acquire); }
    bool IsGamepadMode() const { return gamepadMode_.load(std::memory_order_acquire); }
    bool IsJoystickUsed() const { return joystickUsed_; }
    // Mouse mode on, gamepad mode off (its callbacks told), joystick use forgotten.
    void SwitchToMouseMode();
    void SetMouseMode(bool on);
    // A joystick or gamepad did something significant; the gamepad mode option decides
    // whether that leaves mouse mode.
    void OnJoystickActivity(bool isGamepad);
    // 0 never leave mouse mode for a controller, 1 any controller, 2 or more gamepads only.
    void SetGamepadModeOption(uint32_t option) { gamepadModeOption_ = option; }
    void AddModeChangeCallback(std::function<void(bool gamepadMode)> callback) {
        modeCallbacks_.push_back(std::move(callback));
    }
    void SetCallbackInterface(InputCallbackInterface* callbacks) { callbacks_ = callbacks; }
    // Key repeat of held joystick buttons: delay in seconds (-1 none), rate per second.
    void SetButtonRepeat(double delay, float rate) {
        repeatDelay_ = delay;
        repeatRate_ = rate;
    }
    // Whether the game window has the input focus; the mouse is read only while it has.
    void SetFocus(bool focused) { focused_.store(focused, std::memory_order_release); }

    // --- controllers --------------------------------------------------------------------

    // Opens the device of an SDL2 device index (gamepad if SDL knows its mapping, else
    // joystick) into the first free slot and gives it its remembered device-map entry, or
    // the lowest free one. A forced remembered entry displaces the device there, whose
    // presses end as on removal. A device already open (SDL announces gamepads twice), or
    // a ninth device, is ignored. The entry stays blocked for presses until the next update.
    void AddDevice(int deviceIndex);
    void SetRememberedSlots(std::vector<RememberedSlot> slots);
    // Closes the open device with this SDL instance id and frees its slot, record and
    // device-map entry. Unknown ids are ignored.
    void RemoveDevice(SDL_JoystickID instanceId);
    // The slot of an open device listed in the device map, or -1.
    int FindMappedSlot(SDL_JoystickID instanceId) const;
    const DeviceSlot& GetSlot(uint32_t slot) const { return slots_[slot]; }
    uint32_t GetDeviceMapEntry(uint32_t entry) const { return entry < DeviceMapSize ? deviceMap_[entry] : FreeDeviceEntry; }
    uint32_t GetOpenDeviceCount() const { return openDevices_; }

    // Records are changed under the device-state mutex (UpdateAxis takes it itself).
    DeviceRecord& GetDeviceRecord(uint32_t index) { return records_[index]; }
    ZynLib::Mutex& GetDeviceStateMutex() const { return deviceState_; }
    // Turns the raw value at `axis` into the pending axis value: 0 inside the dead zone,
    // beyond it the rest of the range scaled to 0..1 with the sign kept. In gamepad layout
    // the triggers (3 and 6) give only their positive side, 6 negated.
    void UpdateAxis(DeviceRecord& record, uint32_t axis, bool gamepadLayout);
    // The dead zone new devices take, in percent (clamped to 0-100).
    void SetDeadZone(uint32_t percent) { deadZone_ = percent > 100 ? 100 : percent; }
    // The button handler (game thread): a change of button 1-73 of the device on map entry
    // `slot` 0-7, or with `poll` the repeat of a held one.
    void OnJoystickButton(uint32_t slot, uint32_t button, bool down, bool poll, double now);
    // Marks virtual button 1-73 changed and sets it; the caller holds the device-state mutex.
    static void SetVirtualButton(DeviceRecord& record, uint32_t button, bool down);

    // Every axis of an open device whose last event is more than 0.2 s older than `now` is
    // read again through `readAxis` (device slot, axis 1-16) and normalised anew, so that a
    // lost final motion event does not leave it deflected. Main thread.
    void RefreshStaleAxes(double now, const std::function<int32_t(uint32_t slot, uint32_t axis)>& readAxis);

    // Forgets every held key, modifier and axis value and ends the keyboard's presses, as
    // when the window loses or regains the focus, so that nothing stays pressed while the
    // game cannot see its release; the mouse skips its next two frames of motion.
    void ResetInputState();

private:
    void CloseSlot(uint32_t slot);
    void ApplyModifierInputs(const std::array<std::vector<InputBinding>, InputModifierCount>& inputs);
    void UpdateJoystickSlot(uint32_t slot, double now);
    void UpdateMouse(double now);
    void RefreshCursor();
    void RecordWantedCursor(const CursorConditions& conditions, bool refreshImage);
    uint32_t ChooseMouseModifier(const InputKey& first, const InputKey& second) const;
    void SetGamepadMode(bool on);
    const ModifierButtons& ActiveModifiers() const { return IsTextEntryOn() ? textModifiers_ : modifiers_; }

    InputMapping mapping_;
    ModifierButtons modifiers_;
    ModifierButtons textModifiers_;

    std::atomic<bool> mouseMode_{true};
    std::atomic<bool> gamepadMode_{false};
    std::atomic<bool> focused_{true};
    bool joystickUsed_ = false;
    uint32_t gamepadModeOption_ = 1;
    std::vector<std::function<void(bool)>> modeCallbacks_;
    InputCallbackInterface* callbacks_ = nullptr;
    std::function<void(const std::string&)> textConsumer_;

    double time_ = -1.0;
    double timeStep_ = 0.0;
    double repeatDelay_ = -1.0;
    float repeatRate_ = -1.0f;
    uint32_t deadZone_ = DefaultDeadZone;
    std::vector<RememberedSlot> rememberedSlots_;

    // Mouse motion and wheel episodes of the update.
    int32_t previousX_ = 0, previousY_ = 0;
    double motionStart_ = -1.0, lastMotion_ = -1.0;
    double wheelStart_ = -1.0, lastWheel_ = -1.0;

    // The modifier lock: keys down, both modifier sets and the devices' held buttons.
    mutable ZynLib::Mutex keyState_;
    KeySet keysDown_;
    bool textEntryControl_ = false;
    std::atomic<uint8_t> textEntry_{0};
    ZynLib::Mutex textLock_;
    std::vector<std::string> text_;

    Mouse mouse_;
    ControllerMouse controllerMouse_;
    ControllerMouseSpeed controllerMouseSpeed_;
    std::unique_ptr<MouseCursors> cursors_;
    std::atomic<bool> mouseEmulation_{false};
    std::atomic<bool> autoMouseEmulation_{false};
    std::atomic<int32_t> windowWidth_{0}, windowHeight_{0};

    // The cursor state: the player's conditions, the name slots and what the main thread
    // is to apply.
    mutable ZynLib::Mutex cursorLock_;
    CursorConditions player_;   // the player's side and the modes; mouseSteering not held
    bool mouseSteeringHeld_ = false;
    std::array<std::string, 3> cursorNames_;
    WantedCursor wanted_;
    bool wantedChanged_ = false;
    uint32_t captureRefreshCount_ = 0;
    CursorConditions lastApplied_;

    mutable ZynLib::Mutex deviceState_;
    DeviceSlot slots_[DeviceSlotCount];
    DeviceRecord records_[DeviceRecordCount];
    uint8_t deviceMap_[DeviceMapSize];
    uint32_t openDevices_ = 0;
};

}  // namespace ZynIn
