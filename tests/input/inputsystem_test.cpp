// The per-frame input system: context requests, binding resolution over the active contexts,
// the press queue with its click alternatives, toggles and cancellations, the ranges of a
// frame, modifier buttons, joystick buttons and axes, and reloads while keys are pressed.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fileiotree.h"
#include "input/inputbase.h"
#include "logcapture.h"
#include "xmlgamefolder.h"

namespace {

using namespace ZynIn;

constexpr uint32_t kKeyboard = 1;
constexpr uint32_t kKeyA = 30, kKeyB = 48, kKeyC = 46, kKeyT = 20, kLeftShift = 42;

// Contexts SPACE (8), TARGETMOUSE (7) and FLIGHT (16); the profile binds A twice, a held
// state, a toggle, a range on a joystick axis and the left mouse button.
constexpr const char* kContexts = R"(<inputcontexts>
  <context id="INPUT_CONTEXT_TARGETMOUSE"><state id="INPUT_STATE_TARGETMOUSE_SELECT"/></context>
  <context id="INPUT_CONTEXT_SPACE">
    <action id="INPUT_ACTION_PAUSE"/>
    <state id="INPUT_STATE_STEER_LEFT"/>
    <state id="INPUT_STATE_MATCH_SPEED"/>
    <state id="INPUT_STATE_STEER_RIGHT"/>
  </context>
  <context id="INPUT_CONTEXT_FLIGHT">
    <action id="INPUT_ACTION_STOP"/>
    <action id="INPUT_ACTION_MUTE"/>
    <range id="INPUT_RANGE_STEERING_YAW"/>
  </context>
</inputcontexts>)";
constexpr const char* kProfile = R"(<inputmap version="1">
  <action id="INPUT_ACTION_PAUSE" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/>
  <action id="INPUT_ACTION_STOP" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_A"/>
  <action id="INPUT_ACTION_MUTE" source="INPUT_SOURCE_MOUSEBUTTONS" code="INPUT_MOUSEBUTTON_LEFT"/>
  <action id="INPUT_ACTION_MUTE" source="INPUT_SOURCE_KEYBOARD" code="304"/>
  <state id="INPUT_STATE_STEER_LEFT" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_C"/>
  <state id="INPUT_STATE_MATCH_SPEED" source="INPUT_SOURCE_KEYBOARD" code="INPUT_KEYCODE_T" toggle="1"/>
  <state id="INPUT_STATE_STEER_RIGHT" source="INPUT_SOURCE_JOYBUTTONS" code="1"/>
  <state id="INPUT_STATE_TARGETMOUSE_SELECT" source="INPUT_SOURCE_MOUSEBUTTONS" code="INPUT_MOUSEBUTTON_LEFT"/>
  <range id="INPUT_RANGE_STEERING_YAW" source="INPUT_SOURCE_JOYAXES" code="1"/>
</inputmap>)";

class InputSystem : public testing::Test {
protected:
    void SetUp() override {
        files_ = std::make_unique<TestFiles::XMLGameFolder>();
        TestFiles::WriteFile(files_->tree.game + "libraries/contexts.xml", kContexts);
        TestFiles::WriteFile(files_->tree.game + "libraries/inputmap.xml", kProfile);
        input_ = std::make_unique<ZynIn::Base>();
        ASSERT_TRUE(input_->StartMapping("inputmap"));
        InputMapping& mapping = input_->GetMapping();
        for (uint32_t action : {117u, 123u, 219u})
            mapping.AddActionListener(action, [this](uint32_t id) { log_.push_back("action " + std::to_string(id)); });
        for (uint32_t state : {2u, 3u, 91u, 130u})
            mapping.AddStateListener(state, [this](uint32_t id, bool on) {
                log_.push_back("state " + std::to_string(id) + (on ? " on" : " off"));
            });
        mapping.AddRangeListener(uint32_t(RangeTable().FromName("INPUT_RANGE_STEERING_YAW")), [this](uint32_t id, float value) {
            log_.push_back("range " + std::to_string(id) + " " + std::to_string(value));
        });
        for (uint32_t context : {8u, 16u})
            ASSERT_TRUE(mapping.AddContextRequest(context, 5, 0, true, false));
        Frame();
    }
    void TearDown() override {
        input_.reset();
        files_.reset();
    }
    std::vector<std::string> Frame(double step = 0.016) {
        now_ += step;
        log_.clear();
        input_->Update(now_);
        return log_;
    }
    void Key(uint32_t code, bool down) { input_->SetKeyState(code, down); }

    std::unique_ptr<TestFiles::XMLGameFolder> files_;
    std::unique_ptr<ZynIn::Base> input_;
    std::vector<std::string> log_;
    double now_ = 100.0;
};

using Log = std::vector<std::string>;

TEST_F(InputSystem, RequestPriorityAndTiesDecideAndAnEmptyRequestSetChangesNothing) {
    InputMapping& mapping = input_->GetMapping();
    EXPECT_TRUE(mapping.IsContextActive(2));   // BASE, requested by the start
    EXPECT_TRUE(mapping.AddContextRequest(9, 1, 5, false, false));
    EXPECT_TRUE(mapping.AddContextRequest(9, 2, 3, true, false));
    EXPECT_FALSE(mapping.IsContextRequested(9));
    EXPECT_TRUE(mapping.AddContextRequest(9, 2, 5, true, true));
    // Equal priorities: the first in (context, requester) order, requester 1, decides.
    EXPECT_FALSE(mapping.IsContextRequested(9));
    {
        TestLog::Capture log;
        EXPECT_FALSE(mapping.AddContextRequest(9, 2, 7, false, false));
        EXPECT_TRUE(log.Heard("[InputMapping::AddContextRequest] There is already a ContextRequest for Context "
                              "INPUT_CONTEXT_CAMERA, Requester INPUT_CONTEXT_REQUESTER_MESSAGEBOX, priority 7"));
    }
    mapping.RemoveContextRequest(9, 1);
    Frame();
    EXPECT_TRUE(mapping.IsContextActive(9));

    // With no request at all, the contexts stay as they were.
    for (uint32_t requester : {2u, 4u, 5u})
        mapping.RemoveRequestsOf(requester);
    Frame();
    EXPECT_TRUE(mapping.IsContextActive(9));
    EXPECT_TRUE(mapping.IsContextActive(16));
}

TEST_F(InputSystem, HigherContextWinsAndRequestsTakeEffectInTheNextUpdate) {
    Key(kKeyA, true);
    Key(kKeyA, false);
    EXPECT_EQ(Frame(), (Log{"action 123"}));   // FLIGHT (16) over SPACE (8)
    input_->GetMapping().RemoveRequestsOf(5);
    EXPECT_TRUE(input_->GetMapping().AddContextRequest(8, 5, 0, true, false));
    Frame();
    Key(kKeyA, true);
    Key(kKeyA, false);
    EXPECT_EQ(Frame(), (Log{"action 117"}));
}

TEST_F(InputSystem, HeldStateGoesOffAtReleaseAndToggleSwitchesOnEachPress) {
    Key(kKeyC, true);
    EXPECT_EQ(Frame(), (Log{"state 2 on"}));
    EXPECT_EQ(Frame(), Log{});
    Key(kKeyC, false);
    EXPECT_EQ(Frame(), (Log{"state 2 off"}));

    for (const char* expected : {"state 91 on", "state 91 off"}) {
        Key(kKeyT, true);
        Key(kKeyT, false);
        EXPECT_EQ(Frame(), (Log{expected}));
    }
    EXPECT_EQ(input_->GetMapping().GetQueuedPressCount(), 0u);
}

TEST_F(InputSystem, ClickAlternativeWithinTwoTenthsOfASecondElsePrimary) {
    InputMapping& mapping = input_->GetMapping();
    mapping.SetTargetMouseTest([] { return true; });
    // Released in time: the target-mouse state, once, on and off.
    mapping.Press({19, 1, 0}, 0);
    EXPECT_EQ(Frame(), Log{});
    mapping.Release({19, 1, 0});
    EXPECT_EQ(Frame(0.1), (Log{"state 130 on", "state 130 off"}));
    EXPECT_EQ(Frame(), Log{});
    // Held past 0.2 s: the primary binding.
    mapping.Press({19, 1, 0}, 0);
    Frame();
    EXPECT_EQ(Frame(0.1), Log{});
    EXPECT_EQ(Frame(0.15), (Log{"action 219"}));
    mapping.Release({19, 1, 0});
    EXPECT_EQ(Frame(), Log{});
    EXPECT_EQ(mapping.GetQueuedPressCount(), 0u);
}

TEST_F(InputSystem, ModifierKeysDispatchNothingAndModifyTheNextKey) {
    Key(kLeftShift, true);
    EXPECT_EQ(input_->GetModifierBits(), 0x100u);
    Key(kKeyB, true);
    Key(kKeyB, false);
    Key(kLeftShift, false);
    EXPECT_EQ(Frame(), (Log{"action 219"}));
    // Without shift B is unbound: a key pressed with shift resolves only shifted bindings.
    Key(kKeyB, true);
    Key(kKeyB, false);
    EXPECT_EQ(Frame(), Log{});
}

TEST_F(InputSystem, FocusRegainEndsHeldKeysAndSendsTheirRelease) {
    Key(kKeyC, true);
    EXPECT_EQ(Frame(), (Log{"state 2 on"}));
    input_->ResetInputState();   // the window came back: the key-up was never seen
    EXPECT_EQ(Frame(), (Log{"state 2 off"}));
    EXPECT_FALSE(input_->IsKeyDown(kKeyC, false));
    EXPECT_EQ(input_->GetMapping().GetQueuedPressCount(), 0u);
}

TEST_F(InputSystem, PressQueueStaysSmallAfterThousandsOfClicksAndFocusChanges) {
    InputMapping& mapping = input_->GetMapping();
    mapping.SetTargetMouseTest([] { return true; });
    for (int round = 0; round < 3000; ++round) {
        mapping.Press({19, 2, 0}, 0);   // a double-click, bound through its single click
        mapping.Press({19, 4, 0}, 0);   // unbound double-click
        Key(kKeyC, true);
        if (round % 2)
            input_->ResetInputState();
        Frame();
        mapping.Release({19, 2, 0});
        mapping.Release({19, 4, 0});
        Key(kKeyC, false);
        Frame();
    }
    EXPECT_LE(mapping.GetQueuedPressCount(), 1u);
}

TEST_F(InputSystem, RangesOncePerFrameLastNonZeroWins) {
    InputMapping& mapping = input_->GetMapping();
    const uint32_t yaw = RangeTable().FromName("INPUT_RANGE_STEERING_YAW");
    mapping.StoreRangeValue(yaw, 0.25f);
    mapping.StoreRangeValue(yaw, 0.5f);
    mapping.StoreRangeValue(yaw, 0.0f);
    EXPECT_EQ(Frame(), (Log{"range " + std::to_string(yaw) + " 0.500000"}));
    EXPECT_EQ(Frame(), Log{});
}

TEST_F(InputSystem, KeyPressesWhileTheProfileReloadsNeverCrash) {
    std::atomic<bool> stop{false};
    std::thread presser([&] {
        for (uint32_t i = 0; !stop.load(); ++i) {
            input_->SetKeyState(i % 2 ? kKeyA : kKeyC, true);
            input_->SetKeyState(i % 2 ? kKeyA : kKeyC, false);
        }
    });
    for (int reload = 0; reload < 20; ++reload) {
        EXPECT_TRUE(input_->GetMapping().LoadContextsAndProfile("inputmap"));
        Frame();
    }
    stop = true;
    presser.join();
    Frame();
    EXPECT_LE(input_->GetMapping().GetQueuedPressCount(), 2u);
}

TEST(InputSystemStart, NoReadableProfileOrContextsFailsTheStart) {
    TestFiles::XMLGameFolder files;
    {
        ZynIn::Base input;
        TestLog::Capture log;
        EXPECT_FALSE(input.StartMapping("inputmap"));
        EXPECT_TRUE(log.Heard("InputMapping::LoadContextsAndProfile(): Error loading the file \"inputmap\"."));
        EXPECT_FALSE(input.GetMapping().IsContextRequested(2));
    }
}

}  // namespace
