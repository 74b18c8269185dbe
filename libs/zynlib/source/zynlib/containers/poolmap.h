// zynlib/containers/poolmap.h
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "zynlib/core/assert.h"
#include "zynlib/core/smem.h"

// Ordered associative containers whose red-black tree nodes come from a pool owned by the
// container: no allocation per insertion, and an element keeps its address until it is
// erased, the container is cleared or destroyed. Not thread-safe; owners serialise access.
namespace ZynTL {
namespace Detail {

inline constexpr int32_t kRed = 0;
inline constexpr int32_t kBlack = 1;

// The links and colour word every node starts with; the container's header has the same shape.
struct TreeLinks {
    // User-provided so that the type is not POD for layout: the Itanium C++ ABI then places a
    // node's element in the tail padding directly behind the colour word, as the node layout asks.
    TreeLinks() noexcept {}

    TreeLinks* parent;  // the header for the root; null while the node is free
    TreeLinks* left;    // the header's left slot is the root
    TreeLinks* right;   // a free node's next free node; the header's right slot is the free list
    int32_t colour;
};

// The header is the only link whose parent is itself.
inline bool IsHeader(const TreeLinks* x) noexcept { return x->parent == x; }
inline bool IsBlack(const TreeLinks* x) noexcept { return !x || x->colour == kBlack; }

inline TreeLinks* TreeMinimum(TreeLinks* x) noexcept {
    while (x->left)
        x = x->left;
    return x;
}

inline TreeLinks* TreeMaximum(TreeLinks* x) noexcept {
    while (x->right)
        x = x->right;
    return x;
}

// In-order successor; climbing from the largest element reaches the header. The climb cannot
// stop early at the header, because its right slot holds the free list and never a live node.
inline TreeLinks* TreeNext(TreeLinks* x) noexcept {
    if (x->right)
        return TreeMinimum(x->right);
    TreeLinks* p = x->parent;
    while (x == p->right) {
        x = p;
        p = p->parent;
    }
    return p;
}

// In-order predecessor; from the header (end) it is the largest element, which must exist.
inline TreeLinks* TreePrev(TreeLinks* x) noexcept {
    if (IsHeader(x)) {
        ZYN_ASSERT(x->left != nullptr, "PoolMap::operator--(): stepped back from the end of an empty tree");
        return TreeMaximum(x->left);
    }
    if (x->left)
        return TreeMaximum(x->left);
    TreeLinks* p = x->parent;
    while (!IsHeader(p) && x == p->left) {
        x = p;
        p = p->parent;
    }
    return p;
}

// The header keeps the root in its left slot, so it needs no case of its own here.
inline void ReplaceChild(TreeLinks* parent, TreeLinks* old, TreeLinks* now) noexcept {
    if (parent->left == old)
        parent->left = now;
    else
        parent->right = now;
}

inline void RotateLeft(TreeLinks* x) noexcept {
    TreeLinks* y = x->right;
    x->right = y->left;
    if (y->left)
        y->left->parent = x;
    y->parent = x->parent;
    ReplaceChild(x->parent, x, y);
    y->left = x;
    x->parent = y;
}

inline void RotateRight(TreeLinks* x) noexcept {
    TreeLinks* y = x->left;
    x->left = y->right;
    if (y->right)
        y->right->parent = x;
    y->parent = x->parent;
    ReplaceChild(x->parent, x, y);
    y->right = x;
    x->parent = y;
}

// Restores the red-black rules after x, red, was linked below a live node.
inline void TreeInsertFixup(TreeLinks* x) noexcept {
    for (;;) {
        TreeLinks* p = x->parent;
        if (p->colour == kBlack)
            return;
        // p is red, so it is not the root and g is a live node.
        TreeLinks* g = p->parent;
        if (p == g->left) {
            TreeLinks* u = g->right;
            if (u && u->colour == kRed) {
                p->colour = kBlack;
                u->colour = kBlack;
                if (IsHeader(g->parent))
                    return;
                g->colour = kRed;
                x = g;
                continue;
            }
            if (x == p->right) {
                RotateLeft(p);
                p = x;
            }
            RotateRight(g);
            p->colour = kBlack;
            g->colour = kRed;
            return;
        }
        TreeLinks* u = g->left;
        if (u && u->colour == kRed) {
            p->colour = kBlack;
            u->colour = kBlack;
            if (IsHeader(g->parent))
                return;
            g->colour = kRed;
            x = g;
            continue;
        }
        if (x == p->left) {
            RotateRight(p);
            p = x;
        }
        RotateLeft(g);
        p->colour = kBlack;
        g->colour = kRed;
        return;
    }
}

// Unlinks the live node z and restores the red-black rules. Works on links alone.
inline void TreeEraseRebalance(TreeLinks* z) noexcept {
    TreeLinks* x;
    TreeLinks* xp;
    int32_t removedColour;
    if (z->left && z->right) {
        TreeLinks* y = TreeMinimum(z->right);
        x = y->right;
        removedColour = y->colour;
        if (y == z->right) {
            xp = y;
        } else {
            xp = y->parent;
            xp->left = x;
            if (x)
                x->parent = xp;
            y->right = z->right;
            z->right->parent = y;
        }
        y->left = z->left;
        z->left->parent = y;
        ReplaceChild(z->parent, z, y);
        y->parent = z->parent;
        y->colour = z->colour;
    } else {
        x = z->left ? z->left : z->right;
        xp = z->parent;
        removedColour = z->colour;
        ReplaceChild(xp, z, x);
        if (x)
            x->parent = xp;
    }
    if (removedColour == kRed)
        return;
    if (x && x->colour == kRed) {
        x->colour = kBlack;
        return;
    }
    // x carries an extra black. Its sibling exists, since the other side had black height >= 1;
    // that is also why comparing a null x with xp->left picks the right side.
    while (!IsHeader(xp)) {
        if (x == xp->left) {
            TreeLinks* w = xp->right;
            if (w->colour == kRed) {
                w->colour = kBlack;
                xp->colour = kRed;
                RotateLeft(xp);
                w = xp->right;
            }
            if (IsBlack(w->left) && IsBlack(w->right)) {
                w->colour = kRed;
                if (xp->colour == kRed) {
                    xp->colour = kBlack;
                    return;
                }
                x = xp;
                xp = xp->parent;
                continue;
            }
            if (IsBlack(w->right)) {
                w->left->colour = kBlack;
                w->colour = kRed;
                RotateRight(w);
                w = xp->right;
            }
            w->colour = xp->colour;
            xp->colour = kBlack;
            w->right->colour = kBlack;
            RotateLeft(xp);
            return;
        }
        TreeLinks* w = xp->left;
        if (w->colour == kRed) {
            w->colour = kBlack;
            xp->colour = kRed;
            RotateRight(xp);
            w = xp->left;
        }
        if (IsBlack(w->left) && IsBlack(w->right)) {
            w->colour = kRed;
            if (xp->colour == kRed) {
                xp->colour = kBlack;
                return;
            }
            x = xp;
            xp = xp->parent;
            continue;
        }
        if (IsBlack(w->left)) {
            w->right->colour = kBlack;
            w->colour = kRed;
            RotateLeft(w);
            w = xp->left;
        }
        w->colour = xp->colour;
        xp->colour = kBlack;
        w->left->colour = kBlack;
        RotateRight(xp);
        return;
    }
}

// Four 64-bit words in front of a block's nodes.
struct BlockHeader {
    uint64_t reserved0;
    uint64_t nodeCount;
    BlockHeader* previous;  // the block allocated before this one
    uint64_t reserved1;
};
static_assert(sizeof(BlockHeader) == 32, "the block header is four 64-bit words");

template <class Key>
struct SetTraits {
    using key_type = Key;
    using value_type = Key;
    static constexpr bool kIsMap = false;
    static const Key& KeyOf(const value_type& element) noexcept { return element; }
};

template <class Key, class Value>
struct MapTraits {
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<const Key, Value>;
    static constexpr bool kIsMap = true;
    static const Key& KeyOf(const value_type& element) noexcept { return element.first; }
};

struct NoInlineNodes {};

template <size_t Bytes, size_t Alignment>
struct InlineNodeBytes {
    alignas(Alignment) std::byte bytes[Bytes];
};

// Defined by the tests only: reads the tree's links to check its invariants.
struct PoolTreeTestAccess;

// The shared implementation. InlineCount nodes live inside the container (fixedmap); every
// other node comes from blocks of 4, then of the current capacity, so the pool doubles.
template <class Traits, class Compare, MemType Category, size_t InlineCount>
class PoolTree {
    struct Node : TreeLinks {
        Node() noexcept {}
        ~Node() {}
        union {
            typename Traits::value_type element;  // constructed exactly while parent is non-null
        };
    };

    // Shaped like a node in its first four fields; the rest is the container's bookkeeping.
    struct Header : TreeLinks {
        TreeLinks* leftmost;  // begin; the header itself when empty
        uint64_t count;
        uint64_t capacity;    // nodes in the pool, inline ones included
        BlockHeader* blocks;  // the newest block
    };

    static_assert(alignof(Node) <= 64, "blocks are 64-byte aligned; a node cannot ask for more");
    // 32 unless the node's alignment is larger, so the first node stays aligned.
    static constexpr size_t kNodesOffset = std::max<size_t>(sizeof(BlockHeader), alignof(Node));

    template <bool Const>
    class Iter {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = typename Traits::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const || !Traits::kIsMap, const value_type&, value_type&>;
        using pointer = std::remove_reference_t<reference>*;

        Iter() noexcept = default;
        template <bool OtherConst>
            requires(Const && !OtherConst)
        Iter(const Iter<OtherConst>& other) noexcept : node_(other.node_) {}

        reference operator*() const noexcept { return static_cast<Node*>(node_)->element; }
        pointer operator->() const noexcept { return &static_cast<Node*>(node_)->element; }
        Iter& operator++() noexcept {
            node_ = TreeNext(node_);
            return *this;
        }
        Iter operator++(int) noexcept {
            Iter before = *this;
            node_ = TreeNext(node_);
            return before;
        }
        Iter& operator--() noexcept {
            node_ = TreePrev(node_);
            return *this;
        }
        Iter operator--(int) noexcept {
            Iter before = *this;
            node_ = TreePrev(node_);
            return before;
        }
        friend bool operator==(const Iter& a, const Iter& b) noexcept { return a.node_ == b.node_; }

    private:
        friend class PoolTree;
        friend struct PoolTreeTestAccess;
        template <bool>
        friend class Iter;
        explicit Iter(TreeLinks* node) noexcept : node_(node) {}

        TreeLinks* node_ = nullptr;
    };

public:
    using key_type = typename Traits::key_type;
    using value_type = typename Traits::value_type;
    using key_compare = Compare;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    PoolTree() noexcept(std::is_nothrow_default_constructible_v<Compare>) { InitEmpty(); }
    explicit PoolTree(const Compare& less) : less_(less) { InitEmpty(); }

    // One block sized for the source (a power of two, at least 4), filled in order without key
    // comparisons. An empty source allocates nothing. Inline nodes are used first when present.
    PoolTree(const PoolTree& other) : less_(other.less_) {
        InitEmpty();
        if constexpr (InlineCount == 0) {
            if (other.head_.count == 0)
                return;
            AddBlock(std::bit_ceil(std::max<uint64_t>(other.head_.count, 4)));
        }
        try {
            AppendCopies(other);
        } catch (...) {
            ReleaseStorage();
            throw;
        }
    }

    // Moving hands the blocks over; a container with inline nodes copies instead.
    PoolTree(PoolTree&& other) noexcept
        requires(InlineCount == 0)
        : less_(other.less_) {
        InitEmpty();
        TakeOver(other);
    }

    PoolTree& operator=(const PoolTree& other) {
        if (this == &other)
            return *this;
        if constexpr (InlineCount == 0) {
            PoolTree copy(other);
            swap(copy);
        } else {
            // Basic guarantee: on a throwing copy the container keeps the elements copied so far.
            clear();
            less_ = other.less_;
            AppendCopies(other);
        }
        return *this;
    }

    PoolTree& operator=(PoolTree&& other) noexcept
        requires(InlineCount == 0)
    {
        if (this != &other) {
            ReleaseStorage();
            less_ = std::move(other.less_);
            TakeOver(other);
        }
        return *this;
    }

    ~PoolTree() { ReleaseStorage(); }

    void swap(PoolTree& other) noexcept
        requires(InlineCount == 0)
    {
        PoolTree held(std::move(other));
        other = std::move(*this);
        *this = std::move(held);
    }

    iterator begin() noexcept { return iterator(head_.leftmost); }
    const_iterator begin() const noexcept { return const_iterator(head_.leftmost); }
    const_iterator cbegin() const noexcept { return begin(); }
    iterator end() noexcept { return iterator(&head_); }
    const_iterator end() const noexcept { return const_iterator(HeaderLinks()); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    bool empty() const noexcept { return head_.count == 0; }
    size_type size() const noexcept { return head_.count; }
    // Nodes in the pool, free and live; never shrinks except through clear.
    size_type capacity() const noexcept { return head_.capacity; }
    key_compare key_comp() const { return less_; }

    iterator find(const key_type& key) noexcept { return iterator(FindNode(key)); }
    const_iterator find(const key_type& key) const noexcept { return const_iterator(FindNode(key)); }
    bool contains(const key_type& key) const noexcept { return FindNode(key) != HeaderLinks(); }
    size_type count(const key_type& key) const noexcept { return contains(key) ? 1 : 0; }
    // The first element whose key is not less than key, or end.
    iterator lower_bound(const key_type& key) noexcept { return iterator(LowerBoundNode(key)); }
    const_iterator lower_bound(const key_type& key) const noexcept { return const_iterator(LowerBoundNode(key)); }
    // The first element whose key is greater than key, or end.
    iterator upper_bound(const key_type& key) noexcept { return iterator(UpperBoundNode(key)); }
    const_iterator upper_bound(const key_type& key) const noexcept { return const_iterator(UpperBoundNode(key)); }

    // Destroys the element and returns its successor. The node goes to the front of the free
    // list, so the next insertion reuses it; no block is released.
    iterator erase(const_iterator position) noexcept { return EraseNode(position.node_); }
    iterator erase(iterator position) noexcept { return EraseNode(position.node_); }
    // The number of elements removed, 0 or 1.
    size_type erase(const key_type& key) noexcept {
        TreeLinks* node = FindNode(key);
        if (node == &head_)
            return 0;
        EraseNode(node);
        return 1;
    }

    // Destroys every element. Keeps the newest block (and the inline nodes) and releases the
    // others; an empty container keeps all its blocks.
    void clear() noexcept {
        if (!head_.left)
            return;
        head_.left = nullptr;
        BlockHeader* kept = head_.blocks;
        BlockHeader* older = kept ? kept->previous : nullptr;
        TreeLinks* freeList = nullptr;
        uint64_t capacity = InlineCount;
        if (kept) {
            kept->previous = nullptr;
            freeList = Rethread(BlockNodes(kept), kept->nodeCount, nullptr);
            capacity += kept->nodeCount;
        }
        if constexpr (InlineCount > 0)
            freeList = Rethread(InlineNodes(), InlineCount, freeList);
        ReleaseChain(older, true);
        head_.right = freeList;
        head_.leftmost = &head_;
        head_.count = 0;
        head_.capacity = capacity;
        head_.blocks = kept;
    }

protected:
    friend struct PoolTreeTestAccess;

    // Inserts the element construct(place) builds unless key is present; a present key leaves the
    // pool and count untouched. A throwing construction leaves the container as it was.
    template <class Construct>
    std::pair<iterator, bool> InsertUnique(const key_type& key, Construct&& construct) {
        TreeLinks* parent = &head_;
        bool toLeft = true;
        for (TreeLinks* at = head_.left; at;) {
            parent = at;
            const key_type& atKey = KeyOf(at);
            if (less_(key, atKey)) {
                toLeft = true;
                at = at->left;
            } else if (less_(atKey, key)) {
                toLeft = false;
                at = at->right;
            } else {
                return {iterator(at), false};
            }
        }
        Node* node = TakeNode();
        try {
            construct(&node->element);
        } catch (...) {
            ReturnNode(node);
            throw;
        }
        node->parent = parent;
        if (parent == &head_) {
            head_.left = node;
            head_.leftmost = node;
            node->colour = kBlack;
        } else {
            node->colour = kRed;
            if (toLeft) {
                parent->left = node;
                if (parent == head_.leftmost)
                    head_.leftmost = node;
            } else {
                parent->right = node;
            }
            TreeInsertFixup(node);
        }
        ++head_.count;
        return {iterator(node), true};
    }

private:
    TreeLinks* HeaderLinks() const noexcept { return const_cast<Header*>(&head_); }

    static const key_type& KeyOf(const TreeLinks* node) noexcept {
        return Traits::KeyOf(static_cast<const Node*>(node)->element);
    }

    static Node* NodeAt(std::byte* first, size_t index) noexcept {
        return std::launder(reinterpret_cast<Node*>(first + index * sizeof(Node)));
    }

    static std::byte* BlockNodes(BlockHeader* block) noexcept {
        return reinterpret_cast<std::byte*>(block) + kNodesOffset;
    }

    std::byte* InlineNodes() noexcept {
        if constexpr (InlineCount > 0)
            return inline_.bytes;
        else
            return nullptr;
    }

    void InitEmpty() noexcept {
        head_.parent = &head_;
        head_.left = nullptr;
        head_.right = nullptr;
        head_.colour = kBlack;
        head_.leftmost = &head_;
        head_.count = 0;
        head_.capacity = InlineCount;
        head_.blocks = nullptr;
        if constexpr (InlineCount > 0)
            head_.right = ThreadFresh(InlineNodes(), InlineCount, nullptr);
    }

    // Starts the node objects in raw memory and chains them in address order in front of tail.
    static TreeLinks* ThreadFresh(std::byte* first, size_t count, TreeLinks* tail) noexcept {
        for (size_t i = count; i-- > 0;) {
            Node* node = std::construct_at(reinterpret_cast<Node*>(first + i * sizeof(Node)));
            node->parent = nullptr;
            node->left = nullptr;
            node->right = tail;
            tail = node;
        }
        return tail;
    }

    // Destroys the live elements among count nodes and chains all of them in address order.
    static TreeLinks* Rethread(std::byte* first, size_t count, TreeLinks* tail) noexcept {
        for (size_t i = count; i-- > 0;) {
            Node* node = NodeAt(first, i);
            if constexpr (!std::is_trivially_destructible_v<value_type>) {
                if (node->parent)
                    std::destroy_at(&node->element);
            }
            node->parent = nullptr;
            node->left = nullptr;
            node->right = tail;
            tail = node;
        }
        return tail;
    }

    static void DestroyLive(std::byte* first, size_t count) noexcept {
        if constexpr (!std::is_trivially_destructible_v<value_type>) {
            for (size_t i = 0; i < count; ++i) {
                Node* node = NodeAt(first, i);
                if (node->parent)
                    std::destroy_at(&node->element);
            }
        }
    }

    static void ReleaseChain(BlockHeader* block, bool destroyElements) noexcept {
        while (block) {
            BlockHeader* previous = block->previous;
            if (destroyElements)
                DestroyLive(BlockNodes(block), block->nodeCount);
            SMem::Free(block, Category);
            block = previous;
        }
    }

    // Destroys every element and releases every block; the header is left stale.
    void ReleaseStorage() noexcept {
        // With no element live the nodes need not be visited.
        const bool live = head_.count != 0;
        if constexpr (InlineCount > 0) {
            if (live)
                DestroyLive(InlineNodes(), InlineCount);
        }
        ReleaseChain(head_.blocks, live);
        head_.blocks = nullptr;
    }

    // Allocates a block of count nodes and puts them, in address order, in front of the free list.
    void AddBlock(uint64_t count) {
        if (count > (SIZE_MAX - kNodesOffset - 63) / sizeof(Node))
            throw std::bad_alloc();
        const size_t bytes = (kNodesOffset + count * sizeof(Node) + 63) & ~size_t(63);
        void* memory = SMem::AllocateOrThrow(bytes, 64);
        BlockHeader* block = std::construct_at(static_cast<BlockHeader*>(memory));
        block->nodeCount = count;
        block->previous = head_.blocks;
        head_.right = ThreadFresh(BlockNodes(block), count, head_.right);
        head_.capacity += count;
        head_.blocks = block;
    }

    Node* TakeNode() {
        if (!head_.right)
            AddBlock(head_.capacity ? head_.capacity : 4);
        TreeLinks* node = head_.right;
        head_.right = node->right;
        node->right = nullptr;
        return static_cast<Node*>(node);
    }

    // The node's element must already be destroyed (or never constructed).
    void ReturnNode(TreeLinks* node) noexcept {
        node->parent = nullptr;
        node->left = nullptr;
        node->right = head_.right;
        head_.right = node;
    }

    iterator EraseNode(TreeLinks* node) noexcept {
        TreeLinks* next = TreeNext(node);
        if (node == head_.leftmost)
            head_.leftmost = next;
        TreeEraseRebalance(node);
        std::destroy_at(&static_cast<Node*>(node)->element);
        ReturnNode(node);
        --head_.count;
        return iterator(next);
    }

    TreeLinks* FindNode(const key_type& key) const noexcept {
        for (TreeLinks* at = head_.left; at;) {
            const key_type& atKey = KeyOf(at);
            if (less_(key, atKey))
                at = at->left;
            else if (less_(atKey, key))
                at = at->right;
            else
                return at;
        }
        return HeaderLinks();
    }

    TreeLinks* LowerBoundNode(const key_type& key) const noexcept {
        TreeLinks* result = HeaderLinks();
        for (TreeLinks* at = head_.left; at;) {
            if (!less_(KeyOf(at), key)) {
                result = at;
                at = at->left;
            } else {
                at = at->right;
            }
        }
        return result;
    }

    TreeLinks* UpperBoundNode(const key_type& key) const noexcept {
        TreeLinks* result = HeaderLinks();
        for (TreeLinks* at = head_.left; at;) {
            if (less_(key, KeyOf(at))) {
                result = at;
                at = at->left;
            } else {
                at = at->right;
            }
        }
        return result;
    }

    // Copies the source's elements in order into an empty tree: each becomes the right child of
    // the previous one, so no key is compared.
    void AppendCopies(const PoolTree& other) {
        TreeLinks* previous = nullptr;
        for (TreeLinks* at = other.head_.leftmost; at != other.HeaderLinks(); at = TreeNext(at)) {
            Node* node = TakeNode();
            try {
                std::construct_at(&node->element, static_cast<const Node*>(at)->element);
            } catch (...) {
                ReturnNode(node);
                throw;
            }
            if (!previous) {
                node->parent = &head_;
                node->colour = kBlack;
                head_.left = node;
                head_.leftmost = node;
            } else {
                node->parent = previous;
                node->colour = kRed;
                previous->right = node;
                TreeInsertFixup(node);
            }
            ++head_.count;
            previous = node;
        }
    }

    // Takes other's nodes and blocks; this holds none. Only the root and an empty leftmost
    // point at the header, so those are the links to mend.
    void TakeOver(PoolTree& other) noexcept {
        head_.left = other.head_.left;
        head_.right = other.head_.right;
        head_.leftmost = other.head_.left ? other.head_.leftmost : &head_;
        head_.count = other.head_.count;
        head_.capacity = other.head_.capacity;
        head_.blocks = other.head_.blocks;
        if (head_.left)
            head_.left->parent = &head_;
        other.InitEmpty();
    }

    Header head_;
    [[no_unique_address]] Compare less_{};
    [[no_unique_address]] std::conditional_t<InlineCount == 0, NoInlineNodes,
                                             InlineNodeBytes<InlineCount * sizeof(Node), alignof(Node)>>
        inline_;
};

// The map operations on top of the shared tree.
template <class Tree>
class MapFacade : public Tree {
public:
    using typename Tree::iterator;
    using typename Tree::key_type;
    using typename Tree::value_type;
    using mapped_type = typename value_type::second_type;

    using Tree::Tree;

    // Inserts key with a value built from args unless key is present; a present key's value is
    // left untouched and args are not used.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const key_type& key, Args&&... args) {
        return this->InsertUnique(key, [&](value_type* place) {
            std::construct_at(place, std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        });
    }
    // The value is value-initialised (0 for numbers).
    std::pair<iterator, bool> insert(const key_type& key) { return try_emplace(key); }
    std::pair<iterator, bool> insert(const key_type& key, const mapped_type& value) {
        return try_emplace(key, value);
    }
    std::pair<iterator, bool> insert(const key_type& key, mapped_type&& value) {
        return try_emplace(key, std::move(value));
    }
    std::pair<iterator, bool> insert(const value_type& element) {
        return this->InsertUnique(element.first, [&](value_type* place) { std::construct_at(place, element); });
    }
    // Inserts a value-initialised value when key is absent.
    mapped_type& operator[](const key_type& key) { return try_emplace(key).first->second; }
};

// The set operations on top of the shared tree.
template <class Tree>
class SetFacade : public Tree {
public:
    using typename Tree::iterator;
    using typename Tree::key_type;

    using Tree::Tree;

    std::pair<iterator, bool> insert(const key_type& key) {
        return this->InsertUnique(key, [&](key_type* place) { std::construct_at(place, key); });
    }
    std::pair<iterator, bool> insert(key_type&& key) {
        return this->InsertUnique(key, [&](key_type* place) { std::construct_at(place, std::move(key)); });
    }
};

}  // namespace Detail

// Ordered map with pooled nodes; *it is a std::pair<const Key, Value>.
template <class Key, class Value, class Compare = std::less<Key>, MemType Category = MemType::General>
class poolmap : public Detail::MapFacade<Detail::PoolTree<Detail::MapTraits<Key, Value>, Compare, Category, 0>> {
    using Base = Detail::MapFacade<Detail::PoolTree<Detail::MapTraits<Key, Value>, Compare, Category, 0>>;

public:
    using Base::Base;
};

// Ordered set with pooled nodes; *it is a const Key.
template <class Key, class Compare = std::less<Key>, MemType Category = MemType::General>
class poolset : public Detail::SetFacade<Detail::PoolTree<Detail::SetTraits<Key>, Compare, Category, 0>> {
    using Base = Detail::SetFacade<Detail::PoolTree<Detail::SetTraits<Key>, Compare, Category, 0>>;

public:
    using Base::Base;
};

// A poolmap whose first N nodes live inside the container; further nodes come from blocks of
// N, 2N, ... Moving copies (the inline nodes cannot change hands). Clear keeps the inline nodes
// and the newest block.
template <class Key, class Value, size_t N, MemType Category = MemType::General, class Compare = std::less<Key>>
class fixedmap : public Detail::MapFacade<Detail::PoolTree<Detail::MapTraits<Key, Value>, Compare, Category, N>> {
    using Base = Detail::MapFacade<Detail::PoolTree<Detail::MapTraits<Key, Value>, Compare, Category, N>>;

public:
    using Base::Base;
};

}  // namespace ZynTL
