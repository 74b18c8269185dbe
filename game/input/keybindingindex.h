// input/keybindingindex.h
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "input/resolvedbinding.h"

namespace ZynIn {

// Per exact input key (packed source, code and sgn), what it resolves to in each context
// that binds it, highest context first. Built once per mapping load, then read on every
// key press: an open-addressed table of a power-of-two size, so that a lookup is a mask,
// a probe or two and a short walk, with no division and no node to chase.
class KeyBindingIndex {
public:
    void Clear();
    // Appends a binding of `key`; the bindings of one key must come highest context first.
    void Add(uint64_t key, const ResolvedBinding& binding);
    // Builds the table from what was added; lookups before it find nothing.
    void Finish();
    // The bindings of `key`, highest context first; empty when none.
    std::span<const ResolvedBinding> Find(uint64_t key) const;

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t first = 0;
        uint32_t count = 0;   // 0: the slot is free
    };
    // Fibonacci hashing: the product's top bits depend on every bit of the key.
    uint64_t Home(uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> shift_; }

    std::vector<std::pair<uint64_t, ResolvedBinding>> added_;
    std::vector<ResolvedBinding> bindings_;
    std::vector<Slot> slots_;
    uint64_t mask_ = 0;
    uint32_t shift_ = 63;
};

}  // namespace ZynIn
