// The program-wide name map: numbers in order of first use, the empty name, tag sets.
#include <gtest/gtest.h>

#include <algorithm>

#include "zynlib/containers/hashednamemap.h"

namespace {

using ZynLib::HashedNameMap;

TEST(HashedNameMap, NumbersCountUpInOrderOfFirstUse) {
    HashedNameMap map;
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.Find(""), HashedNameMap::InvalidId);
    EXPECT_EQ(map.Find(nullptr, 0), HashedNameMap::InvalidId);
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.Find("dock_m"), 1u);
    EXPECT_EQ(map.Find("dock_s"), 2u);
    EXPECT_EQ(map.Find("dock_m"), 1u);
    EXPECT_EQ(map.Find("dock_mx", 6), 1u);   // the length bounds the name
    EXPECT_EQ(map.GetCount(), 3u);
    EXPECT_EQ(map.GetName(2), "dock_s");
    EXPECT_EQ(map.GetName(0), "");
    EXPECT_EQ(map.GetName(99), "");
}

TEST(HashedNameMap, ParseIdListKeepsASortedSetWithoutDuplicates) {
    HashedNameMap map;
    const uint32_t forbidden = map.Find("walk_forbidden");
    const uint32_t exclude = map.Find("walk_exclude");
    ZynLib::NameIdList ids;
    map.ParseIdList(ids, "walk_exclude  walk_forbidden walk_exclude ");
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], forbidden);
    EXPECT_EQ(ids[1], exclude);
    map.ParseIdList(ids, "");
    EXPECT_EQ(ids.size(), 2u);
    map.ParseIdList(ids, "new_a new_b new_c");
    EXPECT_EQ(ids.size(), 5u);   // beyond the inline room
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_TRUE(HashedNameMap::Contains(ids, map.Find("new_b")));
    EXPECT_FALSE(HashedNameMap::Contains(ids, map.Find("other")));
}

// Scripts and saves may only look names up: an unknown name stays unknown, both alone and
// inside a tag list, and the table does not grow.
TEST(HashedNameMap, LookupsNeverRegister) {
    HashedNameMap map;
    const uint32_t dock = map.Find("dock_m");
    EXPECT_EQ(map.FindExisting("dock_m"), dock);
    EXPECT_EQ(map.FindExisting("dock_x"), HashedNameMap::InvalidId);
    EXPECT_EQ(map.FindExisting(""), HashedNameMap::InvalidId);
    EXPECT_EQ(map.GetCount(), 2u);

    ZynLib::NameIdList ids;
    EXPECT_EQ(map.ParseExistingIdList(ids, " script_tag dock_m  other dock_m"), 2u);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], dock);
    EXPECT_EQ(map.GetCount(), 2u);
    EXPECT_EQ(map.FindExisting("script_tag"), HashedNameMap::InvalidId);
}

}  // namespace
