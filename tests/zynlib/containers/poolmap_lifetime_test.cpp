// The lifetime of pool map values: destruction, throwing construction, heap strings, and
// the fixed map's inline nodes.
#include "poolmaptesting.h"

namespace {

TEST_F(PoolMapCounted, ValuesAreDestroyedByEraseClearAndDestruction) {
    {
        ZynTL::poolmap<uint64_t, Counted> map;
        for (uint64_t key = 0; key < 40; ++key)
            map[key];
        EXPECT_EQ(Counted::live, 40);
        map.erase(3);
        map.erase(map.begin());
        EXPECT_EQ(Counted::live, 38);
        {
            const ZynTL::poolmap<uint64_t, Counted> copy(map);
            EXPECT_EQ(Counted::live, 76);
        }
        EXPECT_EQ(Counted::live, 38);
        map.clear();
        EXPECT_EQ(Counted::live, 0);
        for (uint64_t key = 0; key < 50; ++key)
            map[key];
        EXPECT_EQ(Counted::live, 50);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST_F(PoolMapCounted, ThrowingValueConstructionLeavesTheMapAsItWas) {
    ZynTL::poolmap<uint64_t, Counted> map;
    for (uint64_t key = 0; key < 4; ++key)
        map[key];
    const TreeLinks* freeHead = Access::Head(map).right;
    Counted::throwAfter = 0;
    EXPECT_THROW(map.insert(10), std::runtime_error);
    EXPECT_EQ(map.size(), 4u);
    EXPECT_FALSE(map.contains(10));
    // The block taken for the failed node stays in the pool; the node went back to its front.
    EXPECT_EQ(map.capacity(), 8u);
    EXPECT_NE(Access::Head(map).right, freeHead);
    EXPECT_TRUE(TreeIsSound(map));

    using CountedMap = ZynTL::poolmap<uint64_t, Counted>;
    Counted::throwAfter = 2;
    EXPECT_THROW(CountedMap{map}, std::runtime_error);
    Counted::throwAfter = -1;
    EXPECT_EQ(Counted::live, 4);
}

TEST(PoolMap, StringValuesSurviveChurn) {
    // Under AddressSanitizer a value leaked by erase, clear, copy or destruction fails the run.
    ZynTL::poolmap<std::string, std::string> map;
    for (int i = 0; i < 300; ++i)
        map[std::string(30, char('a' + i % 26)) + std::to_string(i)] = std::string(50, 'v');
    for (auto it = map.begin(); it != map.end();)
        it = (it->first.size() % 2) ? map.erase(it) : std::next(it);
    ZynTL::poolmap<std::string, std::string> copy(map);
    map.clear();
    copy.erase(copy.begin());
    EXPECT_TRUE(TreeIsSound(copy));
}

TEST(FixedMap, FirstNodesLiveInsideTheContainer) {
    ZynTL::fixedmap<uint64_t, uint64_t, 50> map;
    EXPECT_EQ(map.capacity(), 50u);
    EXPECT_TRUE(TreeIsSound(map, 50));
    for (uint64_t key = 0; key < 50; ++key) {
        const auto* element = reinterpret_cast<const std::byte*>(&*map.insert(key).first);
        const auto* self = reinterpret_cast<const std::byte*>(&map);
        ASSERT_TRUE(element >= self && element < self + sizeof(map)) << key;
    }
    EXPECT_TRUE(Access::BlockSizes(map).empty());
    map.insert(50);
    EXPECT_EQ(Access::BlockSizes(map), (std::vector<uint64_t>{50}));
    EXPECT_EQ(map.capacity(), 100u);
    for (uint64_t key = 51; key < 101; ++key)
        map.insert(key);
    EXPECT_EQ(Access::BlockSizes(map), (std::vector<uint64_t>{100, 50}));
    EXPECT_TRUE(TreeIsSound(map, 50));

    map.clear();
    EXPECT_EQ(Access::BlockSizes(map), (std::vector<uint64_t>{100}));
    EXPECT_EQ(map.capacity(), 150u);
    EXPECT_TRUE(TreeIsSound(map, 50));
    // The inline nodes are handed out first again.
    const auto* self = reinterpret_cast<const std::byte*>(&map);
    const auto* element = reinterpret_cast<const std::byte*>(&*map.insert(7).first);
    EXPECT_TRUE(element >= self && element < self + sizeof(map));
}

TEST_F(PoolMapCounted, FixedMapDestroysInlineAndBlockValues) {
    {
        ZynTL::fixedmap<uint64_t, Counted, 4> map;
        for (uint64_t key = 0; key < 10; ++key)
            map[key];
        EXPECT_EQ(Counted::live, 10);
        ZynTL::fixedmap<uint64_t, Counted, 4> copy(map);
        EXPECT_EQ(Counted::live, 20);
        EXPECT_TRUE(TreeIsSound(copy, 4));
        ZynTL::fixedmap<uint64_t, Counted, 4> moved(std::move(copy));  // copies: inline nodes stay put
        EXPECT_EQ(Counted::live, 30);
        copy = map;
        EXPECT_EQ(Counted::live, 30);
        EXPECT_TRUE(TreeIsSound(copy, 4));
        map.erase(2);
        map.clear();
        EXPECT_EQ(Counted::live, 20);
    }
    EXPECT_EQ(Counted::live, 0);
}

}  // namespace
