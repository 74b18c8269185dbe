// Platform event translation: SDL events into key codes, text, mouse and controller state.
#include <SDL.h>

#include <vector>
#include <gtest/gtest.h>

#include "input/inputbase.h"
#include "input/keytables.h"
#include "startup/app/platformevents.h"

namespace {

class PlatformEvents : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        input_ = ZynIn::Base::Create();
    }
    void TearDown() override {
        ZynIn::Base::Destroy();
        SDL_SetModState(KMOD_NONE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    }

    static SDL_Event Key(SDL_Scancode scancode, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        return event;
    }
    bool Down(uint32_t code) const { return input_->IsKeyDown(code, false); }

    ZynIn::Base* input_ = nullptr;
};

TEST(KeyTables, TranslateScancodesBothWays) {
    struct Case { uint32_t scancode; uint8_t code; } cases[] = {
        {SDL_SCANCODE_A, 0x1E},      {SDL_SCANCODE_Z, 0x2C},        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_PAUSE, 0x45},  {SDL_SCANCODE_NUMLOCKCLEAR, 0xC5}, {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_KP_ENTER, 0x9C},  {SDL_SCANCODE_RGUI, 0xDC},
        {SDL_SCANCODE_KP_PERIOD, 0}, {SDL_SCANCODE_RALT, 0},          {SDL_SCANCODE_APPLICATION, 0},
        {600, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZynIn::ScancodeToKeyCode(c.scancode), c.code) << c.scancode;
        if (c.code != 0) {
            EXPECT_EQ(ZynIn::KeyCodeToScancode(c.code), c.scancode) << c.scancode;
        }
    }
    // The one entry beyond the inverse: keypad period's code reads back as keypad decimal.
    EXPECT_EQ(ZynIn::KeyCodeToScancode(0x53), 220u);
}

TEST_F(PlatformEvents, KeysReachTheKeyStateAndKeypadPeriodIsNoKey) {
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_W, true));
    EXPECT_TRUE(Down(0x11));
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_W, false));
    EXPECT_FALSE(Down(0x11));
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_KP_PERIOD, true));
    EXPECT_TRUE(input_->GetKeysDown().none());
}

TEST_F(PlatformEvents, AltTabMinimisesAndSendsNoTab) {
    SDL_SetModState(KMOD_LALT);
    for (const bool textEntry : {false, true}) {
        input_->SetTextEntry(textEntry);
        Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_TAB, true));
        EXPECT_FALSE(Down(0x0F)) << textEntry;
    }
    // Without Alt, Tab is an ordinary key.
    SDL_SetModState(KMOD_NONE);
    input_->SetTextEntry(false);
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_TAB, true));
    EXPECT_TRUE(Down(0x0F));
}

TEST_F(PlatformEvents, TextEntryFiltersKeys) {
    input_->SetTextEntry(true);
    struct Case { SDL_Scancode scancode; bool control; bool passes; } cases[] = {
        {SDL_SCANCODE_RETURN, false, true}, {SDL_SCANCODE_LEFT, false, true}, {SDL_SCANCODE_LCTRL, false, true},
        {SDL_SCANCODE_C, true, true},       {SDL_SCANCODE_C, false, false},   {SDL_SCANCODE_V, true, true},
        {SDL_SCANCODE_B, true, false},      {SDL_SCANCODE_F1, false, false},  {SDL_SCANCODE_SPACE, false, false},
    };
    for (const Case& c : cases) {
        input_->SetTextEntryControl(c.control);
        const uint32_t code = ZynIn::ScancodeToKeyCode(c.scancode);
        Vesk::DispatchPlatformEvent(Key(c.scancode, true));
        EXPECT_EQ(Down(code), c.passes) << c.scancode << " control " << c.control;
        input_->SetKeyState(code, false);
    }
}

TEST_F(PlatformEvents, BackspaceInTextEntryBecomesTextOnKeyDownOnly) {
    input_->SetTextEntry(true);
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_BACKSPACE, true));
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_BACKSPACE, false));
    EXPECT_EQ(input_->TakeTextInput(), std::vector<std::string>{"\b"});
    EXPECT_FALSE(Down(0x0E));

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ok", sizeof(text.text.text));
    Vesk::DispatchPlatformEvent(text);
    EXPECT_EQ(input_->TakeTextInput(), std::vector<std::string>{"ok"});
}

TEST_F(PlatformEvents, WheelCountsWholeNotchesAndSaturatesInsteadOfWrapping) {
    struct Case { float amount; int32_t delta; } cases[] = {{1.5f, 120}, {-0.9f, 0}, {-2.0f, -240}};
    int32_t accumulated = 0;
    for (const Case& c : cases) {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.preciseY = c.amount;
        wheel.wheel.y = int(c.amount);
        Vesk::DispatchPlatformEvent(wheel);
        accumulated += c.delta;
        EXPECT_EQ(input_->GetMouse().wheelDelta, c.delta) << c.amount;
    }
    EXPECT_EQ(input_->GetMouse().TakeWheel(), accumulated);
    // 300 notches in one frame: a 16-bit sum would have wrapped to scrolling backwards.
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.0f;
    for (int notch = 0; notch < 300; ++notch)
        Vesk::DispatchPlatformEvent(wheel);
    EXPECT_EQ(input_->GetMouse().TakeWheel(), INT16_MAX);
    EXPECT_EQ(input_->GetMouse().TakeWheel(), 0);
}

TEST_F(PlatformEvents, RelativeMotionAccumulatesUnlessSwitchedOff) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 20;
    motion.motion.xrel = 3;
    motion.motion.yrel = -4;
    ZynIn::Mouse& mouse = input_->GetMouse();
    Vesk::DispatchPlatformEvent(motion);
    Vesk::DispatchPlatformEvent(motion);
    EXPECT_EQ(mouse.relativeAccumulatedX, 6);
    EXPECT_EQ(mouse.relativeAccumulatedY, -8);
    EXPECT_EQ(mouse.x, 10);
    EXPECT_TRUE(mouse.moved);

    mouse.relativeMotionOff = true;
    Vesk::DispatchPlatformEvent(motion);
    EXPECT_EQ(mouse.relativeAccumulatedX, 6);
}

TEST_F(PlatformEvents, StuckKeysAreReleasedWhenThePlatformNoLongerHoldsThem) {
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_A, true));
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_LSHIFT, true));
    ASSERT_TRUE(Down(0x1E));
    // The dummy platform never reports a key held: both key-up events count as lost.
    Vesk::ReleaseStuckKeys();
    EXPECT_TRUE(input_->GetKeysDown().none());
}

// A virtual joystick stands in for a device, so the controller events go through the whole
// path: device map, slot, record and virtual buttons.
TEST_F(PlatformEvents, JoystickHatsButtonsAndAxesReachTheDeviceRecord) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 20, 8, 2);
    ASSERT_GE(index, 0) << SDL_GetError();
    input_->AddDevice(index);
    ASSERT_EQ(input_->GetOpenDeviceCount(), 1u);
    const SDL_JoystickID id = input_->GetSlot(0).instanceId;
    const ZynIn::DeviceRecord& record = input_->GetDeviceRecord(0);

    SDL_Event hat{};
    hat.type = SDL_JOYHATMOTION;
    hat.jhat.which = id;
    hat.jhat.value = SDL_HAT_UP;
    Vesk::DispatchPlatformEvent(hat);
    EXPECT_TRUE(record.pressed.test(65));
    hat.jhat.value = SDL_HAT_RIGHTUP;
    Vesk::DispatchPlatformEvent(hat);
    EXPECT_FALSE(record.pressed.test(65));
    EXPECT_TRUE(record.pressed.test(66));
    EXPECT_TRUE(record.changed.test(65));

    SDL_Event button{};
    button.type = SDL_JOYBUTTONDOWN;
    button.jbutton.which = id;
    button.jbutton.button = 4;
    button.jbutton.state = SDL_PRESSED;
    Vesk::DispatchPlatformEvent(button);
    EXPECT_TRUE(record.pressed.test(5));

    SDL_Event axis{};
    axis.type = SDL_JOYAXISMOTION;
    axis.jaxis.which = id;
    axis.jaxis.axis = 2;
    axis.jaxis.value = 20000;
    Vesk::DispatchPlatformEvent(axis);
    EXPECT_EQ(record.rawAxes[3], 20000);
    // Axis 20 is beyond the sixteen the game reads; nothing changes.
    const ZynIn::DeviceRecord before = record;
    axis.jaxis.axis = 20;
    Vesk::DispatchPlatformEvent(axis);
    for (uint32_t i = 0; i < ZynIn::AxisCount; ++i)
        EXPECT_EQ(record.rawAxes[i], before.rawAxes[i]) << i;

    // Events of a device the input system has not opened are ignored completely.
    button.jbutton.which = id + 1000;
    button.jbutton.button = 6;
    Vesk::DispatchPlatformEvent(button);
    EXPECT_FALSE(record.pressed.test(7));

    input_->RemoveDevice(id);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(PlatformEvents, AxesFollowTheDeadZoneAndTriggersDriveTwoHalves) {
    input_->SetDeadZone(20);   // d = 6553
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 2, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    input_->AddDevice(index);
    const SDL_JoystickID id = input_->GetSlot(0).instanceId;
    ZynIn::DeviceRecord& record = input_->GetDeviceRecord(0);
    struct Case { int16_t raw; float value; } cases[] = {
        {16384, 0.37503f}, {-6553, 0.0f}, {6553, 0.0f}, {32767, 1.0f}, {-32768, -1.0f}, {-16384, -0.37503f}};
    for (const Case& c : cases) {
        SDL_Event axis{};
        axis.type = SDL_JOYAXISMOTION;
        axis.jaxis.which = id;
        axis.jaxis.axis = 0;
        axis.jaxis.value = c.raw;
        Vesk::DispatchPlatformEvent(axis);
        EXPECT_NEAR(record.axes[1], c.value, 1e-5) << c.raw;
    }
    // A dead zone of the whole range reads nothing anywhere.
    record.deadZone = 100;
    record.rawAxes[1] = 32767;
    input_->UpdateAxis(record, 1, false);
    EXPECT_EQ(record.axes[1], 0.0f);
    // Gamepad triggers: left gives the positive half, right the negative one.
    record.deadZone = 20;
    record.rawAxes[3] = record.rawAxes[6] = 32767;
    input_->UpdateAxis(record, 3, true);
    input_->UpdateAxis(record, 6, true);
    EXPECT_FLOAT_EQ(record.axes[3], 1.0f);
    EXPECT_FLOAT_EQ(record.axes[6], -1.0f);
    input_->RemoveDevice(id);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(PlatformEvents, HeldJoystickButtonsRepeatAfterTheDelayAtTheRate) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    input_->AddDevice(index);
    const SDL_JoystickID id = input_->GetSlot(0).instanceId;
    const ZynIn::DeviceRecord& record = input_->GetDeviceRecord(0);
    SDL_Event button{};
    button.type = SDL_JOYBUTTONDOWN;
    button.jbutton.which = id;
    button.jbutton.button = 0;
    button.jbutton.state = SDL_PRESSED;
    Vesk::DispatchPlatformEvent(button);

    struct Case { double delay; float rate; std::vector<double> repeats; } cases[] = {
        {0.5, 10.0f, {10.51, 10.62, 10.73}},   // after 0.5 s, then every 0.1 s
        {-1.0, 10.0f, {}},                      // no delay set: never
    };
    for (const Case& c : cases) {
        input_->SetButtonRepeat(c.delay, c.rate);
        double t = 10.0;
        input_->Update(t);   // the fresh press
        std::vector<double> repeats;
        for (double last = record.buttonTimes[1]; t < 10.8; t += 0.01) {
            input_->Update(t);
            if (record.buttonTimes[1] != last)
                repeats.push_back(last = record.buttonTimes[1]);
        }
        ASSERT_EQ(repeats.size(), c.repeats.size()) << c.delay;
        for (size_t i = 0; i < repeats.size(); ++i)
            EXPECT_NEAR(repeats[i], c.repeats[i], 0.011) << i;
        button.type = SDL_JOYBUTTONUP;
        button.jbutton.state = SDL_RELEASED;
        Vesk::DispatchPlatformEvent(button);
        input_->Update(t);
        EXPECT_FALSE(record.held.test(1));
        button.type = SDL_JOYBUTTONDOWN;
        button.jbutton.state = SDL_PRESSED;
        Vesk::DispatchPlatformEvent(button);
    }
    input_->RemoveDevice(id);
    SDL_JoystickDetachVirtual(index);
}

}  // namespace
