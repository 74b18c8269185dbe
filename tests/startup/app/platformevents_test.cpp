// Platform event translation: SDL events into key codes, text, mouse and controller state.
#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fileiotree.h"
#include "input/inputbase.h"
#include "input/inputids.h"
#include "input/keytables.h"
#include "startup/app/platformevents.h"
#include "zynlib/core/clock.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/xml/xmlmanager.h"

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

TEST_F(PlatformEvents, ThePointersOwnWarpIsNoMotionOfThePlayers) {
    ZynIn::Mouse& mouse = input_->GetMouse();
    mouse.WarpedTo(50, 60);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 50;
    motion.motion.y = 60;
    motion.motion.xrel = 30;
    Vesk::DispatchPlatformEvent(motion);
    EXPECT_EQ(mouse.relativeAccumulatedX, 0);
    EXPECT_EQ(mouse.x, 50);
    Vesk::DispatchPlatformEvent(motion);   // the same again is the player's
    EXPECT_EQ(mouse.relativeAccumulatedX, 30);
}

TEST_F(PlatformEvents, LeftAndRightTogetherAreAButtonOfTheirOwn) {
    struct Step { uint8_t button; bool down; } steps[] = {
        {SDL_BUTTON_LEFT, true}, {SDL_BUTTON_RIGHT, true}, {SDL_BUTTON_LEFT, false}, {SDL_BUTTON_RIGHT, false}};
    for (const Step& step : steps) {
        SDL_Event event{};
        event.type = step.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = step.button;
        event.button.state = step.down ? SDL_PRESSED : SDL_RELEASED;
        Vesk::DispatchPlatformEvent(event);
    }
    std::vector<std::string> changes;
    ZynIn::MouseButtons::ButtonEvent change{};
    while (input_->GetMouse().PopButtonChange(change))
        changes.push_back(std::to_string(change.button) + (change.down ? " down" : " up"));
    EXPECT_EQ(changes, (std::vector<std::string>{"1 down", "3 down", "11 down", "1 up", "11 up", "3 up"}));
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

TEST_F(PlatformEvents, TwoPadsOfOneModelBothOpenAndADeviceAnnouncedTwiceOnce) {
    const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 4, 0);
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 4, 0);
    ASSERT_GE(second, 0) << SDL_GetError();
    const SDL_JoystickGUID guids[2] = {SDL_JoystickGetDeviceGUID(first), SDL_JoystickGetDeviceGUID(second)};
    ASSERT_EQ(std::memcmp(&guids[0], &guids[1], sizeof(SDL_JoystickGUID)), 0) << "one model, one GUID";
    input_->AddDevice(first);
    input_->AddDevice(first);   // as joystick and as gamepad
    input_->AddDevice(second);
    EXPECT_EQ(input_->GetOpenDeviceCount(), 2u);
    EXPECT_EQ(input_->GetDeviceMapEntry(1), 1u);
    input_->RemoveDevice(input_->GetSlot(1).instanceId);
    input_->RemoveDevice(input_->GetSlot(0).instanceId);
    SDL_JoystickDetachVirtual(second);
    SDL_JoystickDetachVirtual(first);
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

// The same path with a mapping loaded: contexts SPACE (8), FLIGHT (16) and the two
// controller-mouse contexts (20, 21), and a profile written by each test.
constexpr const char* kContexts = R"(<inputcontexts>
  <context id="INPUT_CONTEXT_SPACE"><state id="INPUT_STATE_STEER_RIGHT"/></context>
  <context id="INPUT_CONTEXT_FLIGHT">
    <state id="INPUT_STATE_STEER_LEFT"/>
    <range id="INPUT_RANGE_STEERING_YAW"/>
  </context>
  <context id="INPUT_CONTEXT_CONTROLLERMOUSE">
    <state id="INPUT_STATE_CONTROLLERMOUSE_RIGHT"/>
    <state id="INPUT_STATE_CONTROLLERMOUSE_UP_LEFT"/>
    <range id="INPUT_RANGE_CONTROLLERMOUSECURSOR_X"/>
  </context>
  <context id="INPUT_CONTEXT_CONTROLLERMOUSE_BUTTONS"><state id="INPUT_STATE_CONTROLLERMOUSEBUTTON_LEFT"/></context>
</inputcontexts>)";

class PlatformBindings : public PlatformEvents {
protected:
    void SetUp() override {
        tree_ = std::make_unique<TestFiles::Tree>();
        CryptoSession::Create();
        tree_->Start();
        XMLManager::Create();
        TestFiles::WriteFile(tree_->game + "libraries/contexts.xml", kContexts);
        PlatformEvents::SetUp();
        input_->SetGamepadModeOption(0);   // controller axes count even in mouse mode
    }
    void TearDown() override {
        PlatformEvents::TearDown();
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        tree_.reset();
    }
    // Loads `bindings` as profile `name` (each case its own, so that no player's copy of an
    // earlier one is merged in) and listens to every state and range it may touch.
    void Load(const std::string& bindings, const std::string& name = "inputmap") {
        TestFiles::WriteFile(tree_->game + "libraries/" + name + ".xml",
                             "<inputmap version=\"1\">" + bindings + "</inputmap>");
        ASSERT_TRUE(input_->StartMapping(name.c_str()));
        ZynIn::InputMapping& mapping = input_->GetMapping();
        if (!listening_) {
            listening_ = true;
            for (uint32_t state : {2u, 3u})
                mapping.AddStateListener(state, [this](uint32_t id, bool on) {
                    log_.push_back("state " + std::to_string(id) + (on ? " on" : " off"));
                });
            mapping.AddRangeListener(yaw_, [this](uint32_t, float value) { log_.push_back("range " + std::to_string(value)); });
            mapping.SetCaptureEventSink([this](const std::string& event, int64_t value) {
                log_.push_back(event + " " + std::to_string(value));
            });
        }
        for (uint32_t context : {8u, 16u})
            ASSERT_TRUE(mapping.AddContextRequest(context, 5, 0, true, true));
        Frame();
    }
    std::vector<std::string> Frame() {
        log_.clear();
        input_->Update(now_ += 0.016);
        return log_;
    }
    // A virtual joystick of `type` opened by the input system; answers its SDL device index.
    int Attach(SDL_JoystickType type) {
        const int index = SDL_JoystickAttachVirtual(type, 4, 4, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        input_->AddDevice(index);
        return index;
    }
    static void Axis(SDL_JoystickID id, uint8_t axis, int16_t value) {
        SDL_Event event{};
        event.type = SDL_JOYAXISMOTION;
        event.jaxis.which = id;
        event.jaxis.axis = axis;
        event.jaxis.value = value;
        Vesk::DispatchPlatformEvent(event);
    }
    static void Button(SDL_JoystickID id, uint8_t button, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.which = id;
        event.jbutton.button = button;
        event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        Vesk::DispatchPlatformEvent(event);
    }

    std::unique_ptr<TestFiles::Tree> tree_;
    std::vector<std::string> log_;
    bool listening_ = false;
    double now_ = 50.0;
    const uint32_t yaw_ = ZynIn::RangeTable().FromName("INPUT_RANGE_STEERING_YAW");
};

using Log = std::vector<std::string>;

TEST_F(PlatformBindings, AHalfAxisBindingWinsOverARangeOnlyFromTheSameOrAHigherContext) {
    // The stick's X axis is the yaw range of FLIGHT (16); its right half is bound as a state
    // in SPACE (8) below it, or in FLIGHT itself.
    constexpr const char* kRange =
        R"(<range id="INPUT_RANGE_STEERING_YAW" source="INPUT_SOURCE_JOYAXES" code="1"/>)";
    struct Case { const char* half; Log pushed; Log returned; } cases[] = {
        {R"(<state id="INPUT_STATE_STEER_RIGHT" source="INPUT_SOURCE_JOYAXES" code="1" sgn="1"/>)",
         {"range 1.000000"}, {"range 0.000000"}},
        {R"(<state id="INPUT_STATE_STEER_LEFT" source="INPUT_SOURCE_JOYAXES" code="1" sgn="1"/>)",
         {"state 2 on"}, {"state 2 off", "range 0.000000"}},   // the range only once the half is let go
    };
    input_->SetDeadZone(0);
    const int index = Attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK);
    const SDL_JoystickID id = input_->GetSlot(0).instanceId;
    for (const Case& c : cases) {
        Load(std::string(kRange) + c.half, "inputmap_" + std::to_string(&c - cases));
        Axis(id, 0, 32767);
        EXPECT_EQ(Frame(), c.pushed) << c.half;
        Axis(id, 0, 0);
        EXPECT_EQ(Frame(), c.returned) << c.half;
    }
    input_->RemoveDevice(id);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(PlatformBindings, CaptureReportsTheFirstInputWithItsCodeAndModifiers) {
    Load("");
    input_->SetDeadZone(0);
    const int index = Attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK);
    const SDL_JoystickID id = input_->GetSlot(0).instanceId;
    ZynIn::InputMapping& mapping = input_->GetMapping();
    Frame();   // a new device's slot resolves nothing until the next update

    // A key with Shift held: Shift itself is a modifier button and is never captured.
    mapping.SetCapture(true);
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_LSHIFT, true));
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_A, true));
    EXPECT_EQ(log_, Log{"keyboardInput " + std::to_string(0x100 | 30)});
    EXPECT_FALSE(mapping.IsCapturing());
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_A, false));
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_LSHIFT, false));
    Frame();

    // One wheel notch reports at once.
    mapping.SetCapture(true);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = -1.0f;
    Vesk::DispatchPlatformEvent(wheel);
    EXPECT_EQ(Frame(), Log{"mouseaxesInputNegSgn 3"});

    // Mouse motion reports after 540 units; the capture hides the cursor first, and only a
    // hidden cursor's motion drives the mouse axes.
    mapping.SetCapture(true);
    EXPECT_EQ(Frame(), Log{});
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 300;
    Vesk::DispatchPlatformEvent(motion);
    EXPECT_EQ(Frame(), Log{});
    Vesk::DispatchPlatformEvent(motion);
    EXPECT_EQ(Frame(), Log{"mouseaxesInputPosSgn 1"});

    // A stick resting at 0.3 reports only once it has moved more than 0.5 from there.
    mapping.SetCapture(true);
    Axis(id, 1, 9830);   // 0.3
    EXPECT_EQ(Frame(), Log{});
    Axis(id, 1, 24000);  // 0.73
    EXPECT_EQ(Frame(), Log{});
    Axis(id, 1, 29000);  // 0.885
    EXPECT_EQ(Frame(), Log{"joyaxesInputPosSgn1 2"});

    // A joystick button of slot 1.
    mapping.SetCapture(true);
    Button(id, 2, true);
    EXPECT_EQ(Frame(), Log{"joybuttonsInput1 3"});
    EXPECT_FALSE(mapping.IsCapturing());
    input_->RemoveDevice(id);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(PlatformBindings, AForcedRememberedSlotEndsThePressesOfTheDeviceItDisplaces) {
    Load(R"(<state id="INPUT_STATE_STEER_RIGHT" source="INPUT_SOURCE_JOYBUTTONS" code="1"/>)");
    const int first = Attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK);
    const SDL_JoystickID firstId = input_->GetSlot(0).instanceId;
    Frame();   // a new device's slot resolves nothing until the next update
    Button(firstId, 0, true);
    EXPECT_EQ(Frame(), Log{"state 3 on"});

    // The second device remembers slot 1 (entry 0) and forces its way in.
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_THROTTLE, 4, 4, 0);
    ASSERT_GE(second, 0) << SDL_GetError();
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(second);
    std::string guidText;
    for (uint8_t byte : guid.data)
        guidText += std::to_string(byte) + ":";
    input_->SetRememberedSlots({{guidText, 0, true}});
    input_->AddDevice(second);
    EXPECT_EQ(input_->GetDeviceMapEntry(0), 1u);
    EXPECT_EQ(Frame(), Log{"state 3 off"}) << "the held button's state ends with its device's slot";
    // The displaced device's own release later changes nothing.
    Button(firstId, 0, false);
    EXPECT_EQ(Frame(), Log{});
    EXPECT_EQ(input_->GetMapping().GetQueuedPressCount(), 0u);
    input_->RemoveDevice(input_->GetSlot(1).instanceId);
    input_->RemoveDevice(firstId);
    SDL_JoystickDetachVirtual(second);
    SDL_JoystickDetachVirtual(first);
}

TEST_F(PlatformBindings, ControllerMouseStatesTakeTheirKeysFromTheMapping) {
    Load(R"(<state id="INPUT_STATE_CONTROLLERMOUSE_RIGHT" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_D"/>
            <state id="INPUT_STATE_CONTROLLERMOUSE_UP_LEFT" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_Q"/>
            <state id="INPUT_STATE_CONTROLLERMOUSEBUTTON_LEFT" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_SPACE"/>)");
    ZynIn::ControllerMouse& pointer = input_->GetControllerMouse();
    // Without auto mouse emulation the keys are ordinary (and here unbound) keys.
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_D, true));
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_D, false));
    EXPECT_EQ(pointer.GetDigitalX(), 0.0f);
    EXPECT_FALSE(input_->IsMouseEmulationOn());

    input_->SetAutoMouseEmulation(true);
    Frame();
    struct Step { SDL_Scancode key; bool down; float x; float y; } steps[] = {
        {SDL_SCANCODE_D, true, 1.0f, 0.0f},   {SDL_SCANCODE_D, true, 1.0f, 0.0f},   // a repeat changes nothing
        {SDL_SCANCODE_Q, true, -1.0f, 1.0f},  {SDL_SCANCODE_D, false, 0.0f, 1.0f},  // D clears the horizontal only
        {SDL_SCANCODE_Q, false, 0.0f, 0.0f},
    };
    for (const Step& step : steps) {
        Vesk::DispatchPlatformEvent(Key(step.key, step.down));
        EXPECT_EQ(pointer.GetDigitalX(), step.x) << step.key << step.down;
        EXPECT_EQ(pointer.GetDigitalY(), step.y) << step.key << step.down;
    }
    EXPECT_TRUE(input_->IsMouseEmulationOn()) << "a direction turns mouse emulation on";
    Frame();   // its buttons' context comes with the next update
    EXPECT_TRUE(input_->GetMapping().IsContextActive(21));
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_SPACE, true));
    EXPECT_TRUE(pointer.IsButtonDown(1));
    Vesk::DispatchPlatformEvent(Key(SDL_SCANCODE_SPACE, false));
    EXPECT_FALSE(pointer.IsButtonDown(1));
    EXPECT_EQ(input_->GetMapping().GetQueuedPressCount(), 0u) << "taken keys queue no press";
}

TEST_F(PlatformBindings, AStickOnTheCursorRangeStartsMouseEmulationOnlyWhenAllowed) {
    Load(R"(<range id="INPUT_RANGE_CONTROLLERMOUSECURSOR_X" source="INPUT_SOURCE_JOYAXES" code="1"/>)");
    input_->SetDeadZone(0);
    const int index = Attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK);
    const SDL_JoystickID id = input_->GetSlot(0).instanceId;
    Frame();
    // Without auto mouse emulation the cursor range's context is not even requested.
    Axis(id, 0, 32767);
    Frame();
    EXPECT_FALSE(input_->IsMouseEmulationOn());
    input_->SetAutoMouseEmulation(true);
    Frame();
    Axis(id, 0, -16384);
    Frame();
    EXPECT_NEAR(input_->GetControllerMouse().GetAnalogX(), -0.5f, 1e-4);
    EXPECT_TRUE(input_->IsMouseEmulationOn());
    EXPECT_TRUE(input_->IsJoystickUsed()) << "a plain joystick moved it";
    // Switching back to the mouse ends mouse emulation.
    input_->SwitchToMouseMode();
    EXPECT_FALSE(input_->IsMouseEmulationOn());
    input_->RemoveDevice(id);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(PlatformBindings, AxesQuietForTwoTenthsOfASecondAreReadAgainFromTheDevice) {
    const int index = Attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK);
    const SDL_JoystickID id = input_->GetSlot(0).instanceId;
    ZynIn::DeviceRecord& record = input_->GetDeviceRecord(0);
    input_->SetDeadZone(0);
    record.deadZone = 0;
    Axis(id, 0, 20000);
    Axis(id, 1, 20000);
    // The device went back to rest but its last event never came; only axis 1 is old enough.
    SDL_JoystickSetVirtualAxis(input_->GetSlot(0).joystick, 0, 0);
    SDL_JoystickSetVirtualAxis(input_->GetSlot(0).joystick, 1, 0);
    SDL_JoystickUpdate();
    record.axisTimes[1] = ZynLib::NanosecondsToSeconds(ZynLib::GetMonotonicTimeNs()) - 0.3;
    Vesk::RefreshStaleAxes();
    EXPECT_EQ(record.rawAxes[1], 0);
    EXPECT_EQ(record.axes[1], 0.0f);
    EXPECT_EQ(record.axisTimes[1], -1.0) << "read once, until the next event";
    EXPECT_EQ(record.rawAxes[2], 20000) << "a recent event is left alone";
    input_->RemoveDevice(id);
    SDL_JoystickDetachVirtual(index);
}

}  // namespace
