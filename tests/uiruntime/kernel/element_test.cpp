#include <gtest/gtest.h>

#include <vector>

#include "hookcapture.h"
#include "treebuilder.h"

using namespace Praxa;
using PraxaTest::HookCapture;
using PraxaTest::TestPresentation;

namespace {
struct ChangeLog {
    std::vector<std::pair<uint64_t, uint64_t>> changes;
    static void Record(SAttribute*, uint64_t oldValue, uint64_t newValue, void* userData) {
        static_cast<ChangeLog*>(userData)->changes.emplace_back(oldValue, newValue);
    }
};
}  // namespace

TEST(ElementModel, SetAttributeComparesAll64BitsAndAlwaysPassesStrings) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    ASSERT_TRUE(t.Raw("opacity", 5));
    CString text("abc");
    UAttributeValue stringValue{};
    stringValue.m_String = &text;
    ASSERT_TRUE(t.builder.AddAttribute(PraxaTest::Key("textstring", ATTRIBUTETYPE_STRING), stringValue));
    ChangeLog log;
    ASSERT_TRUE(t.builder.RegisterChangeCallback(root, &ChangeLog::Record, &log));
    t.Frame(0);  // activation marks the root once
    t.Frame(16);

    t.builder.SetAttribute(root, AttributeHash::Opacity, PraxaTest::RawValue(5));
    EXPECT_FALSE(root->m_Flags & ELEMENTFLAG_DIRTY);
    EXPECT_TRUE(log.changes.empty());

    t.builder.SetAttribute(root, AttributeHash::Opacity, PraxaTest::RawValue(5 | (1ull << 40)));  // upper half only
    ASSERT_EQ(log.changes.size(), 1u);
    EXPECT_EQ(log.changes[0].second, 5 | (1ull << 40));
    EXPECT_TRUE(root->m_Flags & ELEMENTFLAG_DIRTY);
    EXPECT_EQ(t.presentation.GetFrameLists().m_Dirty.GetCount(), 1u);

    t.builder.SetAttribute(root, AttributeHash::TextString, stringValue);  // same CString, rewritten in place
    EXPECT_EQ(log.changes.size(), 2u);
    EXPECT_EQ(t.presentation.GetFrameLists().m_Dirty.GetCount(), 1u);  // once per frame

    t.builder.SetAttribute(root, AttributeHash::Fov, PraxaTest::RawValue(1));
    EXPECT_EQ(capture.CountChecks("Failed to retrieve attribute in presentation 'test.xpr'"), 1);
    EXPECT_EQ(log.changes.size(), 2u);

    t.Frame(32);  // the next frame clears the marks
    EXPECT_FALSE(root->m_Flags & ELEMENTFLAG_DIRTY);
    EXPECT_EQ(root->FindAttribute(AttributeHash::Opacity)->m_Key.m_Dirty, 0u);
}

TEST(ElementModel, TimeWindowWithLateEndAndTimeGoingBack) {
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    ASSERT_TRUE(t.Int("endtime", 10000));
    EXPECT_TRUE(root->m_Flags & ELEMENTFLAG_LATEEND);
    struct Step { int32_t time; bool within; } steps[] = {
        {10000, true}, {10001, false}, {12000, false}, {9000, true}, {10001, false},
    };
    for (const auto& s : steps) EXPECT_EQ(t.builder.IsWithinTime(root, s.time), s.within) << s.time;

    SElement* late = t.Node(root, "late");
    ASSERT_TRUE(t.Int("timeoffset", 0));
    EXPECT_EQ(late->m_Flags & (ELEMENTFLAG_TIMEWINDOW | ELEMENTFLAG_HASSTARTTIME), ELEMENTFLAG_TIMEWINDOW);
    SElement* starts = t.Node(root, "starts");
    ASSERT_TRUE(t.Int("timeoffset", 500));
    EXPECT_FALSE(t.builder.IsWithinTime(starts, 499));
    EXPECT_TRUE(t.builder.IsWithinTime(starts, 500));
}

TEST(ElementModel, TreeQueries) {
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* a = t.Node(root, "a", false);
    SElement* b = t.Node(root, "b");
    SElement* grandchild = t.Node(a, "deep");
    EXPECT_EQ(t.builder.FindChild(HashName("root"), nullptr), root);
    EXPECT_EQ(t.builder.FindChild(HashName("b"), nullptr), b);
    EXPECT_EQ(t.builder.FindChild(HashName("deep"), nullptr), nullptr);
    EXPECT_EQ(t.builder.FindChild(HashName("deep"), a), grandchild);
    EXPECT_FALSE(CElementManager::IsAncestor(a, a));
    EXPECT_TRUE(CElementManager::IsAncestor(root, grandchild));
    EXPECT_EQ(CElementManager::GetNext(grandchild), b);

    t.Frame(0);
    CArray<SElement*> children;
    t.builder.GetChildren(root, children, false);
    ASSERT_EQ(children.GetCount(), 1u);
    EXPECT_EQ(children[0], b);
    children.Clear();
    t.builder.GetChildren(root, children, true);
    EXPECT_EQ(children.GetCount(), 2u);
}

TEST(ElementBuilder, AttributesSortedAndLimitsRefusedBeforeWriting) {
    HookCapture capture;
    TestPresentation t(2, 0, 300);
    SElement* root = t.Node(nullptr, "root");
    ASSERT_TRUE(t.Int("scale.x", 1));
    ASSERT_TRUE(t.Int("opacity", 2));
    ASSERT_TRUE(t.Int("opacity", 3));  // same hash: the later one lands in front
    const SAttribute* attributes = root->GetAttributes();
    for (uint32_t i = 1; i < root->m_AttributeCount; ++i)
        EXPECT_LE(attributes[i - 1].m_Key.m_Hash, attributes[i].m_Key.m_Hash);
    const SAttribute* firstOpacity = attributes;
    while (firstOpacity->m_Key.m_Hash != AttributeHash::Opacity) ++firstOpacity;
    EXPECT_EQ(firstOpacity->m_Value.m_Int32, 3);

    SElement* child = t.Node(root, "child", true, 42);  // unknown type code
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_Type, ELEMENTTYPE_UNKNOWN);
    EXPECT_EQ(t.Node(root, "third"), nullptr);  // past the element limit
    SAttributeKey key = PraxaTest::Key("a", ATTRIBUTETYPE_INT32_A);
    int added = 0;
    for (uint32_t i = 0; i < 300; ++i) {
        key.m_Hash = i + 1;
        added += t.builder.AddAttribute(key, PraxaTest::IntValue(int32_t(i)));
    }
    EXPECT_EQ(added, 255);  // the 256th would wrap the byte count
    EXPECT_EQ(child->m_AttributeCount, 255);
    EXPECT_EQ(root->m_AttributeCount, 3);  // locked once the next element began
    EXPECT_FALSE(t.builder.AddAttribute(key, PraxaTest::IntValue(0)));
    EXPECT_GE(capture.checks.size(), 3u);
}

TEST(ElementModel, ActivityWalkFillsTheFrameListsAndSurvivesDeepTrees) {
    TestPresentation t(20001, 0, 1);
    SElement* root = t.Node(nullptr, "root");
    SElement* parent = root;
    for (int i = 0; i < 20000; ++i) parent = t.Node(parent, "link");
    t.Frame(0);
    auto& lists = t.presentation.GetFrameLists();
    EXPECT_EQ(lists.m_Activation.GetCount(), 20001u);
    EXPECT_TRUE(t.builder.GetGlobalActive(parent));

    t.builder.SetFlag(root->m_Child, ELEMENTFLAG_ACTIVE, false);
    t.Frame(16);
    EXPECT_EQ(lists.m_Deactivation.GetCount(), 20000u);
    EXPECT_EQ(lists.m_Traversal.GetCount(), 1u);
    EXPECT_FALSE(t.builder.GetGlobalActive(parent));
}

namespace {
// A change callback that records its id and may unregister another record while being called.
struct Recorder {
    CElementManager* manager;
    SElement* element;
    std::vector<int>* calls;
    int id;
    Recorder* victim;
    static void Call(SAttribute*, uint64_t, uint64_t, void* userData) {
        auto* r = static_cast<Recorder*>(userData);
        r->calls->push_back(r->id);
        if (r->victim) {
            EXPECT_TRUE(r->manager->UnregisterChangeCallback(r->element, &Recorder::Call, r->victim));
        }
    }
};
}  // namespace

TEST(ChangeCallbacks, CalledInOrderAndRecordsRemovedDuringDeliveryAreSkipped) {
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    ASSERT_TRUE(t.Int("opacity", 0));
    std::vector<int> calls;
    Recorder third{&t.builder, root, &calls, 3, nullptr};
    Recorder second{&t.builder, root, &calls, 2, nullptr};
    Recorder first{&t.builder, root, &calls, 1, &third};
    for (Recorder* r : {&first, &second, &third}) ASSERT_TRUE(t.builder.RegisterChangeCallback(root, &Recorder::Call, r));

    t.builder.SetAttribute(root, AttributeHash::Opacity, PraxaTest::IntValue(1));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));  // the third was removed before its turn
    EXPECT_FALSE(t.builder.UnregisterChangeCallback(root, &Recorder::Call, &third));

    calls.clear();
    first.victim = nullptr;
    EXPECT_TRUE(t.builder.UnregisterChangeCallback(root, &Recorder::Call, &first));
    t.builder.SetAttribute(root, AttributeHash::Opacity, PraxaTest::IntValue(2));
    EXPECT_EQ(calls, (std::vector<int>{2}));
    EXPECT_TRUE(t.builder.UnregisterChangeCallback(root, &Recorder::Call, &second));
    EXPECT_FALSE(root->m_Flags & ELEMENTFLAG_CHANGECALLBACKS);
}

TEST(ElementModel, AssociateSwapsIndicesAndSkipsOnesPastTheList) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.builder.AddElement(nullptr, 1, 0, true, ELEMENTTYPE_NODE);
    SElement* a = t.builder.AddElement(root, 2, 2, true, ELEMENTTYPE_NODE);
    SElement* b = t.builder.AddElement(root, 3, 0xFFFFFFFF, true, ELEMENTTYPE_NODE);
    CArray<uint64_t> list("associations");
    for (uint64_t v : {0, 100, 200}) ASSERT_TRUE(list.Push(v));
    t.builder.Associate(list);
    EXPECT_EQ(a->m_Association, 200u);
    EXPECT_EQ(list[2], uint64_t(reinterpret_cast<uintptr_t>(a)));
    EXPECT_EQ(b->m_Association, 0xFFFFFFFFu);
    EXPECT_EQ(capture.checks.size(), 1u);
}
