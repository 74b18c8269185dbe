// Tests for zynlib/poolmap.h: pool growth, node reuse, clear and copy rules, red-black invariants.
#include "zynlib/containers/poolmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ZynTL::Detail {

// Reads the container's private links for the invariant checks below.
struct PoolTreeTestAccess {
    template <class Tree>
    static const auto& Head(const Tree& tree) {
        return tree.head_;
    }
    // Node counts of the blocks, newest first.
    template <class Tree>
    static std::vector<uint64_t> BlockSizes(const Tree& tree) {
        std::vector<uint64_t> sizes;
        for (const BlockHeader* block = tree.head_.blocks; block; block = block->previous)
            sizes.push_back(block->nodeCount);
        return sizes;
    }
    template <class Tree>
    static const void* NewestBlock(const Tree& tree) {
        return tree.head_.blocks;
    }
    template <class Iterator>
    static const TreeLinks* NodeOf(const Iterator& it) {
        return it.node_;
    }
};

}  // namespace ZynTL::Detail

namespace {

using ZynTL::Detail::kBlack;
using ZynTL::Detail::kRed;
using ZynTL::Detail::TreeLinks;
using Access = ZynTL::Detail::PoolTreeTestAccess;

template <class Tree>
const typename Tree::key_type& KeyOfElement(const typename Tree::value_type& element) {
    if constexpr (std::is_same_v<typename Tree::key_type, typename Tree::value_type>)
        return element;
    else
        return element.first;
}

// Black height of the subtree at node, or -1 with the fault in `fault`.
int CheckSubtree(const TreeLinks* node, size_t& count, std::string& fault) {
    if (!node)
        return 1;
    ++count;
    if (node->colour != kRed && node->colour != kBlack) {
        fault = "colour word is neither red nor black";
        return -1;
    }
    for (const TreeLinks* child : {node->left, node->right}) {
        if (!child)
            continue;
        if (child->parent != node) {
            fault = "child's parent link does not point back";
            return -1;
        }
        if (node->colour == kRed && child->colour == kRed) {
            fault = "red node with a red child";
            return -1;
        }
    }
    const int left = CheckSubtree(node->left, count, fault);
    if (left < 0)
        return -1;
    const int right = CheckSubtree(node->right, count, fault);
    if (right < 0)
        return -1;
    if (left != right) {
        fault = "black heights differ";
        return -1;
    }
    return left + (node->colour == kBlack ? 1 : 0);
}

// Every structural rule of the Part: header shape, red-black rules, order, leftmost, count,
// free list and pool accounting.
template <class Tree>
testing::AssertionResult TreeIsSound(const Tree& tree, uint64_t inlineNodes = 0) {
    const auto& head = Access::Head(tree);
    const TreeLinks* header = &head;
    if (head.parent != header)
        return testing::AssertionFailure() << "header's parent slot is not the header";
    const TreeLinks* root = head.left;
    if (root) {
        if (root->parent != header)
            return testing::AssertionFailure() << "root's parent is not the header";
        if (root->colour != kBlack)
            return testing::AssertionFailure() << "root is red";
        const TreeLinks* smallest = root;
        while (smallest->left)
            smallest = smallest->left;
        if (head.leftmost != smallest)
            return testing::AssertionFailure() << "leftmost is not the smallest node";
    } else if (head.leftmost != header) {
        return testing::AssertionFailure() << "empty tree whose leftmost is not the header";
    }
    size_t linked = 0;
    std::string fault;
    if (CheckSubtree(root, linked, fault) < 0)
        return testing::AssertionFailure() << fault;
    if (linked != head.count || linked != tree.size())
        return testing::AssertionFailure() << linked << " linked nodes, count " << head.count;

    size_t visited = 0;
    const typename Tree::value_type* previous = nullptr;
    const auto less = tree.key_comp();
    for (const auto& element : tree) {
        if (previous && !less(KeyOfElement<Tree>(*previous), KeyOfElement<Tree>(element)))
            return testing::AssertionFailure() << "iteration not strictly ascending at position " << visited;
        previous = &element;
        if (++visited > linked)
            return testing::AssertionFailure() << "iteration does not reach end";
    }
    if (visited != linked)
        return testing::AssertionFailure() << "iteration visited " << visited << " of " << linked;

    size_t free = 0;
    for (const TreeLinks* node = head.right; node; node = node->right) {
        if (node->parent || node->left)
            return testing::AssertionFailure() << "free node with a parent or left link";
        if (++free > head.capacity)
            return testing::AssertionFailure() << "free list longer than the pool";
    }
    if (free + linked != head.capacity)
        return testing::AssertionFailure() << free << " free + " << linked << " live != capacity " << head.capacity;
    uint64_t pooled = inlineNodes;
    for (uint64_t size : Access::BlockSizes(tree))
        pooled += size;
    if (pooled != head.capacity)
        return testing::AssertionFailure() << "blocks hold " << pooled << " nodes, capacity " << head.capacity;
    return testing::AssertionSuccess();
}

// Counts live instances, so destruction is proven without a sanitizer.
struct Counted {
    static inline int live = 0;
    static inline int throwAfter = -1;  // constructions left before one throws; -1 never

    Counted() : text("a value long enough to live on the heap, not in the small buffer") { Construct(); }
    Counted(const Counted& other) : text(other.text) { Construct(); }
    ~Counted() { --live; }
    Counted& operator=(const Counted&) = default;

    void Construct() {
        if (throwAfter == 0)
            throw std::runtime_error("construction refused");
        if (throwAfter > 0)
            --throwAfter;
        ++live;
    }

    std::string text;
};

class PoolMapCounted : public testing::Test {
protected:
    void SetUp() override {
        Counted::live = 0;
        Counted::throwAfter = -1;
    }
    void TearDown() override {
        Counted::throwAfter = -1;
        EXPECT_EQ(Counted::live, 0);
    }
};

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

// A pinned-seed sequence of inserts and erases checked against std::map step by step.
TEST(PoolMap, RandomInsertsAndErasesMatchStdMapAndKeepRedBlackRules) {
    std::mt19937_64 random(0x5EED'0149);
    ZynTL::poolmap<int32_t, uint64_t> map;
    std::map<int32_t, uint64_t> reference;
    size_t peak = 0;
    for (int step = 0; step < 20000; ++step) {
        const int32_t key = int32_t(random() % 1500) - 750;
        const int action = int(random() % 10);
        if (action < 5) {
            const uint64_t value = random();
            const auto [it, inserted] = map.try_emplace(key, value);
            const auto [expected, expectedInserted] = reference.try_emplace(key, value);
            ASSERT_EQ(inserted, expectedInserted) << step;
            ASSERT_EQ(it->second, expected->second) << step;
        } else if (action < 8) {
            ASSERT_EQ(map.erase(key), reference.erase(key)) << step;
        } else {
            auto it = map.lower_bound(key);
            auto expected = reference.lower_bound(key);
            ASSERT_EQ(it == map.end(), expected == reference.end()) << step;
            if (it != map.end()) {
                const auto next = map.erase(it);
                const auto expectedNext = reference.erase(expected);
                ASSERT_EQ(next == map.end(), expectedNext == reference.end()) << step;
                if (next != map.end()) {
                    ASSERT_EQ(next->first, expectedNext->first) << step;
                }
            }
        }
        peak = std::max(peak, map.size());
        if (step % 97 == 0) {
            ASSERT_TRUE(TreeIsSound(map)) << step;
        }
    }
    ASSERT_TRUE(TreeIsSound(map));
    EXPECT_TRUE(std::equal(map.begin(), map.end(), reference.begin(), reference.end()));
    EXPECT_LE(map.capacity(), std::bit_ceil(std::max<size_t>(peak, 4)));

    // Emptying in random order passes through every erase case down to the empty tree.
    std::vector<int32_t> keys;
    for (const auto& [key, value] : reference)
        keys.push_back(key);
    std::shuffle(keys.begin(), keys.end(), random);
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(map.erase(keys[i]), 1u);
        if (i % 31 == 0) {
            ASSERT_TRUE(TreeIsSound(map)) << i;
        }
    }
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(TreeIsSound(map));
}

TEST(PoolMap, AscendingAndDescendingRunsKeepRedBlackRules) {
    for (bool ascending : {true, false}) {
        ZynTL::poolset<uint32_t> set;
        for (uint32_t i = 0; i < 1000; ++i)
            set.insert(ascending ? i : 1000 - i);
        EXPECT_TRUE(TreeIsSound(set)) << ascending;
        for (uint32_t i = 0; i < 1000; i += 2)
            set.erase(ascending ? i : 1000 - i);
        EXPECT_TRUE(TreeIsSound(set)) << ascending;
        const ZynTL::poolset<uint32_t> copy(set);
        EXPECT_TRUE(TreeIsSound(copy)) << ascending;
    }
}

TEST(PoolMap, ElementsKeepTheirAddressesWhileLive) {
    std::mt19937_64 random(1149);
    ZynTL::poolmap<uint64_t, uint64_t> map;
    std::map<uint64_t, const void*> addresses;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 200; ++i) {
            const uint64_t key = random() % 5000;
            const auto [it, inserted] = map.insert(key, key);
            if (inserted)
                addresses[key] = &*it;
        }
        for (int i = 0; i < 120; ++i) {
            const uint64_t key = random() % 5000;
            map.erase(key);
            addresses.erase(key);
        }
        for (const auto& [key, address] : addresses)
            ASSERT_EQ(&*map.find(key), address) << key;
    }
    EXPECT_TRUE(TreeIsSound(map));
}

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
