// The pool map's pool: growth by blocks, node layout and reuse, clear and copy rules.
#include "poolmaptesting.h"

namespace {

TEST(PoolMap, CapacityGrowsByBlocksOfFourThenDoubles) {
    struct Case { int inserts; uint64_t capacity; std::vector<uint64_t> blocks; } cases[] = {
        {0, 0, {}},
        {1, 4, {4}},
        {4, 4, {4}},
        {5, 8, {4, 4}},
        {8, 8, {4, 4}},
        {9, 16, {8, 4, 4}},
        {16, 16, {8, 4, 4}},
        {17, 32, {16, 8, 4, 4}},
        {33, 64, {32, 16, 8, 4, 4}},
    };
    for (const auto& c : cases) {
        ZynTL::poolmap<uint64_t, uint64_t> map;
        for (int i = 0; i < c.inserts; ++i)
            EXPECT_TRUE(map.insert(uint64_t(i) * 11).second);
        EXPECT_EQ(map.size(), size_t(c.inserts)) << c.inserts;
        EXPECT_EQ(map.capacity(), c.capacity) << c.inserts;
        EXPECT_EQ(Access::BlockSizes(map), c.blocks) << c.inserts;
        EXPECT_TRUE(TreeIsSound(map)) << c.inserts;
    }
}

TEST(PoolMap, BlocksAreCacheLineAlignedWithNodesBehindAFourWordHeader) {
    ZynTL::poolmap<uint64_t, uint64_t> map;
    const auto first = map.insert(7).first;
    const auto* block = static_cast<const std::byte*>(Access::NewestBlock(map));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    // A fresh block hands out its nodes in address order, the first right behind the header.
    EXPECT_EQ(reinterpret_cast<const std::byte*>(Access::NodeOf(first)), block + 32);
    // Node size: three links, the colour word padded to 8, and a 16-byte element.
    const auto second = map.insert(8).first;
    EXPECT_EQ(reinterpret_cast<const std::byte*>(Access::NodeOf(second)), block + 32 + 48);
}

// The element sits at its natural alignment right behind the 32-bit colour word.
TEST(PoolMap, ElementFollowsTheColourWord) {
    struct Case { const char* what; ptrdiff_t offset; ptrdiff_t expected; } cases[] = {
        {"set of 32-bit keys", [] {
             ZynTL::poolset<uint32_t> set;
             auto it = set.insert(1).first;
             return reinterpret_cast<const char*>(&*it) - reinterpret_cast<const char*>(Access::NodeOf(it));
         }(), 28},
        {"map of 32-bit keys to 4-byte values", [] {
             ZynTL::poolmap<uint32_t, int32_t> map;
             auto it = map.insert(1).first;
             return reinterpret_cast<const char*>(&*it) - reinterpret_cast<const char*>(Access::NodeOf(it));
         }(), 28},
        {"set of 64-bit keys", [] {
             ZynTL::poolset<uint64_t> set;
             auto it = set.insert(1).first;
             return reinterpret_cast<const char*>(&*it) - reinterpret_cast<const char*>(Access::NodeOf(it));
         }(), 32},
        {"map of 32-bit keys to 64-bit values", [] {
             ZynTL::poolmap<uint32_t, uint64_t> map;
             auto it = map.insert(1).first;
             return reinterpret_cast<const char*>(&*it) - reinterpret_cast<const char*>(Access::NodeOf(it));
         }(), 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.offset, c.expected) << c.what;
}

TEST(PoolMap, DuplicateInsertReturnsTheExistingNodeAndChangesNothing) {
    ZynTL::poolmap<uint64_t, uint64_t> map;
    for (uint64_t key : {10, 20, 30, 40, 50})
        map[key] = key + 1;
    const auto& head = Access::Head(map);
    const TreeLinks* freeHead = head.right;
    const auto existing = map.find(30);

    const auto [it, inserted] = map.insert(30);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(it, existing);
    EXPECT_EQ(it->second, 31u);
    EXPECT_FALSE(map.insert(30, 99).second);
    EXPECT_EQ(map.find(30)->second, 31u);
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map.capacity(), 8u);
    EXPECT_EQ(head.right, freeHead);
    EXPECT_TRUE(TreeIsSound(map));
}

TEST(PoolMap, ErasingTheLeftmostMovesBegin) {
    ZynTL::poolmap<int32_t, int32_t> map;
    for (int32_t key : {5, 3, 8, 1, 4})
        map.insert(key);
    auto next = map.erase(map.begin());
    EXPECT_EQ(next, map.begin());
    EXPECT_EQ(map.begin()->first, 3);
    EXPECT_EQ(map.erase(3), 1u);
    EXPECT_EQ(map.begin()->first, 4);
    EXPECT_EQ(map.erase(3), 0u);
    EXPECT_TRUE(TreeIsSound(map));
}

TEST(PoolMap, ErasingTheOnlyElementLeavesAnEmptyHeader) {
    ZynTL::poolmap<uint64_t, uint64_t> map;
    map.insert(42);
    EXPECT_EQ(map.erase(map.begin()), map.end());
    const auto& head = Access::Head(map);
    EXPECT_EQ(head.left, nullptr);
    EXPECT_EQ(head.leftmost, static_cast<const TreeLinks*>(&head));
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.capacity(), 4u);
    EXPECT_TRUE(TreeIsSound(map));
}

TEST(PoolMap, ErasedNodesAreHandedOutAgainLastInFirstOut) {
    ZynTL::poolmap<uint64_t, uint64_t> map;
    for (uint64_t key = 0; key < 6; ++key)
        map.insert(key);
    const auto* second = &*map.find(2);
    const auto* fourth = &*map.find(4);
    map.erase(2);
    map.erase(4);
    EXPECT_EQ(&*map.insert(100).first, fourth);
    EXPECT_EQ(&*map.insert(101).first, second);
    EXPECT_EQ(map.capacity(), 8u);
    EXPECT_TRUE(TreeIsSound(map));
}

TEST(PoolMap, ClearKeepsOnlyTheNewestBlock) {
    ZynTL::poolmap<uint64_t, uint64_t> map;
    for (uint64_t key = 0; key < 17; ++key)
        map.insert(key);
    ASSERT_EQ(Access::BlockSizes(map), (std::vector<uint64_t>{16, 8, 4, 4}));
    const void* newest = Access::NewestBlock(map);

    map.clear();
    EXPECT_EQ(map.capacity(), 16u);
    EXPECT_EQ(Access::BlockSizes(map), (std::vector<uint64_t>{16}));
    EXPECT_EQ(Access::NewestBlock(map), newest);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_TRUE(TreeIsSound(map));

    // The kept block serves the next 16 insertions in address order; the 17th doubles the pool.
    const auto* firstNode = static_cast<const std::byte*>(newest) + 32;
    EXPECT_EQ(reinterpret_cast<const std::byte*>(Access::NodeOf(map.insert(9).first)), firstNode);
    for (uint64_t key = 10; key < 25; ++key)
        map.insert(key);
    EXPECT_EQ(map.capacity(), 16u);
    map.insert(99);
    EXPECT_EQ(map.capacity(), 32u);
    EXPECT_TRUE(TreeIsSound(map));
}

TEST(PoolMap, ClearOfAnEmptyMapKeepsEveryBlock) {
    ZynTL::poolmap<uint64_t, uint64_t> map;
    for (uint64_t key = 0; key < 17; ++key)
        map.insert(key);
    for (uint64_t key = 0; key < 17; ++key)
        map.erase(key);
    map.clear();
    EXPECT_EQ(map.capacity(), 32u);
    EXPECT_EQ(Access::BlockSizes(map), (std::vector<uint64_t>{16, 8, 4, 4}));
    EXPECT_TRUE(TreeIsSound(map));
}

TEST(PoolMap, CopyAllocatesOnePowerOfTwoBlock) {
    struct Case { uint64_t count; std::vector<uint64_t> blocks; } cases[] = {
        {0, {}}, {1, {4}}, {4, {4}}, {5, {8}}, {16, {16}}, {17, {32}}, {100, {128}},
    };
    for (const auto& c : cases) {
        ZynTL::poolmap<uint64_t, uint64_t> source;
        for (uint64_t i = 0; i < c.count; ++i)
            source[(i * 37) % 101] = i;
        const ZynTL::poolmap<uint64_t, uint64_t> copy(source);
        EXPECT_EQ(Access::BlockSizes(copy), c.blocks) << c.count;
        EXPECT_EQ(copy.size(), c.count);
        EXPECT_TRUE(std::equal(copy.begin(), copy.end(), source.begin(), source.end())) << c.count;
        EXPECT_TRUE(TreeIsSound(copy)) << c.count;
    }
}

TEST(PoolMap, CopyAssignmentAndMoveKeepContentsAndInvariants) {
    ZynTL::poolmap<uint64_t, std::string> source;
    for (uint64_t key = 0; key < 40; ++key)
        source[key] = std::string(40, char('a' + key % 26));
    ZynTL::poolmap<uint64_t, std::string> target;
    target[1000] = "to be replaced";
    target = source;
    EXPECT_TRUE(std::equal(target.begin(), target.end(), source.begin(), source.end()));
    EXPECT_TRUE(TreeIsSound(target));

    const auto* element = &*target.find(7);
    ZynTL::poolmap<uint64_t, std::string> moved(std::move(target));
    EXPECT_EQ(&*moved.find(7), element);  // the blocks change hands, the elements stay put
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(target.capacity(), 0u);
    EXPECT_TRUE(TreeIsSound(target));
    EXPECT_TRUE(TreeIsSound(moved));
    target.insert(5, "reused after the move");
    EXPECT_TRUE(TreeIsSound(target));

    ZynTL::poolmap<uint64_t, std::string> empty;
    moved.swap(empty);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(empty.size(), 40u);
    EXPECT_TRUE(TreeIsSound(moved));
    EXPECT_TRUE(TreeIsSound(empty));
    moved = std::move(empty);
    EXPECT_EQ(moved.size(), 40u);
    EXPECT_TRUE(TreeIsSound(moved));
}

}  // namespace
