// zyngfx/renderqueue.cpp
#include "zyngfx/renderqueue.h"

#include <cstring>

namespace ZynGfx {

namespace {

// Ids are unique per use of a record; resets happen on the game and the main thread.
std::atomic<int32_t> g_nextQueueId{0};
std::atomic<uint64_t> g_sortedInsertions{0};

}  // namespace

RenderQueue::RenderQueue() : id_(++g_nextQueueId) {}

void RenderQueue::Reset() {
    id_ = ++g_nextQueueId;
    camera_ = RenderCamera{};
    sortedEntries_.clear();
    ClearItemLists();
    owner_ = 0;
    ownerKind_ = 0;
    FirstItem = nullptr;
    ItemCount = 0;
    inUse_.store(0, std::memory_order_release);
}

void RenderQueue::SetName(const char* name) {
    const size_t length = name ? strnlen(name, kNameLength) : 0;
    std::memcpy(name_, name ? name : "", length);
    name_[length] = '\0';
}

void RenderQueue::AddSortedEntry(const SortedEntry& entry, float key) {
    // A multimap inserts after the entries of an equal key.
    sortedEntries_.emplace(key, entry);
    g_sortedInsertions.fetch_add(1, std::memory_order_relaxed);
}

uint64_t RenderQueue::GetSortedEntryInsertions() { return g_sortedInsertions.load(std::memory_order_relaxed); }

void RenderQueue::ClearItemLists() {
    items_.clear();
    userValue_ = 0;
}

}  // namespace ZynGfx
