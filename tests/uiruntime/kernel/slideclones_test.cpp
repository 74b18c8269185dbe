#include <gtest/gtest.h>

#include "hookcapture.h"
#include "treebuilder.h"
#include "uiruntime/Kernel/slideclones.h"

using namespace Praxa;
using PraxaTest::HookCapture;
using PraxaTest::TestPresentation;

namespace {
// root > menu (component: Master, Shown with item active, Hidden with item inactive) > item,
// and root > lone (mentioned by no slide).
struct SlideScene : TestPresentation {
    SElement* root = Node(nullptr, "root");
    SElement* menu = builder.AddComponent(root, HashName("menu"), 0, true, 0);
    SElement* item = Node(menu, "item");
    SElement* lone = Node(root, "lone");
    SlideScene() {
        EXPECT_TRUE(slides.AddSlide(menu, "Master", 0, 0, 0));
        EXPECT_TRUE(slides.AddSlide(menu, "Shown", 0, 0, 1000));
        EXPECT_TRUE(slides.AddSlideElement(item, true));
        EXPECT_TRUE(slides.AddSlide(menu, "Hidden", 0, 0, 2000));
        EXPECT_TRUE(slides.AddSlideElement(item, false));
    }
    bool Active(const SElement* e) const { return e->m_Flags & ELEMENTFLAG_ACTIVE; }
};
}  // namespace

TEST(SlideClones, ACloneOfAnElementRidesOnItsSourceSlidesWithoutOwningThem) {
    SlideScene s;
    CArray<SElement*> sources, clones;
    ASSERT_TRUE(sources.Push(s.item));
    ASSERT_TRUE(s.builder.CloneElements(sources, clones, HashName("item2"), nullptr));
    ASSERT_TRUE(s.slides.CloneSlides(sources, clones));
    const CSlideClones& records = s.slides.GetSlideClones();
    EXPECT_EQ(records.GetNumOwnerlessSlideClones(0), 0u) << "Master does not mention the item";
    EXPECT_EQ(records.GetNumOwnerlessSlideClones(1), 1u);
    EXPECT_EQ(records.GetNumOwnerlessSlideClones(2), 1u);
    EXPECT_EQ(records.GetNumSlideClones(1), 0u);

    s.slides.ExecuteSlide(s.menu, 2);
    EXPECT_FALSE(s.Active(s.item));
    EXPECT_FALSE(s.Active(clones[0]));
    s.slides.ExecuteSlide(s.menu, 1);
    EXPECT_TRUE(s.Active(s.item));
    EXPECT_TRUE(s.Active(clones[0]));

    // An element that no slide mentions brings no records.
    CArray<SElement*> loneSources, loneClones;
    ASSERT_TRUE(loneSources.Push(s.lone));
    ASSERT_TRUE(s.builder.CloneElements(loneSources, loneClones, 0, nullptr));
    ASSERT_TRUE(s.slides.CloneSlides(loneSources, loneClones));
    for (uint32_t slide = 0; slide < 3; ++slide) EXPECT_EQ(records.GetNumOwnerlessSlideClones(slide), slide ? 1u : 0u);
}

TEST(SlideClones, AClonedComponentRunsItsOwnCopiesOfEverySlide) {
    SlideScene s;
    CArray<SElement*> sources, clones;
    ASSERT_TRUE(sources.Push(s.menu));
    ASSERT_TRUE(sources.Push(s.item));
    ASSERT_TRUE(s.builder.CloneElements(sources, clones, HashName("menu2"), nullptr));
    ASSERT_TRUE(s.slides.CloneSlides(sources, clones));
    const CSlideClones& records = s.slides.GetSlideClones();
    for (uint32_t slide = 0; slide < 3; ++slide) {
        ASSERT_EQ(records.GetNumSlideClones(slide), 1u) << slide;
        const SSlideClone* clone = records.GetSlideClone(slide, 0);
        EXPECT_EQ(clone->m_Owner, clones[0]);
        EXPECT_TRUE(clone->HasOwnSlide());
        EXPECT_NE(clone->m_Slide, s.slides.GetSlideEntry(slide, 0)) << "its own copy of the slide record";
        EXPECT_EQ(records.GetSlideClone(slide, 1), nullptr);
        EXPECT_EQ(records.GetNumOwnerlessSlideClones(slide), 0u);
    }

    // The copy drives the cloned item only; the source's slides leave the clone alone.
    s.slides.ExecuteSlide(clones[0], 2);
    EXPECT_FALSE(s.Active(clones[1]));
    EXPECT_TRUE(s.Active(s.item));
    s.slides.ExecuteSlide(s.menu, 1);
    EXPECT_FALSE(s.Active(clones[1]));
    s.slides.ExecuteSlide(clones[0], 1);
    EXPECT_TRUE(s.Active(clones[1]));
}

TEST(SlideClones, PastThePagesRecordsGoOnInAChainWithAWarningEach) {
    HookCapture capture;
    CSlideCloneEntry entry;
    SElement owner{};
    const SSlideEntry slide{};
    for (uint32_t i = 0; i < CSlideCloneEntry::MAX_CLONES + 2; ++i) {
        const SSlideClone clone{nullptr, sizeof(SSlideClone) + sizeof(SSlideEntry), i, &owner, &slide, nullptr};
        ASSERT_TRUE(entry.AddSlideClone(clone));
    }
    EXPECT_EQ(capture.CountLogs("Too many slide clones. Tune MAX_CLONES."), 2);
    EXPECT_EQ(entry.GetSlideClone(3000)->m_SlideIndex, 3000u);
    EXPECT_EQ(entry.GetSlideClone(3001)->m_SlideIndex, 3001u);
    EXPECT_EQ(entry.GetSlideClone(3002), nullptr);
    EXPECT_EQ(entry.GetNumOwnerlessSlideClones(), 0u);

    // Records of the wrong kind and slides past the limit add nothing.
    EXPECT_FALSE(entry.AddOwnerlessSlideClone(SSlideClone{nullptr, sizeof(SSlideClone), 0, &owner, &slide, nullptr}));
    CSlideClones clones;
    clones.Reserve(2);
    EXPECT_FALSE(clones.AddOwnerlessClone(2, SSlideClone{nullptr, sizeof(SSlideClone), 2, nullptr, &slide, nullptr}));
    EXPECT_EQ(clones.GetNumOwnerlessSlideClones(2), 0u);
    EXPECT_EQ(capture.CountChecks("index < m_SlideLimit"), 1);
}
