// input/keybindingindex.cpp
#include "input/keybindingindex.h"

#include <algorithm>

namespace ZynIn {

void KeyBindingIndex::Clear() {
    added_.clear();
    bindings_.clear();
    slots_.clear();
    mask_ = 0;
    shift_ = 63;
}

void KeyBindingIndex::Add(uint64_t key, const ResolvedBinding& binding) { added_.emplace_back(key, binding); }

void KeyBindingIndex::Finish() {
    // Group by key, keeping each key's bindings in the order they came (highest first).
    std::stable_sort(added_.begin(), added_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t keys = 0;
    for (size_t i = 0; i < added_.size(); ++i)
        keys += i == 0 || added_[i].first != added_[i - 1].first ? 1 : 0;
    // At most half full, so that probes stay short.
    size_t size = 16;
    shift_ = 60;
    while (size < keys * 2) {
        size *= 2;
        --shift_;
    }
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    bindings_.clear();
    bindings_.reserve(added_.size());
    for (size_t i = 0; i < added_.size();) {
        const uint64_t key = added_[i].first;
        const uint32_t first = uint32_t(bindings_.size());
        for (; i < added_.size() && added_[i].first == key; ++i)
            bindings_.push_back(added_[i].second);
        uint64_t at = Home(key);
        while (slots_[at].count != 0)
            at = (at + 1) & mask_;
        slots_[at] = {key, first, uint32_t(bindings_.size()) - first};
    }
    added_.clear();
    added_.shrink_to_fit();
}

std::span<const ResolvedBinding> KeyBindingIndex::Find(uint64_t key) const {
    if (slots_.empty())
        return {};
    for (uint64_t at = Home(key);; at = (at + 1) & mask_) {
        const Slot& slot = slots_[at];
        if (slot.count == 0)
            return {};
        if (slot.key == key)
            return {bindings_.data() + slot.first, slot.count};
    }
}

}  // namespace ZynIn
