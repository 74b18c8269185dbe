// input/inputbase.cpp
#include "input/inputbase.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>

#include "input/cursorfile.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/debuglog.h"

namespace ZynIn {
namespace {

// The cursor ranges of the controller mouse, and its context and requester.
constexpr uint32_t kCursorRangeX = 23;
constexpr uint32_t kCursorRangeY = 24;
constexpr uint32_t kControllerMouseContext = 20;
constexpr uint32_t kControllerMouseButtonsContext = 21;
constexpr uint32_t kControllerMouseRequester = 19;
// First person follows its context; mouse look and held mouse steering follow their states.
constexpr uint32_t kFirstPersonContext = 13;
constexpr uint32_t kMouseLookState = 81;
constexpr uint32_t kToggleMouseSteeringState = 20;

}  // namespace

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
    const std::pair<uint32_t, uint32_t> textModifiers[] = {
        {0, Key::LeftShift}, {0, Key::RightShift}, {1, Key::LeftControl}, {1, Key::RightControl}};
    std::array<std::vector<InputBinding>, InputModifierCount> defaults;
    for (const auto& [modifier, code] : textModifiers) {
        static_cast<void>(textModifiers_.Map(modifier, {uint32_t(SourceID::KEYBOARD), code, 0}, false));
        defaults[modifier].push_back({uint32_t(SourceID::KEYBOARD), code, 0, 0});
    }
    // Shift and Control serve as the first two modifiers of a profile that names none.
    for (uint32_t modifier = 0; modifier < InputModifierCount; ++modifier)
        mapping_.SetDefaultModifierInputs(modifier, defaults[modifier]);
    mapping_.SetModifierInputsHandler(
        [this](const std::array<std::vector<InputBinding>, InputModifierCount>& inputs) { ApplyModifierInputs(inputs); });
    mapping_.AddContextListener([this](uint32_t context, bool active) {
        if (context != kFirstPersonContext)
            return;
        ZynLib::MutexLock lock(cursorLock_);
        player_.firstPerson = active;
    });
    mapping_.AddStateListener(kMouseLookState, [this](uint32_t, bool on) {
        ZynLib::MutexLock lock(cursorLock_);
        player_.mouseLook = on;
    });
    mapping_.AddStateListener(kToggleMouseSteeringState, [this](uint32_t, bool on) {
        // Held steering is taken only in mouse mode; letting go always ends it.
        if (on && !IsMouseMode())
            return;
        {
            ZynLib::MutexLock lock(cursorLock_);
            if (mouseSteeringHeld_ == on)
                return;
            mouseSteeringHeld_ = on;
        }
        if (callbacks_)
            static_cast<void>(callbacks_->MouseSteeringChanged());
    });
}

Base::~Base() {
    for (uint32_t slot = 0; slot < DeviceSlotCount; ++slot)
        CloseSlot(slot);
}

void Base::Frame() { Update(ZynLib::GameClock::Instance().GetTime()); }

bool Base::StartMapping(const char* profileName) {
    if (!mapping_.LoadContextsAndProfile(profileName))
        return false;
    SetDeadZone(mapping_.GetTables().options.deadZone);
    constexpr uint32_t kGameClient = 4;
    for (uint32_t context : {uint32_t(ContextID::BASE), uint32_t(ContextID::DEBUG_BASE)})
        static_cast<void>(mapping_.AddContextRequest(context, kGameClient, 0, true, false));
    return true;
}

void Base::ApplyModifierInputs(const std::array<std::vector<InputBinding>, InputModifierCount>& inputs) {
    ZynLib::MutexLock lock(keyState_);
    modifiers_.Clear();
    for (uint32_t modifier = 0; modifier < InputModifierCount; ++modifier) {
        for (const InputBinding& input : inputs[modifier]) {
            const InputKey key{input.source, input.code, input.sgn};
            bool down = false;
            if (key.source == uint32_t(SourceID::KEYBOARD))
                down = key.code <= MaxKeyCode && keysDown_.test(key.code);
            else if (IsJoyButtonSource(key.source) && key.code < VirtualButtonCount) {
                const uint8_t record = deviceMap_[key.source - 10];
                down = record < DeviceRecordCount && records_[record].held.test(key.code);
            }
            static_cast<void>(modifiers_.Map(modifier, key, false, down));
        }
    }
}

// --- keyboard ---------------------------------------------------------------------------

void Base::SetKeyState(uint32_t code, bool down) {
    if (code < MinKeyCode || code > MaxKeyCode)
        return;
    const InputKey key{uint32_t(SourceID::KEYBOARD), code, 0};
    uint32_t modifiers = 0;
    bool wasDown = false;
    {
        ZynLib::MutexLock lock(keyState_);
        wasDown = keysDown_.test(code);
        keysDown_.set(code, down);
        modifiers_.Update(key, down);
        textModifiers_.Update(key, down);
        const ModifierButtons& active = ActiveModifiers();
        // Modifier buttons never dispatch anything themselves.
        if (active.IsMapped(key))
            return;
        modifiers = active.PressedBits(0x300);
    }
    if (!mapping_.IsLoaded() || FilterControllerMouse(key, down, wasDown))
        return;
    if (down)
        static_cast<void>(mapping_.Press(key, modifiers));
    else
        mapping_.Release(key);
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
    ZynLib::MutexLock lock(keyState_);
    return ActiveModifiers().PressedBits(0x300);
}

uint32_t Base::GetJoystickModifierBits(uint32_t source) const {
    if (source < 2 || source > 17)
        return 0;
    ZynLib::MutexLock lock(keyState_);
    return modifiers_.PressedBits(0xc00);
}

bool Base::MapModifierButton(uint32_t modifier, const InputKey& key, bool checkOnly) {
    ZynLib::MutexLock lock(keyState_);
    const bool down = key.source == uint32_t(SourceID::KEYBOARD) && key.code <= MaxKeyCode && keysDown_.test(key.code);
    return modifiers_.Map(modifier, key, checkOnly, down);
}

bool Base::UnmapModifierButton(uint32_t modifier, const InputKey& key, bool checkOnly) {
    ZynLib::MutexLock lock(keyState_);
    return modifiers_.Unmap(modifier, key, checkOnly);
}

std::vector<InputKey> Base::GetModifierButtons(uint32_t modifier, bool textSet) const {
    ZynLib::MutexLock lock(keyState_);
    return (textSet ? textModifiers_ : modifiers_).GetButtons(modifier);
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
    text_.emplace_back(text);
}

std::vector<std::string> Base::TakeTextInput() {
    ZynLib::MutexLock lock(textLock_);
    std::vector<std::string> taken;
    taken.swap(text_);
    return taken;
}

// --- controllers ------------------------------------------------------------------------

void Base::AddDevice(int deviceIndex) {
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
    // SDL announces a gamepad twice, as joystick and as gamepad: the second is the same
    // device. Two pads of one model share their GUID, so only the instance tells them apart.
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    ZynLib::MutexLock lock(deviceState_);
    uint32_t free = DeviceSlotCount;
    for (uint32_t i = 0; i < DeviceSlotCount; ++i) {
        if (slots_[i].joystick) {
            if (slots_[i].instanceId == instance)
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
    record.deadZone = deadZone_;
    ++openDevices_;

    uint32_t entry = DeviceSlotCount;
    bool remembered = false;
    for (const RememberedSlot& known : rememberedSlots_) {
        if (known.guidText != record.guidText)
            continue;
        remembered = true;
        if (known.slot < DeviceSlotCount && (known.force || deviceMap_[known.slot] == FreeDeviceEntry))
            entry = known.slot;
        break;
    }
    if (!remembered) {
        for (uint32_t i = 0; i < DeviceSlotCount && entry == DeviceSlotCount; ++i) {
            if (deviceMap_[i] == FreeDeviceEntry)
                entry = i;
        }
    }
    if (entry == DeviceSlotCount)
        return;
    if (deviceMap_[entry] != FreeDeviceEntry) {
        // The displaced device keeps its handles but loses its slot: whatever it held must
        // end now, as on removal, or it would never see its release.
        mapping_.CancelSlot(entry);
        ZynLib::MutexLock keys(keyState_);
        records_[deviceMap_[entry]].held.reset();
        records_[deviceMap_[entry]].repeating.reset();
    }
    deviceMap_[entry] = uint8_t(free);
    mapping_.SetSlotBlocked(entry, true);
}

void Base::SetRememberedSlots(std::vector<RememberedSlot> slots) {
    ZynLib::MutexLock lock(deviceState_);
    rememberedSlots_ = std::move(slots);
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
    for (uint32_t entry = 0; entry < DeviceMapSize; ++entry) {
        if (deviceMap_[entry] == index) {
            deviceMap_[entry] = FreeDeviceEntry;
            mapping_.CancelSlot(entry);
        }
    }
    {
        ZynLib::MutexLock keys(keyState_);
        records_[index] = DeviceRecord();
    }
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
    const int32_t d = int32_t(std::min<uint32_t>(record.deadZone, 100) * 32767 / 100);
    float value = 0.0f;
    // A dead zone of the whole range reads 0 everywhere.
    if (d < 32767) {
        const float span = float(32767 - d);
        if (gamepadLayout && (axis == 3 || axis == 6)) {
            // The two triggers drive the two halves of one axis.
            if (raw > d)
                value = float(std::min(raw, 32767) - d) / span;
            if (axis == 6)
                value = -value;
        } else if (raw > d) {
            value = float(std::min(raw, 32767) - d) / span;
        } else if (raw < -d) {
            value = float(std::max(raw, -32767) + d) / span;
        }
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
        modifiers_.ReleaseAll();
        textModifiers_.ReleaseAll();
    }
    mouse_.skipFrames = 2;
    mouse_.skipButtonEvents = 2;
    mapping_.CancelKeyboard();
    ZynLib::MutexLock lock(deviceState_);
    for (DeviceRecord& record : records_) {
        for (uint32_t axis = 0; axis < AxisCount; ++axis) {
            record.rawAxes[axis] = 0;
            record.axes[axis] = NoAxisValue;
            record.axisTimes[axis] = -1.0;
        }
    }
}

// --- modes ------------------------------------------------------------------------------

void Base::SetGamepadMode(bool on) {
    if (gamepadMode_.exchange(on, std::memory_order_acq_rel) == on)
        return;
    for (const auto& callback : modeCallbacks_)
        callback(on);
}

void Base::SwitchToMouseMode() {
    if (!mouseMode_.exchange(true, std::memory_order_acq_rel) && callbacks_)
        callbacks_->GamepadStateChanged();
    SetGamepadMode(false);
    joystickUsed_ = false;
    SetMouseEmulation(false);
}

void Base::SetMouseMode(bool on) {
    if (mouseMode_.exchange(on, std::memory_order_acq_rel) != on && callbacks_)
        callbacks_->GamepadStateChanged();
    SetGamepadMode(!on);
    if (on)
        return;
    // Steering by the pointer needs the mouse.
    bool steering = false;
    bool alternate = false;
    {
        ZynLib::MutexLock lock(cursorLock_);
        steering = player_.mouseSteering || mouseSteeringHeld_;
        alternate = player_.alternateSteering;
        player_.mouseSteering = mouseSteeringHeld_ = player_.alternateSteering = false;
    }
    if (callbacks_ && steering)
        static_cast<void>(callbacks_->MouseSteeringChanged());
    if (callbacks_ && alternate)
        static_cast<void>(callbacks_->SteeringModeChanged());
}

void Base::OnJoystickActivity(bool isGamepad) {
    if (isGamepad) {
        if (gamepadModeOption_ >= 1)
            SetMouseMode(false);
        SetGamepadMode(true);
        joystickUsed_ = false;
        return;
    }
    if (gamepadModeOption_ == 1 && mouseMode_.exchange(false, std::memory_order_acq_rel) && callbacks_)
        callbacks_->GamepadStateChanged();
    SetGamepadMode(false);
    joystickUsed_ = true;
}

// --- the per-frame update ----------------------------------------------------------------

void Base::Update(double now) {
    timeStep_ = time_ < 0.0 ? 0.0 : now - time_;
    time_ = now;
    for (uint32_t slot = 0; slot < DeviceSlotCount; ++slot)
        UpdateJoystickSlot(slot, now);
    if (mouse_.HasButtonChanges())
        SwitchToMouseMode();
    if (focused_.load(std::memory_order_acquire))
        UpdateMouse(now);
    RefreshCursor();
    if (IsMouseEmulationOn()) {
        int32_t x = mouse_.x, y = mouse_.y, movedX = 0, movedY = 0;
        if (controllerMouse_.Move(now, timeStep_, controllerMouseSpeed_, windowWidth_.load(), windowHeight_.load(), x,
                                  y, movedX, movedY)) {
            // The main thread warps the pointer after this frame and keeps the warp's own
            // motion event from counting as the player's (Mouse::WarpedTo).
            mouse_.virtualOffsetX += movedX;
            mouse_.virtualOffsetY += movedY;
            ZynLib::MutexLock lock(cursorLock_);
            wanted_.warp = true;
            wanted_.warpX = x;
            wanted_.warpY = y;
            wantedChanged_ = true;
        }
    }
    GetCurrentMouse().ProcessButtonEvents(mapping_, callbacks_);
    if (mapping_.ProcessEvents(now))
        ApplyCursorAndGrab();
    if (std::vector<std::string> texts = TakeTextInput(); !texts.empty() && textConsumer_) {
        for (const std::string& text : texts)
            textConsumer_(text);
    }
}

void Base::UpdateJoystickSlot(uint32_t slot, double now) {
    float axes[AxisCount];
    ButtonSet changed;
    ButtonSet pressed;
    bool significant = false;
    bool gamepad = false;
    uint8_t index = FreeDeviceEntry;
    {
        ZynLib::MutexLock lock(deviceState_);
        index = deviceMap_[slot];
        if (index >= DeviceSlotCount || records_[index].inUse != 3)
            return;
        DeviceRecord& record = records_[index];
        gamepad = record.gamepadLayout;
        for (uint32_t axis = 1; axis < AxisCount; ++axis) {
            axes[axis] = record.axes[axis];
            record.axes[axis] = NoAxisValue;
        }
        changed = record.changed;
        pressed = record.pressed;
        record.changed.reset();
        significant = record.deviceChanged;
        record.deviceChanged = false;
    }
    const uint32_t axisSource = slot + 2;
    for (uint32_t axis = 1; axis < AxisCount; ++axis) {
        if (axes[axis] == NoAxisValue)
            continue;
        const InputKey key{axisSource, axis, 0};
        if (IsAutoMouseEmulationOn()) {
            const uint32_t range = mapping_.FindBoundRange(key, 0);
            if (range == kCursorRangeX || range == kCursorRangeY) {
                const float value = mapping_.IsRangeInverted(range) ? -axes[axis] : axes[axis];
                if (range == kCursorRangeX)
                    controllerMouse_.SetAnalogX(value);
                else
                    controllerMouse_.SetAnalogY(value);
                if (std::fabs(value) >= 0.0001f) {
                    if (gamepad) {
                        SetGamepadMode(true);
                    } else {
                        joystickUsed_ = true;
                    }
                    SetMouseEmulation(true);
                }
                continue;
            }
        }
        // Controller axes are neutral in mouse mode; only their significant movement
        // switches modes.
        if (IsMouseMode() && gamepadModeOption_ != 0) {
            mapping_.HandleInputEvent(key, 0, 0.0f);
            continue;
        }
        uint32_t modifier = 0;
        const uint32_t held = GetJoystickModifierBits(axisSource);
        if (held != 0 && mapping_.IsCapturing()) {
            modifier = held;
        } else if (held != 0) {
            for (uint32_t combination : {0xc00u, 0x400u, 0x800u}) {
                if ((held & combination) == combination && mapping_.IsInputBound({axisSource, axis | combination, 0})) {
                    modifier = combination;
                    break;
                }
            }
        }
        mapping_.HandleInputEvent(key, modifier, axes[axis]);
    }
    // Only held buttons can repeat: the idle update polls none of the others.
    ButtonSet held;
    {
        ZynLib::MutexLock lock(keyState_);
        held = records_[index].held;
    }
    if (changed.any() || held.any()) {
        for (uint32_t button = 1; button < FirstHatButton + 8; ++button) {
            if (changed.test(button))
                OnJoystickButton(slot, button, pressed.test(button), false, now);
            else if (held.test(button))
                OnJoystickButton(slot, button, false, true, now);
        }
    }
    mapping_.SetSlotBlocked(slot, false);
    if (significant)
        OnJoystickActivity(gamepad);
}

void Base::OnJoystickButton(uint32_t slot, uint32_t button, bool down, bool poll, double now) {
    if (slot >= DeviceSlotCount || button == 0 || button >= VirtualButtonCount)
        return;
    uint8_t index = FreeDeviceEntry;
    {
        ZynLib::MutexLock lock(deviceState_);
        index = deviceMap_[slot];
    }
    if (index >= DeviceSlotCount)
        return;
    const InputKey key{slot + 10, button, 0};
    enum class Step { None, Release, Press, Repeat } step = Step::None;
    bool gamepad = false;
    {
        ZynLib::MutexLock lock(keyState_);
        DeviceRecord& record = records_[index];
        gamepad = record.gamepadLayout;
        bool wasDown = record.held.test(button);
        if (poll) {
            // Nothing is held: the common case of the idle update ends here.
            if (!wasDown)
                return;
            down = true;
        } else {
            record.held.set(button, down);
            modifiers_.Update(key, down);
        }
        if (modifiers_.IsMapped(key))
            return;
        if (!down) {
            if (wasDown) {
                record.repeating.reset(button);
                step = Step::Release;
            }
        } else if (!wasDown) {
            record.repeating.reset(button);
            record.buttonTimes[button] = now;
            step = Step::Press;
        } else if (!record.repeating.test(button)) {
            if (repeatDelay_ > -0.9999 && now - record.buttonTimes[button] > repeatDelay_) {
                record.repeating.set(button);
                record.buttonTimes[button] = now;
                step = Step::Repeat;
            }
        } else if (repeatRate_ > 0.0f && now - record.buttonTimes[button] > 1.0 / double(repeatRate_)) {
            record.buttonTimes[button] = now;
            step = Step::Repeat;
        }
    }
    switch (step) {
    case Step::Release:
        if (!FilterControllerMouse(key, false, true))
            mapping_.Release(key);
        break;
    case Step::Press:
        if (FilterControllerMouse(key, true, false))
            break;
        static_cast<void>(mapping_.Press(key, GetJoystickModifierBits(key.source)));
        OnJoystickActivity(gamepad);
        break;
    case Step::Repeat:
        if (!FilterControllerMouse(key, true, true))
            static_cast<void>(mapping_.Press(key, GetJoystickModifierBits(key.source)));
        break;
    case Step::None:
        break;
    }
}

uint32_t Base::ChooseMouseModifier(const InputKey& first, const InputKey& second) const {
    const uint32_t held = GetModifierBits();
    if (held == 0 || mapping_.IsCapturing())
        return held;
    for (uint32_t combination : {0x300u, 0x100u, 0x200u}) {
        if ((held & combination) == combination &&
            (mapping_.IsInputBound({first.source, first.code | combination, 0}) ||
             (second.source != 0 && mapping_.IsInputBound({second.source, second.code | combination, 0}))))
            return combination;
    }
    return 0;
}

void Base::UpdateMouse(double now) {
    constexpr uint32_t kMouseAxes = 18;
    int32_t dx = 0, dy = 0;
    if (mouse_.relativeReported) {
        dx = mouse_.relativeAccumulatedX.exchange(0);
        dy = mouse_.relativeAccumulatedY.exchange(0);
    } else {
        dx = mouse_.x - previousX_;
        dy = mouse_.y - previousY_;
    }
    const int32_t wheel = mouse_.TakeWheel();
    previousX_ = mouse_.x;
    previousY_ = mouse_.y;
    if (mouse_.skipFrames > 0) {
        --mouse_.skipFrames;
        return;
    }
    if (wheel != 0)
        SwitchToMouseMode();
    if (dx != 0 || dy != 0) {
        mouse_.moved = true;
        if (IsMouseMode()) {
            if (mouse_.cursorHidden) {
                const uint32_t modifier = ChooseMouseModifier({kMouseAxes, 1, 0}, {kMouseAxes, 2, 0});
                mapping_.HandleInputEvent({kMouseAxes, 1, 0}, modifier, float(dx));
                mapping_.HandleInputEvent({kMouseAxes, 2, 0}, modifier, float(dy));
            }
            mouse_.idle = false;
            SwitchToMouseMode();
            lastMotion_ = now;
            if (motionStart_ < 0.0)
                motionStart_ = now;
        } else {
            lastMotion_ = now;
            if (motionStart_ < 0.0)
                motionStart_ = now;
            else if (motionStart_ + 0.5 <= now) {
                SwitchToMouseMode();
                motionStart_ = -1.0;
            }
        }
    } else if (motionStart_ >= 0.0 && now >= lastMotion_ + 0.1) {
        // The motion ended: range listeners see it come to rest once.
        motionStart_ = -1.0;
        mapping_.HandleInputEvent({kMouseAxes, 1, 0}, 0, 0.0f);
        mapping_.HandleInputEvent({kMouseAxes, 2, 0}, 0, 0.0f);
    }
    if (wheel != 0) {
        const uint32_t modifier = ChooseMouseModifier({kMouseAxes, 3, 0}, {});
        mapping_.HandleInputEvent({kMouseAxes, 3, 0}, modifier, float(wheel));
        lastWheel_ = now;
        if (wheelStart_ < 0.0)
            wheelStart_ = now;
    } else if (wheelStart_ >= 0.0 && lastWheel_ + 0.2 <= now) {
        wheelStart_ = -1.0;
        mapping_.HandleInputEvent({kMouseAxes, 3, 0}, 0, 0.0f);
    }
}

// --- controller mouse and cursor ----------------------------------------------------------

void Base::SetMouseEmulation(bool on) {
    if (mouseEmulation_.exchange(on, std::memory_order_acq_rel) == on)
        return;
    if (on && IsAutoMouseEmulationOn())
        static_cast<void>(mapping_.AddContextRequest(kControllerMouseButtonsContext, kControllerMouseRequester, 0,
                                                     true, true));
    else if (!on)
        mapping_.RemoveContextRequest(kControllerMouseButtonsContext, kControllerMouseRequester);
    ApplyCursorAndGrab();
}

void Base::SetAutoMouseEmulation(bool on) {
    autoMouseEmulation_.store(on, std::memory_order_release);
    if (on) {
        static_cast<void>(
            mapping_.AddContextRequest(kControllerMouseContext, kControllerMouseRequester, 0, true, true));
    } else {
        mapping_.RemoveContextRequest(kControllerMouseContext, kControllerMouseRequester);
        SetMouseEmulation(false);
    }
    ApplyCursorAndGrab();
}

bool Base::FilterControllerMouse(const InputKey& key, bool down, bool wasDown) {
    const bool repeat = down == wasDown;
    if (IsAutoMouseEmulationOn()) {
        const uint32_t state = mapping_.FindStateInContext(kControllerMouseContext, key);
        if (state >= 99 && state <= 106) {
            if (repeat)
                return true;
            // Per direction state from LEFT (99) to DOWN_RIGHT (106): the horizontal and
            // vertical input it gives, 0 where it leaves an axis alone.
            static constexpr float kDirections[8][2] = {{-1, 0}, {1, 0}, {0, 1},  {0, -1},
                                                        {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
            const float* direction = kDirections[state - 99];
            if (direction[0] != 0.0f)
                controllerMouse_.SetDigitalX(down ? direction[0] : 0.0f);
            if (direction[1] != 0.0f)
                controllerMouse_.SetDigitalY(down ? direction[1] : 0.0f);
            if (down)
                SetMouseEmulation(true);
            return true;
        }
    }
    if (IsMouseEmulationOn()) {
        const uint32_t state = mapping_.FindStateInContext(kControllerMouseButtonsContext, key);
        const uint32_t button = state == 92 ? 1 : state == 93 ? 3 : state == 94 ? 5 : 0;
        if (button != 0) {
            if (!repeat)
                static_cast<void>(controllerMouse_.SetButton(button, down));
            return true;
        }
    }
    return false;
}

void Base::SetWindowSize(int32_t width, int32_t height) {
    windowWidth_.store(width, std::memory_order_release);
    windowHeight_.store(height, std::memory_order_release);
}

void Base::SetPlayerState(bool inControl, bool paused, bool specialView) {
    ZynLib::MutexLock lock(cursorLock_);
    player_.inControl = inControl;
    player_.paused = paused;
    player_.specialView = specialView;
}

void Base::ToggleMouseSteeringMode() {
    bool alternateEnded = false;
    {
        ZynLib::MutexLock lock(cursorLock_);
        player_.mouseSteering = !player_.mouseSteering;
        alternateEnded = player_.mouseSteering && player_.alternateSteering;
        if (alternateEnded)
            player_.alternateSteering = false;
    }
    if (callbacks_) {
        static_cast<void>(callbacks_->MouseSteeringChanged());
        if (alternateEnded)
            static_cast<void>(callbacks_->SteeringModeChanged());
    }
    ApplyCursorAndGrab();
}

void Base::SetAlternateMouseSteering(bool on) {
    bool steeringEnded = false;
    {
        ZynLib::MutexLock lock(cursorLock_);
        if (player_.alternateSteering == on)
            return;
        player_.alternateSteering = on;
        steeringEnded = on && player_.mouseSteering;
        if (steeringEnded)
            player_.mouseSteering = false;
    }
    if (callbacks_) {
        static_cast<void>(callbacks_->SteeringModeChanged());
        if (steeringEnded)
            static_cast<void>(callbacks_->MouseSteeringChanged());
    }
    ApplyCursorAndGrab();
}

void Base::ForceMouseCursorVisible(bool on) {
    {
        ZynLib::MutexLock lock(cursorLock_);
        player_.forcedVisible = on;
    }
    ApplyCursorAndGrab();
}

void Base::SetMouseLookSteering(bool on) {
    ZynLib::MutexLock lock(cursorLock_);
    player_.mouseLookSteering = on;
}

void Base::SetConfineMouse(bool on) {
    {
        ZynLib::MutexLock lock(cursorLock_);
        player_.confine = on;
    }
    ApplyCursorAndGrab();
}

CursorConditions Base::GetCursorConditions() const {
    CursorConditions conditions;
    {
        ZynLib::MutexLock lock(cursorLock_);
        conditions = player_;
        conditions.mouseSteering = player_.mouseSteering || mouseSteeringHeld_;
    }
    conditions.focused = focused_.load(std::memory_order_acquire);
    conditions.captureRequested = mapping_.IsCaptureRequested();
    conditions.mouseMode = IsMouseMode();
    conditions.mouseEmulation = IsMouseEmulationOn();
    return conditions;
}

void Base::SetCursorName(uint32_t slot, std::string name) {
    if (slot >= 3)
        return;
    {
        ZynLib::MutexLock lock(cursorLock_);
        if (cursorNames_[slot] == name)
            return;
        cursorNames_[slot] = std::move(name);
    }
    RecordWantedCursor(GetCursorConditions(), true);
}

void Base::ApplyCursorAndGrab() { RecordWantedCursor(GetCursorConditions(), false); }

void Base::RecordWantedCursor(const CursorConditions& conditions, bool refreshImage) {
    const CursorDecision decision = DecideCursor(conditions);
    ZynLib::MutexLock lock(cursorLock_);
    if (decision.hidden && !wanted_.decision.hidden) {
        mouse_.virtualOffsetX = mouse_.x - mouse_.centreX;
        mouse_.virtualOffsetY = mouse_.y - mouse_.centreY;
    }
    mouse_.cursorHidden = decision.hidden;
    const std::string_view name = ChooseCursorName(cursorNames_, conditions);
    if (decision != wanted_.decision || (refreshImage && name != wanted_.cursorName) || wanted_.cursorName.empty()) {
        wanted_.decision = decision;
        wanted_.cursorName = name;
        wantedChanged_ = true;
    }
    lastApplied_ = conditions;
}

void Base::RefreshCursor() {
    // The options menu's capture keeps the cursor as it is until the capture has been over
    // for a second update.
    std::atomic<uint32_t>& requested = mapping_.CaptureRequested();
    bool refresh = false;
    if (requested.load(std::memory_order_acquire) != 0) {
        if (mapping_.IsCapturing()) {
            captureRefreshCount_ = 0;
        } else if (++captureRefreshCount_ >= 2) {
            captureRefreshCount_ = 0;
            requested.store(0, std::memory_order_release);
            refresh = true;
        }
    }
    CursorConditions now;
    CursorConditions before;
    {
        ZynLib::MutexLock lock(cursorLock_);
        now = GetCursorConditions();
        before = lastApplied_;
    }
    const bool steeringChanged = now.SteeringCursor() != before.SteeringCursor();
    if (refresh || steeringChanged || now.mouseLook != before.mouseLook ||
        (now.firstPerson && !now.paused) != (before.firstPerson && !before.paused) ||
        now.captureRequested != before.captureRequested)
        RecordWantedCursor(now, steeringChanged);
}

bool Base::LoadCursors(const char* indexFileName) {
    if (!cursors_)
        cursors_ = std::make_unique<MouseCursors>(&LoadCursorFile);
    return cursors_->Load(indexFileName);
}

SDL_Cursor* Base::FindCursor(const std::string& name) const { return cursors_ ? cursors_->Find(name) : nullptr; }

bool Base::TakeWantedCursor(WantedCursor& wanted) {
    ZynLib::MutexLock lock(cursorLock_);
    if (!wantedChanged_)
        return false;
    wanted = wanted_;
    wanted_.warp = false;
    wantedChanged_ = false;
    return true;
}

void Base::RefreshStaleAxes(double now, const std::function<int32_t(uint32_t slot, uint32_t axis)>& readAxis) {
    constexpr double kStaleSeconds = 0.2;
    for (uint32_t slot = 0; slot < DeviceSlotCount; ++slot) {
        bool gamepad = false;
        uint32_t stale[AxisCount];
        uint32_t count = 0;
        {
            ZynLib::MutexLock lock(deviceState_);
            if (!slots_[slot].joystick || records_[slot].inUse == 0)
                continue;
            gamepad = slots_[slot].gamepad != nullptr;
            // A gamepad has six axes.
            const uint32_t axes = gamepad ? 7 : AxisCount;
            for (uint32_t axis = 1; axis < axes; ++axis) {
                const double stamp = records_[slot].axisTimes[axis];
                if (stamp >= 0.0 && now - stamp > kStaleSeconds)
                    stale[count++] = axis;
            }
        }
        for (uint32_t i = 0; i < count; ++i) {
            const int32_t raw = readAxis(slot, stale[i]);
            {
                ZynLib::MutexLock lock(deviceState_);
                records_[slot].rawAxes[stale[i]] = raw;
                records_[slot].axisTimes[stale[i]] = -1.0;
            }
            UpdateAxis(records_[slot], stale[i], gamepad);
        }
    }
}

}  // namespace ZynIn
