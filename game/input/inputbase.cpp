// input/inputbase.cpp
#include "input/inputbase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zynlib/debuglog.h"

namespace ZynIn {

DeviceRecord::DeviceRecord() {
    for (float& value : axes)
        value = NoAxisValue;
    for (double& time : axisTimes)
        time = -1.0;
    for (double& time : buttonTimes)
        time = -1.0;
}

Base::Base() {
    for (uint8_t& entry : deviceMap_)
        entry = FreeDeviceEntry;
    RegisterDefaultModifier(0, Key::LeftShift);
    RegisterDefaultModifier(0, Key::RightShift);
    RegisterDefaultModifier(1, Key::LeftControl);
    RegisterDefaultModifier(1, Key::RightControl);
}

Base::~Base() {
    for (uint32_t slot = 0; slot < DeviceSlotCount; ++slot)
        CloseSlot(slot);
}

// --- keyboard ---------------------------------------------------------------------------

void Base::SetKeyState(uint32_t code, bool down) {
    if (code < MinKeyCode || code > MaxKeyCode)
        return;
    ZynLib::MutexLock lock(keyState_);
    keysDown_.set(code, down);
}

bool Base::IsKeyDown(uint32_t code, bool platformQuery) const {
    if (code > MaxKeyCode)
        return false;
    if (!platformQuery) {
        ZynLib::MutexLock lock(keyState_);
        return keysDown_.test(code);
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    const uint16_t scancode = KeyCodeToScancode(code);
    return state && scancode != 0 && scancode < count && state[scancode] != 0;
}

KeySet Base::GetKeysDown() const {
    ZynLib::MutexLock lock(keyState_);
    return keysDown_;
}

uint32_t Base::GetModifierBits() const {
    static constexpr uint32_t kBits[2] = {Mouse::ModifierShift, Mouse::ModifierControl};
    uint32_t bits = 0;
    ZynLib::MutexLock lock(keyState_);
    for (uint32_t modifier = 0; modifier < 2; ++modifier) {
        for (uint32_t code : defaultModifiers_[modifier]) {
            if (code <= MaxKeyCode && keysDown_.test(code))
                bits |= kBits[modifier];
        }
    }
    return bits;
}

void Base::RegisterDefaultModifier(uint32_t modifier, uint32_t keyCode) {
    if (modifier >= 4) {
        Debug::Error("ZynIn::Base::RegisterDefaultModifier(): modifier %u is not one of 0-3", modifier);
        return;
    }
    ZynLib::MutexLock lock(keyState_);
    defaultModifiers_[modifier].push_back(keyCode);
}

std::vector<uint32_t> Base::GetDefaultModifierButtons(uint32_t modifier) const {
    if (modifier >= 4)
        return {};
    ZynLib::MutexLock lock(keyState_);
    return defaultModifiers_[modifier];
}

// --- text -------------------------------------------------------------------------------

void Base::SetTextEntryControl(bool held) {
    ZynLib::MutexLock lock(keyState_);
    textEntryControl_ = held;
}

bool Base::IsTextEntryControlHeld() const {
    ZynLib::MutexLock lock(keyState_);
    return textEntryControl_;
}

void Base::AddTextInput(const char* text) {
    if (!text || !IsTextEntryOn())
        return;
    const auto first = static_cast<unsigned char>(text[0]);
    if (first != 8 && first <= 31)
        return;
    ZynLib::MutexLock lock(textLock_);
    text_ += text;
}

std::string Base::TakeTextInput() {
    ZynLib::MutexLock lock(textLock_);
    std::string taken;
    taken.swap(text_);
    return taken;
}

// --- controllers ------------------------------------------------------------------------

void Base::AddDevice(int deviceIndex) {
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
    ZynLib::MutexLock lock(deviceState_);
    uint32_t free = DeviceSlotCount;
    for (uint32_t i = 0; i < DeviceSlotCount; ++i) {
        if (slots_[i].joystick) {
            if (std::memcmp(&slots_[i].guid, &guid, sizeof(guid)) == 0)
                return;
        } else if (free == DeviceSlotCount) {
            free = i;
        }
    }
    if (free == DeviceSlotCount)
        return;

    DeviceSlot& slot = slots_[free];
    DeviceRecord& record = records_[free];
    record = DeviceRecord();
    if (SDL_IsGameController(deviceIndex)) {
        // SDL2 has no query for a store handle, so the design's refusal of such gamepads
        // under Wayland has nothing to test here.
        if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
            slot.gamepad = pad;
            slot.joystick = SDL_GameControllerGetJoystick(pad);
            record.gamepadLayout = true;
            const char* name = SDL_GameControllerName(pad);
            record.name = name ? name : "";
            record.buttonCount = 12;
        }
    }
    if (!slot.joystick) {
        if (SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex)) {
            slot.joystick = joystick;
            const char* name = SDL_JoystickName(joystick);
            record.name = name ? name : "";
            record.gamepadLayout = record.name.find("Xbox") != std::string::npos ||
                                   record.name.find("X360") != std::string::npos;
            const int buttons = SDL_JoystickNumButtons(joystick);
            const int hats = SDL_JoystickNumHats(joystick);
            record.buttonCount = buttons > 0 ? uint32_t(buttons) : 0;
            record.hatCount = hats > 0 ? (hats < int(HatCount) ? uint32_t(hats) : HatCount) : 0;
        }
    }
    if (!slot.joystick) {
        record.inUse = 0;
        return;
    }
    slot.instanceId = SDL_JoystickInstanceID(slot.joystick);
    if (SDL_JoystickIsHaptic(slot.joystick) == SDL_TRUE)
        slot.haptic = SDL_HapticOpenFromJoystick(slot.joystick);
    slot.guid = guid;
    char text[16 * 4 + 1] = {};
    size_t used = 0;
    for (uint8_t byte : guid.data)
        used += size_t(std::snprintf(text + used, sizeof(text) - used, "%d:", int(byte)));
    record.guidText = text;
    record.inUse = 3;

    for (uint8_t& entry : deviceMap_) {
        if (entry == FreeDeviceEntry) {
            entry = uint8_t(free);
            break;
        }
    }
    ++openDevices_;
}

void Base::RemoveDevice(SDL_JoystickID instanceId) {
    ZynLib::MutexLock lock(deviceState_);
    for (uint32_t i = 0; i < DeviceSlotCount; ++i) {
        if (slots_[i].joystick && slots_[i].instanceId == instanceId) {
            CloseSlot(i);
            return;
        }
    }
}

void Base::CloseSlot(uint32_t index) {
    DeviceSlot& slot = slots_[index];
    if (!slot.joystick)
        return;
    for (uint8_t& entry : deviceMap_) {
        if (entry == index)
            entry = FreeDeviceEntry;
    }
    records_[index] = DeviceRecord();
    if (slot.haptic)
        SDL_HapticClose(slot.haptic);
    // A gamepad owns its joystick; closing both would close the joystick twice.
    if (slot.gamepad)
        SDL_GameControllerClose(slot.gamepad);
    else
        SDL_JoystickClose(slot.joystick);
    slot = DeviceSlot();
    --openDevices_;
}

int Base::FindMappedSlot(SDL_JoystickID instanceId) const {
    for (uint8_t entry : deviceMap_) {
        if (entry < DeviceSlotCount && slots_[entry].joystick && slots_[entry].instanceId == instanceId)
            return entry;
    }
    return -1;
}

void Base::UpdateAxis(DeviceRecord& record, uint32_t axis, bool gamepadLayout) {
    if (axis >= AxisCount)
        return;
    ZynLib::MutexLock lock(deviceState_);
    const int32_t raw = record.rawAxes[axis];
    const float threshold = float(record.deadZone) * 32767.0f / 100.0f;
    const float magnitude = float(std::abs(raw));
    float value = 0.0f;
    // A dead zone of the whole range reads 0 everywhere; without this -32768 would divide by 0.
    if (magnitude > threshold && threshold < 32767.0f) {
        value = (magnitude - threshold) / (32767.0f - threshold);
        // -32768 lies one step beyond the positive end of the range.
        if (value > 1.0f)
            value = 1.0f;
        if (raw < 0)
            value = -value;
    }
    if (gamepadLayout && (axis == 3 || axis == 6)) {
        value = value > 0.0f ? value : 0.0f;
        if (axis == 6)
            value = -value;
    }
    record.axes[axis] = value;
    if (std::abs(raw - record.markedRawAxes[axis]) > 1000) {
        record.markedRawAxes[axis] = raw;
        record.deviceChanged = true;
    }
}

void Base::SetVirtualButton(DeviceRecord& record, uint32_t button, bool down) {
    if (button == 0 || button >= VirtualButtonCount)
        return;
    record.changed.set(button);
    record.pressed.set(button, down);
}

void Base::ResetInputState() {
    {
        ZynLib::MutexLock lock(keyState_);
        keysDown_.reset();
    }
    ZynLib::MutexLock lock(deviceState_);
    for (DeviceRecord& record : records_) {
        for (uint32_t axis = 0; axis < AxisCount; ++axis) {
            record.rawAxes[axis] = 0;
            record.axes[axis] = NoAxisValue;
            record.axisTimes[axis] = -1.0;
        }
    }
}

}  // namespace ZynIn
