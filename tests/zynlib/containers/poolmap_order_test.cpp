// The pool map's order: key comparisons, lookups and bounds, value initialisation.
#include "poolmaptesting.h"

namespace {

TEST(PoolSet, IteratesSignedKeysAscending) {
    ZynTL::poolset<int32_t> set;
    for (int32_t key : {5, -1, INT32_MAX, 0, -100, INT32_MIN, 7})
        set.insert(key);
    EXPECT_EQ(std::vector<int32_t>(set.begin(), set.end()),
              (std::vector<int32_t>{INT32_MIN, -100, -1, 0, 5, 7, INT32_MAX}));
    EXPECT_EQ(std::vector<int32_t>(set.rbegin(), set.rend()),
              (std::vector<int32_t>{INT32_MAX, 7, 5, 0, -1, -100, INT32_MIN}));
    EXPECT_TRUE(TreeIsSound(set));
}

static_assert(std::bidirectional_iterator<ZynTL::poolmap<uint64_t, uint64_t>::iterator>);
static_assert(std::bidirectional_iterator<ZynTL::poolmap<uint64_t, uint64_t>::const_iterator>);
static_assert(std::bidirectional_iterator<ZynTL::poolset<int32_t>::iterator>);
static_assert(std::is_same_v<decltype(*std::declval<ZynTL::poolset<int32_t>::iterator>()), const int32_t&>);
static_assert(std::is_same_v<decltype(*std::declval<ZynTL::poolmap<int32_t, int32_t>::iterator>()),
                             std::pair<const int32_t, int32_t>&>);

TEST(PoolSet, FollowsTheGivenComparison) {
    ZynTL::poolset<int32_t, std::greater<int32_t>> set{std::greater<int32_t>()};
    for (int32_t key : {2, -4, 9, 0})
        set.insert(key);
    EXPECT_EQ(std::vector<int32_t>(set.begin(), set.end()), (std::vector<int32_t>{9, 2, 0, -4}));
    EXPECT_EQ(*set.lower_bound(1), 0);
    EXPECT_TRUE(TreeIsSound(set));
}

TEST(PoolSet, IteratesIdentifierKeysUnsigned) {
    ZynTL::poolset<uint64_t> set;
    for (uint64_t key : {uint64_t(1) << 63, uint64_t(3), UINT64_MAX, uint64_t(0)})
        set.insert(key);
    EXPECT_EQ(std::vector<uint64_t>(set.begin(), set.end()),
              (std::vector<uint64_t>{0, 3, uint64_t(1) << 63, UINT64_MAX}));
}

TEST(PoolMap, PairKeysOrderLexicographically) {
    ZynTL::poolmap<std::pair<uint64_t, uint32_t>, uint32_t> map;
    for (auto key : {std::pair<uint64_t, uint32_t>{2, 1}, {1, 9}, {2, 0}, {1, 3}})
        map.insert(key);
    std::vector<std::pair<uint64_t, uint32_t>> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
        EXPECT_EQ(value, 0u);
    }
    EXPECT_EQ(keys, (std::vector<std::pair<uint64_t, uint32_t>>{{1, 3}, {1, 9}, {2, 0}, {2, 1}}));
}

TEST(PoolMap, LookupsFindKeysAndBounds) {
    ZynTL::poolmap<int32_t, int32_t> map;
    for (int32_t key : {10, 20, 30})
        map[key] = key * 2;
    struct Case { int32_t key; bool found; int32_t lowerBound; int32_t upperBound; } cases[] = {
        // 0 stands for end.
        {5, false, 10, 10}, {10, true, 10, 20}, {15, false, 20, 20}, {30, true, 30, 0}, {31, false, 0, 0},
    };
    const auto& view = map;
    auto keyOr0 = [&](auto it) { return it == view.end() ? 0 : it->first; };
    for (const auto& c : cases) {
        EXPECT_EQ(view.find(c.key) != view.end(), c.found) << c.key;
        EXPECT_EQ(view.contains(c.key), c.found) << c.key;
        EXPECT_EQ(keyOr0(view.lower_bound(c.key)), c.lowerBound) << c.key;
        EXPECT_EQ(keyOr0(view.upper_bound(c.key)), c.upperBound) << c.key;
    }
    EXPECT_EQ(map.find(20)->second, 40);
    EXPECT_EQ((--map.end())->first, 30);
}

TEST(PoolMap, NewValuesAreValueInitialised) {
    struct Record {
        int32_t index = -1;
        uint64_t other;
    };
    ZynTL::poolmap<int32_t, Record> records;
    EXPECT_EQ(records[4].index, -1);
    EXPECT_EQ(records[4].other, 0u);
    ZynTL::poolmap<uint64_t, uint64_t> numbers;
    EXPECT_EQ(numbers[9], 0u);
    ZynTL::poolmap<uint64_t, std::vector<int>> lists;
    EXPECT_TRUE(lists[3].empty());
}

}  // namespace
