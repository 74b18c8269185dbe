// input/inputbase.h
#pragma once
#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "input/keytables.h"
#include "input/mouse.h"
#include "zynlib/mutex.h"
#include "zynlib/singleton.h"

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
    double buttonTimes[VirtualButtonCount];
    ButtonSet changed;
    ButtonSet pressed;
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

// The input system: keyboard, text, mouse and controller state as the platform reported it.
// The main thread writes it from SDL events; the game thread turns it into input states,
// ranges and actions.
class Base : public ZynLib::Singleton<Base> {
public:
    // Creation values: no key held, no device, all device-map entries free, the Shift keys
    // registered as modifier 0 and the Control keys as modifier 1.
    Base();
    // Closes every device still open.
    ~Base();

    // --- keyboard -----------------------------------------------------------------------

    // Codes outside 1-238 are ignored.
    void SetKeyState(uint32_t code, bool down);
    // Codes above 238 answer false. With the platform query, asks SDL whether the key is
    // held now instead of reading the key-down set.
    bool IsKeyDown(uint32_t code, bool platformQuery) const;
    KeySet GetKeysDown() const;
    // Whether a key registered as the modifier is held: ModifierShift and ModifierControl
    // of Mouse for modifiers 0 and 1.
    uint32_t GetModifierBits() const;

    // A keyboard key (key code) acting as modifier 0-3 when the input profile defines none.
    void RegisterDefaultModifier(uint32_t modifier, uint32_t keyCode);
    std::vector<uint32_t> GetDefaultModifierButtons(uint32_t modifier) const;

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
    // Hands the queued text over and empties the queue.
    std::string TakeTextInput();

    Mouse& GetMouse() { return mouse_; }

    // --- controllers --------------------------------------------------------------------

    // Opens the device of an SDL2 device index (gamepad if SDL knows its mapping, else
    // joystick) into the first free slot and gives it the lowest free device-map entry.
    // A device whose GUID is already open, or a ninth device, is ignored.
    void AddDevice(int deviceIndex);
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
    // Turns the raw value at `axis` into the axis value: 0 inside the dead zone, beyond it
    // the rest of the range scaled to 0..1 with the sign kept. In gamepad layout the
    // triggers (3 and 6) give only their positive side, 6 negated.
    void UpdateAxis(DeviceRecord& record, uint32_t axis, bool gamepadLayout);
    // Marks virtual button 1-73 changed and sets it; the caller holds the device-state mutex.
    static void SetVirtualButton(DeviceRecord& record, uint32_t button, bool down);

    // Forgets every held key and every axis value, as when the window loses the focus, so
    // that nothing stays pressed while the game cannot see its release.
    void ResetInputState();

private:
    void CloseSlot(uint32_t slot);

    mutable ZynLib::Mutex keyState_;
    KeySet keysDown_;
    bool textEntryControl_ = false;
    std::atomic<uint8_t> textEntry_{0};
    ZynLib::Mutex textLock_;
    std::string text_;
    std::vector<uint32_t> defaultModifiers_[4];

    Mouse mouse_;

    mutable ZynLib::Mutex deviceState_;
    DeviceSlot slots_[DeviceSlotCount];
    DeviceRecord records_[DeviceRecordCount];
    uint8_t deviceMap_[DeviceMapSize];
    uint32_t openDevices_ = 0;
};

}  // namespace ZynIn
