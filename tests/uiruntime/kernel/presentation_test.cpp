#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hookcapture.h"
#include "treebuilder.h"
#include "uiruntime/Kernel/scriptbridge.h"

using namespace Praxa;
using PraxaTest::HookCapture;
using PraxaTest::TestPresentation;

namespace {
// Records "<element name>:<event name>" for every delivery it is registered for.
struct EventLog {
    std::vector<std::string> deliveries;
    struct Binding {
        EventLog* log;
        std::string label;
    };
    std::vector<std::unique_ptr<Binding>> bindings;

    void Watch(CPresentation& p, SElement* element, const char* elementName, const char* eventName) {
        bindings.push_back(std::make_unique<Binding>(Binding{this, std::string(elementName) + ":" + eventName}));
        EXPECT_TRUE(p.RegisterEventCallback(element, HashEventName(eventName), &EventLog::Deliver, bindings.back().get()));
    }
    static void Deliver(void* userData, const SEventCommand&) {
        auto* b = static_cast<Binding*>(userData);
        b->log->deliveries.push_back(b->label);
    }
};

uint64_t AsValue(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

TEST(Presentation, EventsBubbleToEveryAncestorAheadOfEarlierEntries) {
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* panel = t.Node(root, "panel");
    SElement* button = t.Node(panel, "button");
    EventLog log;
    for (auto [e, n] : {std::pair{root, "root"}, {panel, "panel"}, {button, "button"}}) log.Watch(t.presentation, e, n, "onPress");
    log.Watch(t.presentation, root, "root", "onOther");
    t.Frame(0);

    t.presentation.FireEvent(HashEventName("onPress"), button);
    t.presentation.FireEvent(HashEventName("onOther"), root);
    t.Frame(16);
    EXPECT_EQ(log.deliveries,
              (std::vector<std::string>{"button:onPress", "panel:onPress", "root:onPress", "root:onOther"}));
}

TEST(Presentation, GroupedPointerEventsReachOnlyElementsLeftOrEntered) {
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* panel = t.Node(root, "panel");
    SElement* button = t.Node(panel, "button");
    SElement* other = t.Node(root, "other");
    EventLog log;
    for (auto [e, n] : {std::pair{root, "root"}, {panel, "panel"}, {button, "button"}}) {
        log.Watch(t.presentation, e, n, "onMouseOut");
        log.Watch(t.presentation, e, n, "onGroupedMouseOut");
    }
    t.Frame(0);
    const uint64_t to = AsValue(other);
    t.presentation.FireEvent(EventHash::MouseOut, button, nullptr, &to);
    t.Frame(16);
    std::vector<std::string> grouped;
    int plain = 0;
    for (const auto& d : log.deliveries) {
        if (d.find("Grouped") != std::string::npos)
            grouped.push_back(d);
        else
            ++plain;
    }
    EXPECT_EQ(plain, 3);  // the plain event bubbles through every ancestor
    // The bubbled copy goes to the front first, so the outer grouped event arrives first.
    EXPECT_EQ(grouped, (std::vector<std::string>{"panel:onGroupedMouseOut", "button:onGroupedMouseOut"}));
}

TEST(Presentation, FullQueueRefusesEventsAndReleasesTheirStrings) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    for (uint32_t i = 0; i < CPresentation::QUEUE_CAPACITY; ++i) t.presentation.FireEvent(1, root);
    EXPECT_EQ(t.presentation.GetQueuedCount(), CPresentation::QUEUE_CAPACITY);
    const uint64_t text = AsValue(AK_NEW(CString, "handed over"));
    t.presentation.FireEvent(2, root, &text, nullptr, ATTRIBUTETYPE_STRING);  // released, or the leak check fails
    EXPECT_EQ(t.presentation.GetQueuedCount(), CPresentation::QUEUE_CAPACITY);
    EXPECT_EQ(capture.CountChecks("!IsFull()"), 1);
    t.presentation.ClearEventCommandQueue();
    EXPECT_EQ(t.presentation.GetQueuedCount(), 0u);
}

TEST(Presentation, BubblingIntoAFullQueueIsRefusedWithoutLosingEntries) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* child = t.Node(root, "child");
    t.Frame(0);
    struct Filler {
        CPresentation* p;
        SElement* root;
        static void Fill(void* userData, const SEventCommand&) {
            auto* f = static_cast<Filler*>(userData);
            while (f->p->GetQueuedCount() < CPresentation::QUEUE_CAPACITY) {
                const uint64_t s = AsValue(AK_NEW(CString, "payload"));
                f->p->FireEvent(3, f->root, &s, nullptr, ATTRIBUTETYPE_STRING);
            }
        }
    } filler{&t.presentation, root};
    ASSERT_TRUE(t.presentation.RegisterEventCallback(child, 9, &Filler::Fill, &filler));
    const uint64_t s = AsValue(AK_NEW(CString, "bubbling"));
    t.presentation.FireEvent(9, child, &s, nullptr, ATTRIBUTETYPE_STRING);
    t.presentation.ProcessEventCommandQueue();  // the bubbled copy finds a full queue
    EXPECT_GE(capture.CountChecks("!IsFull()"), 1);
    EXPECT_EQ(t.presentation.GetQueuedCount(), 0u);  // every queued string was released once
}

TEST(Presentation, UnlockingDropsQueuedEventsAndFiresOnUnlockAtTheContract) {
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* contract = t.Node(root, "UIContract");
    EventLog log;
    log.Watch(t.presentation, contract, "UIContract", "onUnlock");
    log.Watch(t.presentation, contract, "UIContract", "onEarly");
    t.Frame(0);
    t.presentation.SetUpdateLock(false);  // not locked: nothing happens
    EXPECT_EQ(t.presentation.GetQueuedCount(), 0u);

    t.presentation.FireEvent(HashEventName("onEarly"), contract);
    t.presentation.SetUpdateLock(true);
    t.presentation.FireEvent(HashEventName("onEarly"), contract);  // ignored while locked
    t.Frame(16);                                                    // frozen
    EXPECT_TRUE(log.deliveries.empty());
    t.presentation.SetUpdateLock(false);
    t.Frame(32);
    EXPECT_EQ(log.deliveries, (std::vector<std::string>{"UIContract:onUnlock"}));
}

TEST(Presentation, RunawayCascadeStopsAtTheLoopLimit) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    t.Frame(0);
    struct Echo {
        CPresentation* p;
        SElement* e;
        static void Again(void* userData, const SEventCommand& event) {
            auto* echo = static_cast<Echo*>(userData);
            echo->p->FireEvent(event.m_NameHash, echo->e);
        }
    } echo{&t.presentation, root};
    ASSERT_TRUE(t.presentation.RegisterEventCallback(root, 5, &Echo::Again, &echo));
    t.presentation.FireEvent(5, root);
    t.presentation.ProcessEventCommandQueue();
    EXPECT_EQ(capture.CountLogs("ProcessEventCommandQueue has exceeded maximum loop count"), 1);
    EXPECT_EQ(t.presentation.GetQueuedCount(), 0u);
}

TEST(Presentation, CommandsRunInQueueOrderAndSkipInactiveElements) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    ASSERT_TRUE(t.Int("opacity", 0));
    SElement* sleeping = t.Component(root, "sleeping", 3, false);
    t.Frame(0);
    std::vector<int32_t> values;
    auto record = [](SAttribute* a, uint64_t, uint64_t, void* userData) {
        static_cast<std::vector<int32_t>*>(userData)->push_back(a->m_Value.m_Int32);
    };
    ASSERT_TRUE(t.builder.RegisterChangeCallback(root, record, &values));
    for (uint64_t v : {3u, 1u, 2u}) {
        const uint64_t key = AttributeHash::Opacity;
        t.presentation.FireCommand(CommandHash::SetProperty, root, &key, &v);
    }
    const uint64_t slide = 2;
    t.presentation.FireCommand(CommandHash::GotoSlide, sleeping, &slide);  // reaches the inactive component
    t.presentation.FireCommand(CommandHash::Play, sleeping);                // does not
    t.presentation.FireCommand(HashEventName("COMMAND_UNKNOWN"), root);
    t.Frame(16);
    EXPECT_EQ(values, (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(capture.CountLogs("A slidechange command was queued in 'test.xpr' for the inactive element"), 1);
    EXPECT_EQ(capture.CountLogs("A command was queued in 'test.xpr' for the inactive element"), 1);
    EXPECT_EQ(capture.CountLogs("Command not implemented"), 1);
}

TEST(Components, SlideStepsClampAndPlayThroughQueuesOneSlideChange) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* c = t.Component(root, "menu", 4);
    CComponentManager& components = t.presentation.GetComponentManager();
    t.Frame(0);  // activation enters slide 1
    EXPECT_EQ(components.GetCurrentSlideIndex(c), 1u);
    components.BackSlide(c);  // previous slide is still 0
    EXPECT_EQ(capture.CountLogs("GotoSlide: Index out of range"), 1);
    components.PreviousSlide(c, 1);
    EXPECT_EQ(components.GetCurrentSlideIndex(c), 1u);
    components.NextSlide(c, 5);
    EXPECT_EQ(components.GetCurrentSlideIndex(c), 3u);
    components.NextSlide(c, 1);
    EXPECT_EQ(components.GetCurrentSlideIndex(c), 3u);
    components.PreviousSlide(c, 3);
    EXPECT_EQ(components.GetCurrentSlideIndex(c), 1u);
    EXPECT_EQ(components.GetComponent(root), nullptr);  // a plain element is no component

    components.SetTimePolicy(c, 100, 1, false, true);
    t.Frame(50);
    t.Frame(150);  // the play ends in this frame
    EXPECT_EQ(t.presentation.GetQueuedCount(), 1u);
    t.Frame(160);
    EXPECT_EQ(components.GetCurrentSlideIndex(c), 2u);
}

TEST(Presentation, TheElevenCommandsRunInQueueOrderInOneFrame) {
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    ASSERT_TRUE(t.Int("opacity", 0));
    SElement* menu = t.builder.AddComponent(root, HashName("menu"), 0, true, 0);
    for (const char* name : {"Master", "S1", "S2", "S3"}) ASSERT_TRUE(t.slides.AddSlide(menu, name, 0, 0, 1000));
    CComponentManager& components = t.presentation.GetComponentManager();
    t.Frame(0);

    // Each marker (a SetProperty) records what the commands before it left behind.
    struct Log {
        CComponentManager* components;
        SElement* menu;
        std::vector<std::string> lines;
    } log{&components, menu, {}};
    auto marker = [](SAttribute* a, uint64_t, uint64_t, void* self) {
        auto& l = *static_cast<Log*>(self);
        l.lines.push_back(std::to_string(a->m_Value.m_Int32) + ": slide " +
                          std::to_string(l.components->GetCurrentSlideIndex(l.menu)) +
                          (l.components->IsPaused(l.menu) ? " paused" : "") + " t" +
                          std::to_string(l.components->GetTime(l.menu)));
    };
    ASSERT_TRUE(t.builder.RegisterChangeCallback(root, marker, &log));
    ASSERT_TRUE(t.presentation.RegisterEventCallback(
        root, HashEventName("onPing"),
        [](void* self, const SEventCommand&) { static_cast<Log*>(self)->lines.push_back("event onPing"); }, &log));
    struct Bridge : IScriptBridge {
        Log* log = nullptr;
        void Release() override {}
        void SetPendingScript(const char*) override {}
        void LoadBehavior(SElement*, const char*) override {}
        void Update() override {}
        void ProcessCustomActions(const SEventCommand& action) override {
            log->lines.push_back("custom " + std::to_string(action.m_Value1) + "-" + std::to_string(action.m_Value2));
        }
    };
    Bridge bridge;  // the presentation's Release of it does nothing
    bridge.log = &log;
    t.presentation.SetScriptBridge(&bridge);

    int32_t next = 1;
    auto mark = [&] {
        const uint64_t key = AttributeHash::Opacity, value = uint64_t(next++);
        t.presentation.FireCommand(CommandHash::SetProperty, root, &key, &value);
    };
    const uint64_t two = 2, time = 250, s1 = HashName("S1"), ping = HashEventName("onPing"), first = 4, last = 6;
    t.presentation.FireCommand(CommandHash::GotoSlide, menu, &two);
    mark();
    t.presentation.FireCommand(CommandHash::GotoNextSlide, menu);
    mark();
    t.presentation.FireCommand(CommandHash::GotoPreviousSlide, menu);
    mark();
    t.presentation.FireCommand(CommandHash::BackSlide, menu);
    mark();
    t.presentation.FireCommand(CommandHash::GotoSlideName, menu, &s1);
    mark();
    t.presentation.FireCommand(CommandHash::Pause, menu);
    t.presentation.FireCommand(CommandHash::GotoTime, menu, &time);
    mark();
    t.presentation.FireCommand(CommandHash::Play, menu);
    mark();
    t.presentation.FireCommand(CommandHash::FireEvent, root, &ping);
    t.presentation.FireCommand(CommandHash::CustomAction, root, &first, &last);
    t.Frame(0);
    t.presentation.SetScriptBridge(nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1: slide 2 t0", "2: slide 3 t0", "3: slide 2 t0", "4: slide 3 t0",
                                                   "5: slide 1 t0", "6: slide 1 paused t250", "7: slide 1 t250",
                                                   "custom 4-6", "event onPing"}));
}
