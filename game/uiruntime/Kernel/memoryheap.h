// uiruntime/Kernel/memoryheap.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "uiruntime/Kernel/memoryprobe.h"

namespace Praxa {

constexpr int32_t AK_MEMORY_HEAPTRACKINGSIZE = 512;

// One live heap block as the tracker remembers it.
struct SHeapRecord {
    const void* m_Address;
    uint64_t m_Size;
    const char* m_Tag;
    const char* m_File;
    int32_t m_Line;
};

using THeapAlloc = void* (*)(size_t size);
using THeapFree = void (*)(void* address);
using THeapResize = void* (*)(void* address, size_t size);

// The runtime's way to the host's heap, with a tracker of the live heap blocks.
class CMemoryHeap {
public:
    // All three are required; false (and nothing changed) when one is missing.
    [[nodiscard]] static bool SetBackend(THeapAlloc allocate, THeapFree free, THeapResize resize);
    static bool HasBackend();
    // The C library's functions, unless the host installed its own.
    static void EnsureBackend();

    static void* Allocate(size_t size, const char* tag, const char* file, int32_t line);
    static void Free(void* address, size_t size);
    static void* Reallocate(void* address, size_t oldSize, size_t newSize, const char* tag, const char* file, int32_t line);

    // The tracker's record of a live block, or null (reported) when it has none.
    static const SHeapRecord* FindReport(const void* address);
    static int32_t GetRecordCount();
    static const SHeapRecord* GetRecord(int32_t index);
    static const CMemoryProbe& GetProbe();

    // Requests up to this size should fit a pool: only they earn the tracker-full warning.
    static void SetLargestChunkSize(size_t size);
};

}  // namespace Praxa
