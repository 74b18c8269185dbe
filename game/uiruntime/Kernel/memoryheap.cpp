#include "uiruntime/Kernel/memoryheap.h"

#include <cstdlib>

#include "uiruntime/Kernel/fixedarray.h"

namespace Praxa {

namespace {
struct SHeapState {
    THeapAlloc m_Allocate = nullptr;
    THeapFree m_Free = nullptr;
    THeapResize m_Resize = nullptr;
    size_t m_LargestChunkSize = 0;
    bool m_WarnedFull = false;
    CMemoryProbe m_Probe;
    CFixedArray<SHeapRecord, AK_MEMORY_HEAPTRACKINGSIZE> m_Records;
};

SHeapState& State() {
    static SHeapState state;
    return state;
}

void Track(void* address, size_t size, const char* tag, const char* file, int32_t line) {
    SHeapState& state = State();
    if (state.m_Records.GetCount() < state.m_Records.GetCapacity()) {
        (void)state.m_Records.Push(SHeapRecord{address, size, tag, file, line});
        return;
    }
    // Losing the record loses no memory; only requests that a pool should have served are worth a warning.
    if (!state.m_WarnedFull && size <= state.m_LargestChunkSize) {
        state.m_WarnedFull = true;
        Log(LOGLEVEL_WARNING,
            "HeapTracker full - Please increase AK_MEMORY_HEAPTRACKINGSIZE to track all allocation and tune your pools to "
            "avoid hitting the heap.");
    }
}

void Untrack(const void* address) {
    // Blocks die mostly in the reverse order of their birth: the search starts at the newest,
    // and the last record fills the hole, so a free never shifts the whole table.
    auto& records = State().m_Records;
    for (int32_t i = records.GetCount() - 1; i >= 0; --i)
        if (records.At(i)->m_Address == address) {
            records.RemoveUnordered(i);
            return;
        }
}
}  // namespace

bool CMemoryHeap::SetBackend(THeapAlloc allocate, THeapFree free, THeapResize resize) {
    if (!AK_CHECK(allocate && free && resize, "the heap back end needs allocate, free and resize")) return false;
    SHeapState& state = State();
    state.m_Allocate = allocate;
    state.m_Free = free;
    state.m_Resize = resize;
    return true;
}

bool CMemoryHeap::HasBackend() { return State().m_Allocate != nullptr; }

void CMemoryHeap::EnsureBackend() {
    if (!HasBackend()) (void)SetBackend(&std::malloc, &std::free, &std::realloc);
}

void* CMemoryHeap::Allocate(size_t size, const char* tag, const char* file, int32_t line) {
    EnsureBackend();
    SHeapState& state = State();
    state.m_Probe.Allocate(size);
    void* address = state.m_Allocate(size);
    if (address) Track(address, size, tag, file, line);
    return address;
}

void CMemoryHeap::Free(void* address, size_t size) {
    if (!address) return;
    SHeapState& state = State();
    Untrack(address);
    state.m_Probe.Free(size);
    state.m_Free(address);
}

void* CMemoryHeap::Reallocate(void* address, size_t oldSize, size_t newSize, const char* tag, const char* file,
                              int32_t line) {
    if (!address) return Allocate(newSize, tag, file, line);
    SHeapState& state = State();
    state.m_Probe.Allocate(newSize);
    state.m_Probe.Free(oldSize);
    Untrack(address);
    void* moved = state.m_Resize(address, newSize);
    // A failed resize leaves the old block live: keep tracking it.
    Track(moved ? moved : address, moved ? newSize : oldSize, tag, file, line);
    return moved;
}

const SHeapRecord* CMemoryHeap::FindReport(const void* address) {
    auto& records = State().m_Records;
    for (int32_t i = 0; i < records.GetCount(); ++i)
        if (records.At(i)->m_Address == address) return records.At(i);
    AK_CHECK(false, "no heap record for this address");
    return nullptr;
}

int32_t CMemoryHeap::GetRecordCount() { return State().m_Records.GetCount(); }
const SHeapRecord* CMemoryHeap::GetRecord(int32_t index) { return State().m_Records.At(index); }
const CMemoryProbe& CMemoryHeap::GetProbe() { return State().m_Probe; }
void CMemoryHeap::SetLargestChunkSize(size_t size) { State().m_LargestChunkSize = size; }

}  // namespace Praxa
