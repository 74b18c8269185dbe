// The pool map under churn: random and sorted inserts and erases keep the red-black rules
// and the elements' addresses.
#include "poolmaptesting.h"

namespace {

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

}  // namespace
