#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hookcapture.h"
#include "treebuilder.h"

using namespace Praxa;
using PraxaTest::HookCapture;
using PraxaTest::TestPresentation;

namespace {
UAttributeValue Float(float f) {
    UAttributeValue v{};
    v.m_Float = f;
    return v;
}
float FloatOf(const SElement* e, uint32_t key) { return e->FindAttribute(key)->m_Value.m_Float; }
}  // namespace

TEST(Slides, MasterThenTargetSlideApplyActivityAttributesAndTiming) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* menu = t.builder.AddComponent(root, HashName("menu"), 0, true, 0);
    SElement* label = t.Node(menu, "label");
    ASSERT_TRUE(t.builder.AddAttribute(PraxaTest::Key("opacity", ATTRIBUTETYPE_FLOAT), Float(0)));
    SElement* extra = t.Node(menu, "extra", false);

    ASSERT_TRUE(t.slides.AddSlide(menu, "Master", 0, 0, 0));
    ASSERT_TRUE(t.slides.AddSlideElement(label, true));
    ASSERT_TRUE(t.slides.AddSlideAttribute(PraxaTest::Key("opacity", ATTRIBUTETYPE_FLOAT), Float(1)));
    ASSERT_TRUE(t.slides.AddSlide(menu, "Intro", SSlideEntry::FLAG_PLAYTHROUGH | 1, 0, 500));
    ASSERT_TRUE(t.slides.AddSlide(menu, "Settings0123456", SSlideEntry::FLAG_STARTPAUSED, 100, 50));
    ASSERT_TRUE(t.slides.AddSlideElement(extra, true));
    ASSERT_TRUE(t.slides.AddSlideElement(label, true));
    ASSERT_TRUE(t.slides.AddSlideAttribute(PraxaTest::Key("opacity", ATTRIBUTETYPE_FLOAT), Float(0.5f)));

    CComponentManager& components = t.presentation.GetComponentManager();
    t.Frame(0);  // activation enters slide 1: the master's value
    EXPECT_EQ(components.GetCurrentSlideIndex(menu), 1u);
    EXPECT_FLOAT_EQ(FloatOf(label, AttributeHash::Opacity), 1.0f);
    EXPECT_FALSE(extra->m_Flags & ELEMENTFLAG_ACTIVE);

    EXPECT_TRUE(components.GotoSlide(menu, HashName("Settings0123456")));  // 15 characters
    EXPECT_FLOAT_EQ(FloatOf(label, AttributeHash::Opacity), 0.5f);
    EXPECT_TRUE(extra->m_Flags & ELEMENTFLAG_ACTIVE);
    EXPECT_TRUE(components.IsPaused(menu));  // start paused; its end before its start reads as no duration
    EXPECT_EQ(menu->GetComponentPart()->m_TimePolicy.GetDuration(), 0);

    EXPECT_FALSE(components.GotoSlide(menu, HashName("Master")));
    EXPECT_EQ(capture.CountLogs("GotoSlide: Name not found"), 1);

    components.BackSlide(menu);
    EXPECT_EQ(components.GetCurrentSlideIndex(menu), 1u);
    EXPECT_TRUE(menu->m_Flags & ELEMENTFLAG_PLAYTHROUGH);
    t.Frame(100);
    t.Frame(600);  // the 500 ms play ends: the next slide is queued and runs in the next frame
    t.Frame(616);
    EXPECT_EQ(components.GetCurrentSlideIndex(menu), 2u);
}

TEST(Slides, RecordsPackActionsWithPaddingAndLimitsRefuseWrites) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* c = t.builder.AddComponent(root, HashName("c"), 0, true, 0);
    CSlideBuilder slides(t.presentation);
    ASSERT_TRUE(slides.Reserve(1, 2, 0, 5, 1));
    ASSERT_TRUE(slides.AddSlide(c, "A", 0, 0, 0));
    ASSERT_TRUE(slides.AddSlideElement(root, true));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(slides.AddSlideAnimAction(false, 0, true));
    ASSERT_TRUE(slides.AddSlideElement(root, true));  // pads the three actions to four
    EXPECT_EQ(slides.GetRemainingPadding(), 0u);
    ASSERT_TRUE(slides.AddSlideAnimAction(false, 0, true));
    ASSERT_TRUE(slides.AddSlideAnimAction(false, 0, true));
    EXPECT_FALSE(slides.AddSlideAnimAction(false, 0, true));   // action limit
    EXPECT_FALSE(slides.AddSlideElement(root, true));           // element limit
    EXPECT_FALSE(slides.AddSlideAttribute(PraxaTest::Key("opacity", 3), Float(0)));  // attribute limit
    EXPECT_FALSE(slides.AddSlide(c, "B", 0, 0, 0));             // slide limit
    EXPECT_FALSE(slides.Reserve(1, 1, 1, 1, 1));                 // reserved once
    CSlideBuilder tooMany(t.presentation);
    EXPECT_FALSE(tooMany.Reserve(0xFFFF, 0, 0, 0, 0));
    EXPECT_GE(capture.checks.size(), 5u);
}

TEST(Slides, ComponentSlidesMustFollowEachOther) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* a = t.builder.AddComponent(root, HashName("a"), 0, true, 0);
    SElement* b = t.builder.AddComponent(root, HashName("b"), 0, true, 0);
    ASSERT_TRUE(t.slides.AddSlide(a, "Master", 0, 0, 0));
    ASSERT_TRUE(t.slides.AddSlide(b, "Master", 0, 0, 0));
    EXPECT_FALSE(t.slides.AddSlide(a, "S1", 0, 0, 0));  // would give a a slide of b
    EXPECT_FALSE(t.slides.AddSlide(root, "S1", 0, 0, 0));  // not a component
    EXPECT_EQ(a->GetComponentPart()->m_SlideCount, 1);
}

TEST(Animation, EvaluateKeysAndSegments) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    CAnimationBuilder& animation = t.presentation.GetAnimationBuilder();
    ASSERT_TRUE(animation.Reserve(4, 16));
    const uint32_t single = animation.AddTrack(root, AttributeHash::Opacity, true, false);
    ASSERT_TRUE(animation.AddKey(100, 7, 0, 0, 0, 0));
    const uint32_t linear = animation.AddTrack(root, AttributeHash::Opacity, true, false);
    ASSERT_TRUE(animation.AddKey(0, 0, 0, 10, 0, 20));  // control values a third and two thirds along
    ASSERT_TRUE(animation.AddKey(1000, 30, 0, 0, 0, 0));
    const uint32_t eased = animation.AddTrack(root, AttributeHash::Opacity, true, false);
    ASSERT_TRUE(animation.AddKey(0, 0, 500, 0, 500, 10));
    ASSERT_TRUE(animation.AddKey(1000, 10, 0, 0, 0, 0));

    struct Case { uint32_t track; float t; float value; } cases[] = {
        {single, -50, 7}, {single, 5000, 7},
        {linear, -1, 0}, {linear, 250, 7.5f}, {linear, 500, 15}, {linear, 1000, 30}, {linear, 9999, 30},
        {eased, 500, 5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(animation.Evaluate(*animation.GetTrack(c.track), c.t), c.value, 1e-3) << c.track << " @" << c.t;

    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(animation.AddKey(0, std::nanf(""), 0, 0, 0, 0));
    EXPECT_FALSE(animation.AddKey(inf, 1, 0, 0, 0, 0));
    EXPECT_EQ(animation.GetTrack(eased)->GetKeyCount(), 2u);
}

TEST(Animation, CubicTimeSolveTakesTheMiddleOfThreeRootsAndStaysFinite) {
    // Control times whose cubic is (h - 0.2)(h - 0.5)(h - 0.8) at x = 0: three roots, the middle one wins.
    EXPECT_NEAR(Praxa::SolveBezierTime(-0.08, 0.14, -0.14, 0.08, 0), 0.5, 1e-6);
    // Near-degenerate curves must not return NaN from acos.
    for (double x = 0; x <= 1.0; x += 0.05) EXPECT_TRUE(std::isfinite(Praxa::SolveBezierTime(0, 1.0 / 3, 2.0 / 3, 1, x)));
}

TEST(Animation, DynamicKeyStartsFromTheCurrentValueAndSlidesSwitchTracks) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    ASSERT_TRUE(t.builder.AddAttribute(PraxaTest::Key("opacity", ATTRIBUTETYPE_FLOAT), Float(4)));
    CAnimationBuilder& animation = t.presentation.GetAnimationBuilder();
    ASSERT_TRUE(animation.Reserve(2, 4));
    const uint32_t dynamic = animation.AddTrack(root, AttributeHash::Opacity, false, true);
    ASSERT_TRUE(animation.AddKey(0, 0, 0, 0, 0, 0));
    const uint32_t fixed = animation.AddTrack(root, AttributeHash::Opacity, false, false);
    ASSERT_TRUE(animation.AddKey(0, 9, 0, 0, 0, 0));
    animation.UpdateDynamicKey(fixed);
    EXPECT_EQ(animation.GetKey(1)->m_Value, 9);
    animation.UpdateDynamicKey(dynamic);
    EXPECT_EQ(animation.GetKey(0)->m_Value, 4);

    t.Frame(0);
    EXPECT_FLOAT_EQ(FloatOf(root, AttributeHash::Opacity), 4);  // both tracks off
    animation.SetActive(nullptr, fixed, true);
    t.Frame(16);
    EXPECT_FLOAT_EQ(FloatOf(root, AttributeHash::Opacity), 9);
    animation.SetActive(nullptr, 7, true);  // reported, nothing written
    EXPECT_EQ(capture.CountChecks("inTrackIndex < m_TrackCount"), 1);
}

TEST(Logic, EventsQueueTheActionsOfTheFirstMatchingKeyWhenTheirOwnerIsActive) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* button = t.Node(root, "button");
    ASSERT_TRUE(t.builder.AddAttribute(PraxaTest::Key("opacity", ATTRIBUTETYPE_INT32_A), PraxaTest::IntValue(0)));
    SElement* sleeper = t.Node(root, "sleeper", false);
    CLogicBuilder& logic = t.presentation.GetLogicBuilder();
    ASSERT_TRUE(logic.Reserve(2, 4, 4));
    const uint32_t press = HashEventName("onPress");
    ASSERT_TRUE(logic.AddTriggerElement(button));
    ASSERT_TRUE(logic.AddTriggerEvent(press));
    ASSERT_NE(logic.AddAction(button, button, CommandHash::SetProperty, AttributeHash::Opacity, 1, true),
              CLogicBuilder::INVALID_ACTION);
    ASSERT_NE(logic.AddAction(button, sleeper, CommandHash::SetProperty, AttributeHash::Opacity, 99, true),
              CLogicBuilder::INVALID_ACTION);  // its owner is inactive: never runs
    ASSERT_TRUE(logic.AddTriggerEvent(press));  // a second key of the same name is never reached
    ASSERT_NE(logic.AddAction(button, button, CommandHash::SetProperty, AttributeHash::Opacity, 2, true),
              CLogicBuilder::INVALID_ACTION);
    ASSERT_TRUE(logic.AddTriggerElement(root));
    ASSERT_TRUE(logic.AddTriggerEvent(press));
    ASSERT_NE(logic.AddAction(button, root, CommandHash::SetProperty, AttributeHash::Opacity, 3, true),
              CLogicBuilder::INVALID_ACTION);
    EXPECT_EQ(logic.AddAction(button, root, CommandHash::Play, 0, 0, true), CLogicBuilder::INVALID_ACTION);  // limit

    t.Frame(0);
    std::vector<int32_t> values;
    auto record = [](SAttribute* a, uint64_t, uint64_t, void* userData) {
        static_cast<std::vector<int32_t>*>(userData)->push_back(a->m_Value.m_Int32);
    };
    ASSERT_TRUE(t.builder.RegisterChangeCallback(button, record, &values));
    t.presentation.FireEvent(press, button);  // reaches the button, then bubbles to the root
    t.Frame(16);
    EXPECT_EQ(values, (std::vector<int32_t>{1, 3}));

    values.clear();
    logic.ProcessEvent(press, nullptr);  // a broadcast runs every matching key
    t.Frame(32);
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_FALSE(CLogicBuilder(t.presentation).Reserve(0x7FFF, 1, 1));
}

TEST(Parameters, TableReadsAndIndexChecks) {
    HookCapture capture;
    CParametersBuilder parameters;
    int32_t key = -1;
    uint64_t value = 1;
    EXPECT_EQ(parameters.GetParameterByIndex(0, key, value), 0u);
    EXPECT_EQ(capture.CountChecks("inIndex < m_Count"), 1);
    ASSERT_TRUE(parameters.Reserve(1));
    ASSERT_TRUE(parameters.AddParam(int32_t(HashName("float")), 42));
    EXPECT_FALSE(parameters.AddParam(1, 1));
    EXPECT_EQ(parameters.GetParameterByIndex(0, key, value), 42u);
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(key, int32_t(HashName("float")));
}
