// The per-key binding index: every key finds its own bindings in the order they came, and
// keys never added find nothing, however the keys crowd the table.
#include <gtest/gtest.h>

#include "input/inputmapping.h"
#include "input/keybindingindex.h"

namespace {

using namespace ZynIn;

TEST(KeyBindingIndex, EveryKeyFindsItsBindingsInOrderAndOthersNothing) {
    KeyBindingIndex index;
    EXPECT_TRUE(index.Find(PackInputKey(1, 30, 0)).empty()) << "before it is built";
    // Keys that differ only in bits a weak hash would drop: codes with modifier bits, sgn.
    std::vector<uint64_t> keys;
    for (uint32_t code = 1; code < 256; ++code)
        for (int8_t sgn : {-1, 0, 1})
            keys.push_back(PackInputKey(code % 2 ? 1 : 19, code | ((code % 4) << 8), sgn));
    for (uint64_t key : keys) {
        for (uint32_t context : {40u, 12u, 3u})
            index.Add(key, {1, uint32_t(key % 997), context, false});
    }
    index.Finish();
    for (uint64_t key : keys) {
        const auto found = index.Find(key);
        ASSERT_EQ(found.size(), 3u) << key;
        EXPECT_EQ(found[0].context, 40u);
        EXPECT_EQ(found[2].context, 3u);
        EXPECT_EQ(found[1].id, uint32_t(key % 997));
    }
    for (uint64_t key : {PackInputKey(2, 1, 0), PackInputKey(1, 700, 0), PackInputKey(19, 2, 1) + (uint64_t(1) << 40)})
        EXPECT_TRUE(index.Find(key).empty()) << key;
    index.Clear();
    EXPECT_TRUE(index.Find(keys.front()).empty());
}

}  // namespace
