// What the pool map tests share: a look at the tree's private links, the red-black and
// pool invariant checks, and a value type that counts its instances. The tests are split
// over three files by subject, as one file of all of them took minutes to compile.
#pragma once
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


}  // namespace
