// zynlib/containers/autoidmap.cpp
#include "zynlib/containers/autoidmap.h"

#include <algorithm>
#include <cstring>

#include "zynlib/core/debuglog.h"

namespace ZynLib {
namespace {

// Slot words, generations and flags are read by lookups on other threads without the
// lock. Writers publish with release; a lookup that reads a newer value through acquire
// also sees everything written before it under the lock (see IDSlotTable::Lookup). All
// writers hold the lock, so a load and a store do the work of a read-modify-write without
// its locked bus cycle.
template <class Word>
Word Load(Word& word) {
    return std::atomic_ref<Word>(word).load(std::memory_order_relaxed);
}
template <class Word>
void Store(Word& word, Word value) {
    std::atomic_ref<Word>(word).store(value, std::memory_order_release);
}
uint64_t LoadWord(uint64_t& word) { return Load(word); }
void StoreWord(uint64_t& word, uint64_t value) { Store(word, value); }
void Add(std::atomic<uint32_t>& counter, int32_t change) {
    counter.store(counter.load(std::memory_order_relaxed) + uint32_t(change), std::memory_order_relaxed);
}

constexpr uint64_t Links(uint32_t previous, uint32_t next) { return uint64_t(previous) | (uint64_t(next) << 32); }

}  // namespace

void ReportIDAlreadyAssigned(uint64_t id) {
    Debug::Error("[IDBase::AssignNewID] The object already has the ID %llu; it keeps it.",
                 static_cast<unsigned long long>(id));
}

template <class Form>
IDSlotTable<Form>::IDSlotTable(MemType category) : category_(category) {}

template <class Form>
IDSlotTable<Form>::~IDSlotTable() {
    MutexLock lock(lock_);
    for (uint32_t p = 0; p < pageCount_; ++p)
        SMem::Free(pages_[p].exchange(nullptr, std::memory_order_acq_rel), category_, "AutoIDMap");
    pageCount_ = 0;
    assigned_ = 0;
    used_ = free_ = peakUsed_ = highestGeneration_ = 0;
    freeHead_ = freeTail_ = 0;
}

template <class Form>
uint64_t IDSlotTable<Form>::GetAssignedCount() const {
    MutexLock lock(lock_);
    return assigned_;
}

template <class Form>
IDSlotGroup& IDSlotTable<Form>::GroupOf(uint32_t slotId, uint32_t& k) const {
    return *Locate(slotId, k);
}

template <class Form>
void IDSlotTable<Form>::SetNextLink(uint32_t slotId, uint32_t next) {
    uint32_t k;
    uint64_t& word = GroupOf(slotId, k).words[k];
    StoreWord(word, Links(uint32_t(LoadWord(word)), next));
}

template <class Form>
void IDSlotTable<Form>::SetPreviousLink(uint32_t slotId, uint32_t previous) {
    uint32_t k;
    uint64_t& word = GroupOf(slotId, k).words[k];
    StoreWord(word, Links(previous, uint32_t(LoadWord(word) >> 32)));
}

template <class Form>
void IDSlotTable<Form>::Grow() {
    while (free_.load(std::memory_order_relaxed) < kGrowThreshold && pageCount_ < Form::PageCount) {
        const size_t bytes = size_t(kGroupsPerPage) * sizeof(IDSlotGroup);
        auto* page = static_cast<IDSlotGroup*>(SMem::Allocate(bytes, category_, "AutoIDMap", 1, 0, 16));
        if (!page) {
            // The allocator has reported it; the free slots left may still do.
            Debug::Error("AutoIDMap::Insert(): cannot add a page of %u IDs", kPageSlots);
            return;
        }
        // Zeroed: every slot starts free with generation 0.
        std::memset(static_cast<void*>(page), 0, bytes);

        const uint32_t first = pageCount_ * kPageSlots + 1;
        const uint32_t last = std::min(first + kPageSlots - 1, kHighestSlotID);
        // The page is not published yet, so its own slots need no atomic writes.
        for (uint32_t slotId = first; slotId <= last; ++slotId) {
            const uint32_t inPage = slotId - first;
            page[inPage / 3].words[inPage % 3] =
                Links(slotId == first ? freeTail_ : slotId - 1, slotId == last ? 0 : slotId + 1);
        }
        pages_[pageCount_].store(page, std::memory_order_release);
        ++pageCount_;

        if (freeTail_)
            SetNextLink(freeTail_, first);
        else
            freeHead_ = first;
        freeTail_ = last;
        Add(free_, int32_t(last - first + 1));
    }
}

template <class Form>
uint64_t IDSlotTable<Form>::InsertObject(void* object) {
    MutexLock lock(lock_);
    Grow();
    const uint32_t slotId = freeHead_;
    if (slotId == 0) {
        Debug::Error("AutoIDMap::Insert(): ID map is full, no free ID left");
        return 0;
    }
    uint32_t k;
    IDSlotGroup* group = slotId <= kHighestSlotID ? Locate(slotId, k) : nullptr;
    if (!group)
        return 0;

    const uint64_t links = LoadWord(group->words[k]);
    const uint32_t previous = uint32_t(links);
    const uint32_t next = uint32_t(links >> 32);
    if (previous)
        SetNextLink(previous, next);
    else
        freeHead_ = next;
    if (next)
        SetPreviousLink(next, previous);
    else
        freeTail_ = previous;

    // The pointer first, the in-use bit after it: a lookup that sees the bit sees the pointer.
    StoreWord(group->words[k], reinterpret_cast<uintptr_t>(object));
    Store(group->flags, uint16_t(Load(group->flags) | (1u << (4 * k))));

    Add(used_, 1);
    const uint32_t used = used_.load(std::memory_order_relaxed);
    if (used > peakUsed_.load(std::memory_order_relaxed))
        peakUsed_.store(used, std::memory_order_relaxed);
    Add(free_, -1);
    ++assigned_;

    const uint64_t generation = Load(group->generations[k]);
    return slotId | (generation << Form::SlotBits);
}

template <class Form>
bool IDSlotTable<Form>::RemoveID(uint64_t id) {
    MutexLock lock(lock_);
    // Only an id that resolves may free its slot: a stale id, or one with stray bits in the
    // generation field, must never release the slot of the object living there now.
    if (!Lookup(id, 0))
        return false;
    const uint32_t slotId = uint32_t(id) & kHighestSlotID;
    uint32_t k;
    IDSlotGroup& group = GroupOf(slotId, k);

    // Order matters to lock-free lookups: the in-use bit goes first, then the generation
    // rises, and only then do free-list links overwrite the object pointer.
    Store(group.flags, uint16_t(Load(group.flags) & ~(0xFu << (4 * k))));
    const uint32_t generation = (Load(group.generations[k]) + 1u) & kGenerationMask;
    Store(group.generations[k], uint16_t(generation));
    if (generation > highestGeneration_.load(std::memory_order_relaxed))
        highestGeneration_.store(generation, std::memory_order_relaxed);

    StoreWord(group.words[k], Links(freeTail_, 0));
    if (freeTail_)
        SetNextLink(freeTail_, slotId);
    else
        freeHead_ = slotId;
    freeTail_ = slotId;

    Add(used_, -1);
    Add(free_, 1);
    return true;
}

template <class Form>
bool IDSlotTable<Form>::SetKindMarks(uint64_t id, uint32_t marks) {
    MutexLock lock(lock_);
    if (!Lookup(id, 0))
        return false;
    uint32_t k;
    IDSlotGroup& group = GroupOf(uint32_t(id) & kHighestSlotID, k);
    Store(group.flags, uint16_t(Load(group.flags) | ((marks & kIDKindMarks) << (4 * k))));
    return true;
}

template <class Form>
bool IDSlotTable<Form>::ClearKindMarks(uint64_t id, uint32_t marks) {
    MutexLock lock(lock_);
    if (!Lookup(id, 0))
        return false;
    uint32_t k;
    IDSlotGroup& group = GroupOf(uint32_t(id) & kHighestSlotID, k);
    Store(group.flags, uint16_t(Load(group.flags) & ~((marks & kIDKindMarks) << (4 * k))));
    return true;
}

template <class Form>
void IDSlotTable<Form>::ForEachObject(void (*visit)(void* object)) {
    MutexLock lock(lock_);
    for (uint32_t p = 0; p < pageCount_; ++p) {
        IDSlotGroup* page = pages_[p].load(std::memory_order_relaxed);
        for (uint32_t g = 0; g < kGroupsPerPage; ++g)
            for (uint32_t k = 0; k < 3; ++k)
                if (Load(page[g].flags) & (1u << (4 * k)))
                    visit(reinterpret_cast<void*>(LoadWord(page[g].words[k])));
    }
}

template class IDSlotTable<SmallIDForm>;
template class IDSlotTable<MassTrafficIDForm>;
template class IDSlotTable<UniverseIDForm>;

}  // namespace ZynLib
