#include <gtest/gtest.h>

#include <vector>

#include "hookcapture.h"
#include "treebuilder.h"

using namespace Praxa;
using PraxaTest::HookCapture;
using PraxaTest::TestPresentation;

namespace {
// root > panel(text "hi", opacity) > {a, b}, and root > other.
struct CloneScene : TestPresentation {
    SElement* root = Node(nullptr, "root");
    SElement* panel = Node(root, "panel");
    SElement* a = nullptr;
    SElement* b = nullptr;
    SElement* other = nullptr;
    CString* text = nullptr;
    CloneScene() {
        CStringManager& strings = presentation.GetStringManager();
        EXPECT_TRUE(strings.Reserve(1));
        text = strings.AddString();
        text->Set("hi");
        UAttributeValue value{};
        value.m_String = text;
        EXPECT_TRUE(builder.AddAttribute(PraxaTest::Key("textstring", ATTRIBUTETYPE_STRING), value));
        EXPECT_TRUE(Int("opacity", 1));
        a = Node(panel, "a");
        b = Node(panel, "b");
        other = Node(root, "other");
    }
    void Subtree(CArray<SElement*>& out) {
        for (SElement* e : {panel, a, b}) EXPECT_TRUE(out.Push(e));
    }
};

bool InSet(const SElement* e, const CArray<SElement*>& set) {
    for (const SElement* s : set)
        if (s == e) return true;
    return false;
}
}  // namespace

TEST(ElementClone, CopiesLinkOnlyAmongThemselvesAndOwnTheirStrings) {
    CloneScene s;
    s.Frame(0);
    s.builder.SetAttribute(s.panel, AttributeHash::Opacity, PraxaTest::IntValue(5));  // the source is dirty now
    CArray<SElement*> sources, clones;
    s.Subtree(sources);
    ASSERT_TRUE(s.builder.CloneElements(sources, clones, HashName("panel2"), nullptr));
    ASSERT_EQ(clones.GetCount(), 3u);
    SElement* top = clones[0];
    EXPECT_EQ(top->m_Parent, s.root);
    EXPECT_EQ(s.other->m_Sibling, top);  // appended after the last child
    EXPECT_EQ(top->m_Sibling, nullptr);
    EXPECT_EQ(top->m_NameHash, HashName("panel2"));
    for (SElement* c : clones) {
        EXPECT_FALSE(InSet(c, sources));
        EXPECT_TRUE(c->m_Flags & ELEMENTFLAG_CLONE);
        EXPECT_FALSE(c->m_Flags & (ELEMENTFLAG_DIRTY | ELEMENTFLAG_GLOBALACTIVE));  // fresh until the next walk
        for (SElement* link : {c->m_Child, c->m_Sibling}) EXPECT_TRUE(!link || InSet(link, clones));
        EXPECT_TRUE(c == top || InSet(c->m_Parent, clones));
    }
    EXPECT_EQ(top->FindAttribute(AttributeHash::Opacity)->m_Key.m_Dirty, 0u);
    CString* copyText = top->FindNonConstAttribute(AttributeHash::TextString)->m_Value.m_String;
    ASSERT_NE(copyText, s.text);
    copyText->Set("changed");
    EXPECT_STREQ(s.text->GetCString(), "hi");

    s.Frame(16);  // the copies join the activity walk
    EXPECT_TRUE(s.builder.GetGlobalActive(clones[2]));
}

TEST(ElementClone, RefusesSourcesThatAreNoWholeSubtree) {
    HookCapture capture;
    CloneScene s;
    CArray<SElement*> sources, clones;
    for (SElement* e : {s.panel, s.a}) ASSERT_TRUE(sources.Push(e));  // b is missing
    EXPECT_FALSE(s.builder.CloneElements(sources, clones, 0, nullptr));
    sources.Clear();
    for (SElement* e : {s.panel, s.other}) ASSERT_TRUE(sources.Push(e));  // other lies outside
    EXPECT_FALSE(s.builder.CloneElements(sources, clones, 0, nullptr));
    EXPECT_EQ(clones.GetCount(), 0u);
    EXPECT_EQ(s.other->m_Sibling, nullptr);
}

TEST(ElementClone, ClonesGetTheirOwnTracksAndLogicFoundByTarget) {
    CloneScene s;
    CAnimationBuilder& animation = s.presentation.GetAnimationBuilder();
    ASSERT_TRUE(animation.Reserve(1, 2));
    ASSERT_NE(animation.AddTrack(s.a, AttributeHash::Opacity, true, false), CAnimationBuilder::INVALID_TRACK);
    ASSERT_TRUE(animation.AddKey(0, 1, 0, 0, 0, 0));
    CLogicBuilder& logic = s.presentation.GetLogicBuilder();
    ASSERT_TRUE(logic.Reserve(1, 1, 2));
    ASSERT_TRUE(logic.AddTriggerElement(s.panel));
    ASSERT_TRUE(logic.AddTriggerEvent(HashEventName("onPress")));
    ASSERT_NE(logic.AddAction(s.panel, s.panel, CommandHash::SetProperty, AttributeHash::Opacity, 7, true),
              CLogicBuilder::INVALID_ACTION);
    ASSERT_NE(logic.AddAction(s.root, s.root, CommandHash::Pause, 0, 0, true), CLogicBuilder::INVALID_ACTION);

    CArray<SElement*> sources, clones;
    s.Subtree(sources);
    ASSERT_TRUE(s.builder.CloneElements(sources, clones, 0, nullptr));
    ASSERT_TRUE(animation.CloneTracks(sources, clones));
    ASSERT_TRUE(logic.CloneLogic(sources, clones));
    EXPECT_EQ(logic.GetCloneBlockCount(), 1u);  // only the action the panel owns

    s.Frame(0);
    std::vector<int32_t> values;
    auto record = [](SAttribute* attribute, uint64_t, uint64_t, void* userData) {
        static_cast<std::vector<int32_t>*>(userData)->push_back(attribute->m_Value.m_Int32);
    };
    ASSERT_TRUE(s.builder.RegisterChangeCallback(clones[0], record, &values));
    s.presentation.FireEvent(HashEventName("onPress"), clones[0]);
    s.Frame(16);
    EXPECT_EQ(values, (std::vector<int32_t>{7}));  // the clone's own rule, aimed at the clone
    EXPECT_EQ(s.panel->FindAttribute(AttributeHash::Opacity)->m_Value.m_Int32, 1);

    animation.SetActive(clones[1], 0, false);  // the clone's track, not the source's
    EXPECT_TRUE(animation.GetTrack(0)->m_State & STrack::STATE_ACTIVE);
}

TEST(Contracts, RecordsOfDifferentSizesAreFoundByIndex) {
    HookCapture capture;
    TestPresentation t;
    SElement* root = t.Node(nullptr, "root");
    SElement* contract = t.Node(root, "UIContract");
    CString names[3] = {CString("onShow"), CString("onHide"), CString("onTick")};
    CContractBuilder& contracts = t.presentation.GetContractBuilder();
    ASSERT_TRUE(contracts.Reserve(3, 3));
    ASSERT_TRUE(contracts.AddContract(root, 2));
    EXPECT_FALSE(contracts.AddContract(root, 0));  // the first one still owes its names
    ASSERT_TRUE(contracts.AddEventName(&names[0]));
    ASSERT_TRUE(contracts.AddEventName(&names[1]));
    EXPECT_FALSE(contracts.AddEventName(&names[2]));  // more names than declared
    ASSERT_TRUE(contracts.AddContract(contract, 0));
    ASSERT_TRUE(contracts.AddContract(root, 1));
    ASSERT_TRUE(contracts.AddEventName(&names[2]));

    CArray<const CString*> found("names");
    EXPECT_EQ(contracts.GetContractByIndex(1, &found), contract);
    EXPECT_EQ(found.GetCount(), 0u);
    EXPECT_EQ(contracts.GetContractByIndex(2, &found), root);
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_EQ(found[0], &names[2]);
    EXPECT_EQ(contracts.GetContractByIndex(3, nullptr), nullptr);
    EXPECT_EQ(capture.CountChecks("inContractIndex < m_ContractCount"), 1);
}
