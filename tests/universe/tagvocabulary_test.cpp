// The engine's tag vocabulary: fixed numbers in registration order, its sets, and names that
// libraries registered earlier keeping theirs.
#include <gtest/gtest.h>

#include <algorithm>

#include "universe/tagvocabulary.h"

namespace {

using ZynLib::HashedNameMap;

TEST(TagVocabulary, NumbersFollowTheFixedOrder) {
    HashedNameMap tags;
    U::TagVocabulary::Register(tags);
    EXPECT_EQ(tags.GetCount(), 459u);   // 458 names and the empty one
    EXPECT_EQ(tags.FindExisting("1"), 1u);
    EXPECT_EQ(tags.GetName(2), "2");
    EXPECT_EQ(tags.FindExisting("largetorpedo"), 431u);
    EXPECT_EQ(tags.FindExisting("basic"), 432u);
    EXPECT_EQ(tags.FindExisting("customgamestart"), 458u);
    EXPECT_EQ(U::TagVocabulary::CameraAnchorScene(), tags.FindExisting("cameraanchorscene"));

    const ZynLib::NameIdList& docks = U::TagVocabulary::DockSizes();
    ASSERT_EQ(docks.size(), 5u);
    EXPECT_TRUE(std::is_sorted(docks.begin(), docks.end()));
    EXPECT_TRUE(HashedNameMap::Contains(docks, tags.FindExisting("dock_xl")));
    EXPECT_EQ(U::TagVocabulary::CrateSizes().size(), 3u);
    EXPECT_EQ(U::TagVocabulary::WalkingRestrictions().size(), 6u);
    EXPECT_TRUE(HashedNameMap::Contains(U::TagVocabulary::WalkingRestrictions(), tags.FindExisting("transporter")));

    // A second registration changes nothing.
    U::TagVocabulary::Register(tags);
    EXPECT_EQ(tags.GetCount(), 459u);
    EXPECT_EQ(U::TagVocabulary::DockSizes().size(), 5u);
}

TEST(TagVocabulary, NamesKnownBeforeKeepTheirNumbers) {
    HashedNameMap tags;
    const uint32_t early = tags.Find("dock_m");
    U::TagVocabulary::Register(tags);
    EXPECT_EQ(early, 1u);
    EXPECT_EQ(tags.FindExisting("dock_m"), early);
    EXPECT_EQ(tags.GetCount(), 459u);
    EXPECT_TRUE(HashedNameMap::Contains(U::TagVocabulary::DockSizes(), early));
}

}  // namespace
