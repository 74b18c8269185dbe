// The mouse devices: button events with clicks and double-clicks into the mapping, the
// controller pointer's movement, the cursor rules and the pointer state the game thread
// leaves for the main thread.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fileiotree.h"
#include "xmlgamefolder.h"
#include "input/inputbase.h"

namespace {

using namespace ZynIn;

// The left button fires an action; double-clicks have no binding of their own.
constexpr const char* kContexts = R"(<inputcontexts>
  <context id="INPUT_CONTEXT_SPACE"><action id="INPUT_ACTION_MUTE"/></context>
</inputcontexts>)";
constexpr const char* kProfile = R"(<inputmap version="1">
  <action id="INPUT_ACTION_MUTE" source="INPUT_SOURCE_MOUSEBUTTONS" code="INPUT_MOUSEBUTTON_LEFT"/>
</inputmap>)";
constexpr uint32_t kMute = 219;

class MouseDevices : public testing::Test {
protected:
    void SetUp() override {
        files_ = std::make_unique<TestFiles::XMLGameFolder>();
        TestFiles::WriteFile(files_->tree.game + "libraries/contexts.xml", kContexts);
        TestFiles::WriteFile(files_->tree.game + "libraries/inputmap.xml", kProfile);
        input_ = ZynIn::Base::Create();
        ASSERT_TRUE(input_->StartMapping("inputmap"));
        InputMapping& mapping = input_->GetMapping();
        mapping.AddActionListener(kMute, [this, &mapping](uint32_t) {
            const InputKey key = mapping.GetCurrentInput();
            clicks_.push_back(std::to_string(key.source) + ":" + std::to_string(key.code));
        });
        ASSERT_TRUE(mapping.AddContextRequest(8, 5, 0, true, false));
        input_->Update(now_);
    }
    void TearDown() override {
        ZynIn::Base::Destroy();
        files_.reset();
    }
    // One pass over the queued button events and one update of the mapping.
    std::vector<std::string> Pass(MouseButtons& device) {
        clicks_.clear();
        device.ProcessButtonEvents(input_->GetMapping(), nullptr);
        static_cast<void>(input_->GetMapping().ProcessEvents(now_ += 0.5));
        return clicks_;
    }

    std::unique_ptr<TestFiles::XMLGameFolder> files_;
    ZynIn::Base* input_ = nullptr;
    std::vector<std::string> clicks_;
    double now_ = 10.0;
};

using Log = std::vector<std::string>;

TEST_F(MouseDevices, ASecondPressWithinTheClickTimeIsADoubleClickOfTheMouseOnly) {
    struct Case { const char* name; MouseButtons* device; Log clicks; } cases[] = {
        // The double-click has no binding of its own and falls back to the single click.
        {"mouse", &input_->GetMouse(), {"19:1", "19:2", "19:1"}},
        {"controller", &input_->GetControllerMouse(), {"29:1", "29:1", "29:1"}},
    };
    for (const Case& c : cases) {
        for (const auto& [down, time] : {std::pair{true, 0.0}, {false, 0.05}, {true, 0.1}, {false, 0.15},
                                         {true, 0.6}, {false, 0.65}})
            ASSERT_TRUE(c.device->SetButtonAt(1, down, 1.0 + time, 0)) << c.name;
        EXPECT_EQ(Pass(*c.device), c.clicks) << c.name;
        EXPECT_EQ(input_->GetMapping().GetQueuedPressCount(), 0u) << "every release found its press: " << c.name;
    }
}

TEST_F(MouseDevices, ButtonChangesAreRecordedOnceAndOnlyForButtonsBelow14) {
    MouseButtons& mouse = input_->GetMouse();
    EXPECT_TRUE(mouse.SetButtonAt(3, true, 1.0, 0x100));
    EXPECT_FALSE(mouse.SetButtonAt(3, true, 1.1, 0)) << "no change";
    EXPECT_FALSE(mouse.SetButtonAt(14, true, 1.2, 0));
    MouseButtons::ButtonEvent event{};
    ASSERT_TRUE(mouse.PopButtonChange(event));
    EXPECT_EQ(event.button, 3u);
    EXPECT_EQ(event.modifiers, 0x100u);
    EXPECT_FALSE(mouse.PopButtonChange(event));
}

ControllerMouseSpeed Curves() {
    ControllerMouseSpeed speed;
    speed.threshold = 0.2f;
    speed.analog.AddPoint(true, 0.0f, 100.0f);
    speed.digital.AddPoint(false, 0.0f, 100.0f);
    speed.digital.AddPoint(true, 1.0f, 1100.0f);
    return speed;
}

TEST_F(MouseDevices, AHeldDirectionSpeedsTheControllerPointerUpAlongItsCurve) {
    ControllerMouse pointer;
    const ControllerMouseSpeed speed = Curves();
    pointer.SetDigitalX(1.0f);
    int32_t x = 100, y = 100, dx = 0, dy = 0;
    std::vector<int32_t> steps;
    for (double t = 0.0; t < 1.0; t += 0.25) {
        pointer.Move(t, 0.1, speed, 1000, 800, x, y, dx, dy);
        steps.push_back(dx);
    }
    // 100 px/s rising by 1000 px/s per second, over steps of 0.1 s.
    EXPECT_EQ(steps, (std::vector<int32_t>{10, 35, 60, 85}));
    EXPECT_EQ(y, 100);
    // Let go and pressed again: the curve starts over.
    pointer.SetDigitalX(0.0f);
    EXPECT_FALSE(pointer.Move(1.0, 0.1, speed, 1000, 800, x, y, dx, dy));
    EXPECT_EQ(pointer.GetMoveStart(), -1.0);
    pointer.SetDigitalX(1.0f);
    pointer.Move(1.1, 0.1, speed, 1000, 800, x, y, dx, dy);
    EXPECT_EQ(dx, 10);

    // Digital right against a stick fully left is no input at all.
    pointer.SetAnalogX(-1.0f);
    EXPECT_FALSE(pointer.Move(1.2, 0.1, speed, 1000, 800, x, y, dx, dy));
    EXPECT_EQ(pointer.GetMoveStart(), -1.0);
}

TEST_F(MouseDevices, TheControllerPointerStopsAtTheWindowEdgeAndNeverMovesOnANonFiniteStep) {
    ControllerMouseSpeed speed = Curves();
    struct Case { const char* name; float analog; double step; float curve; int32_t x; } cases[] = {
        {"to the last column", 1.0f, 0.1, 100.0f, 999},
        {"a long frame", 1.0f, 1e300, 100.0f, 999},
        {"a huge speed", -1.0f, 0.1, 3e38f, 0},
        {"an infinite speed", 1.0f, 0.1, std::numeric_limits<float>::infinity(), 995},
        {"a stick reading NaN", std::numeric_limits<float>::quiet_NaN(), 0.1, 100.0f, 995},
    };
    for (const Case& c : cases) {
        ControllerMouse pointer;
        speed.analog.Clear();
        speed.analog.AddPoint(true, 0.0f, c.curve);
        pointer.SetAnalogX(c.analog);
        int32_t x = 995, y = 10, dx = 0, dy = 0;
        pointer.Move(0.0, c.step, speed, 1000, 800, x, y, dx, dy);
        pointer.Move(0.1, c.step, speed, 1000, 800, x, y, dx, dy);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, 10) << c.name;
    }
}

TEST_F(MouseDevices, TheGameThreadOnlyRecordsTheWarpAndTheMainThreadTakesItOnce) {
    input_->SetControllerMouseSpeed(Curves());
    input_->SetWindowSize(640, 480);
    input_->GetMouse().x = 320;
    input_->GetMouse().y = 240;
    input_->Update(now_ += 0.05);   // the pointer arrived there
    input_->SetMouseEmulation(true);
    input_->GetControllerMouse().SetDigitalY(-1.0f);
    WantedCursor wanted;
    static_cast<void>(input_->TakeWantedCursor(wanted));
    input_->Update(now_ += 0.1);
    ASSERT_TRUE(input_->TakeWantedCursor(wanted));
    EXPECT_TRUE(wanted.warp);
    EXPECT_EQ(wanted.warpX, 320);
    EXPECT_NEAR(wanted.warpY, 230, 1) << "10 pixels up, less what the clock's 0.1 s loses in subtraction";
    EXPECT_FALSE(input_->TakeWantedCursor(wanted)) << "taken once";
    // The main thread warps; the warp's own motion is used up, the next one counts.
    Mouse& mouse = input_->GetMouse();
    mouse.WarpedTo(wanted.warpX, wanted.warpY);
    EXPECT_EQ(mouse.y, wanted.warpY);
    EXPECT_FALSE(mouse.TakeWarpMotion(wanted.warpX + 1, wanted.warpY));
    EXPECT_TRUE(mouse.TakeWarpMotion(wanted.warpX, wanted.warpY));
    EXPECT_FALSE(mouse.TakeWarpMotion(wanted.warpX, wanted.warpY));
}

TEST_F(MouseDevices, ThePointerRestsAtTheCentreWhileTheCursorIsHidden) {
    Mouse& mouse = input_->GetMouse();
    mouse.centreX = 320;
    mouse.centreY = 240;
    mouse.x = 100;
    mouse.y = 50;
    ASSERT_TRUE(mouse.SetButton(1, true));   // the press is remembered where it happened
    mouse.x = 110;
    struct Case { bool hidden; int32_t x, fromCentre, pressFromCentre; } cases[] = {
        {false, 110, -210, -220},
        {true, 320, 0, 0},
    };
    for (const Case& c : cases) {
        mouse.cursorHidden = c.hidden;
        EXPECT_EQ(mouse.PointerX(), c.x) << c.hidden;
        EXPECT_EQ(mouse.XFromCentre(), c.fromCentre) << c.hidden;
        EXPECT_EQ(mouse.LastPressXFromCentre(), c.pressFromCentre) << c.hidden;
        EXPECT_EQ(input_->GetControllerMouse().XFromCentre(), c.fromCentre) << "the controller's pointer is the mouse's";
    }
    // The controller's click is where its button changed.
    mouse.cursorHidden = false;
    ASSERT_TRUE(input_->GetControllerMouse().SetButton(3, true));
    EXPECT_EQ(input_->GetControllerMouse().LastPressXFromCentre(), -210);
    EXPECT_EQ(input_->GetControllerMouse().LastPressYFromCentre(), -190);
}

TEST_F(MouseDevices, CaptureHidesTheCursorUntilTwoUpdatesAfterItAndSteeringSwitchesItsImage) {
    InputMapping& mapping = input_->GetMapping();
    WantedCursor wanted;
    static_cast<void>(input_->TakeWantedCursor(wanted));
    mapping.SetCapture(true);
    input_->Update(now_ += 0.016);
    ASSERT_TRUE(input_->TakeWantedCursor(wanted));
    EXPECT_TRUE(wanted.decision.hidden);
    EXPECT_EQ(wanted.cursorName, "cursor");

    mapping.SetCapture(false);
    input_->Update(now_ += 0.016);
    EXPECT_FALSE(input_->TakeWantedCursor(wanted)) << "one update after the capture the cursor stays";
    input_->Update(now_ += 0.016);
    ASSERT_TRUE(input_->TakeWantedCursor(wanted));
    EXPECT_FALSE(wanted.decision.hidden);

    input_->SetPlayerState(true, false, false);
    input_->ToggleMouseSteeringMode();
    input_->Update(now_ += 0.016);
    ASSERT_TRUE(input_->TakeWantedCursor(wanted));
    EXPECT_EQ(wanted.cursorName, "flyto");
    EXPECT_TRUE(wanted.decision.grab) << "steering by the pointer keeps it in the window";
    input_->SetCursorName(1, "hand");
    ASSERT_TRUE(input_->TakeWantedCursor(wanted));
    EXPECT_EQ(wanted.cursorName, "hand");
}

TEST_F(MouseDevices, FirstPersonFollowsItsContextAndSteeringModesEndEachOtherAndWithMouseMode) {
    InputMapping& mapping = input_->GetMapping();
    ASSERT_TRUE(mapping.AddContextRequest(13, 5, 0, true, false));
    input_->Update(now_ += 0.016);
    EXPECT_TRUE(input_->GetCursorConditions().firstPerson);
    WantedCursor wanted;
    EXPECT_TRUE(input_->TakeWantedCursor(wanted));
    EXPECT_TRUE(wanted.decision.hidden) << "first person takes the pointer";
    input_->SetPlayerState(true, true, false);   // paused
    input_->Update(now_ += 0.016);
    EXPECT_TRUE(input_->TakeWantedCursor(wanted));
    EXPECT_FALSE(wanted.decision.hidden);

    input_->ToggleMouseSteeringMode();
    input_->SetAlternateMouseSteering(true);
    EXPECT_FALSE(input_->GetCursorConditions().mouseSteering);
    EXPECT_TRUE(input_->GetCursorConditions().alternateSteering);
    input_->ToggleMouseSteeringMode();
    EXPECT_TRUE(input_->GetCursorConditions().mouseSteering);
    EXPECT_FALSE(input_->GetCursorConditions().alternateSteering);
    input_->SetMouseMode(false);
    EXPECT_FALSE(input_->GetCursorConditions().mouseSteering) << "a controller cannot steer by the pointer";
}

TEST(CursorRules, TheCursorNameFollowsItsSlotsThenSteering) {
    CursorConditions steering;
    steering.mouseSteering = true;
    steering.inControl = true;
    CursorConditions looking = steering;
    looking.mouseLook = true;
    struct Case { std::array<std::string, 3> slots; const CursorConditions* conditions; const char* name; } cases[] = {
        {{"", "", "default"}, &steering, "flyto"},
        {{"", "", ""}, &steering, "flyto"},
        {{"", "", "default"}, &looking, "cursor"},
        {{"hand", "text", ""}, &steering, "text"},
        {{"hand", "", "move"}, &steering, "move"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseCursorName(c.slots, *c.conditions), c.name) << c.slots[0] << "/" << c.slots[1] << "/" << c.slots[2];
}

TEST(CursorRules, TheCursorHidesAndTheGrabHoldsOnlyWithFocus) {
    struct Case { const char* name; CursorConditions conditions; CursorDecision decision; } cases[] = {
        {"menu pointer", {.focused = true}, {false, false}},
        {"no focus, capture", {.focused = false, .captureRequested = true}, {false, false}},
        {"capture", {.focused = true, .captureRequested = true}, {true, true}},
        {"gamepad mode", {.focused = true, .mouseMode = false}, {true, true}},
        {"mouse emulation", {.focused = true, .mouseMode = false, .mouseEmulation = true}, {false, true}},
        {"first person", {.focused = true, .firstPerson = true}, {true, true}},
        {"first person, paused", {.focused = true, .firstPerson = true, .paused = true}, {false, false}},
        {"forced visible", {.focused = true, .forcedVisible = true, .firstPerson = true}, {false, false}},
        {"confined", {.focused = true, .confine = true}, {false, true}},
        {"mouse steering", {.focused = true, .mouseSteering = true, .inControl = true}, {false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideCursor(c.conditions), c.decision) << c.name;
}

}  // namespace
