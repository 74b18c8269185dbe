// uiruntime/Kernel/memoryprobe.h
#pragma once
#include <cstdint>

namespace Praxa {

enum EMemoryScope : uint32_t { MEMSCOPE_RESET = 0, MEMSCOPE_GLOBAL = 1, MEMSCOPE_COUNT = 2 };
enum EMemoryValue : uint32_t { MEMVALUE_ALLOC = 0, MEMVALUE_FREE = 1, MEMVALUE_PEAK = 2, MEMVALUE_CURRENT = 3, MEMVALUE_COUNT = 4 };

struct SMemoryValues {
    uint64_t m_Value[MEMVALUE_COUNT] = {};
};

// One set of allocation counters (calls and bytes, since the last reset and since start).
class CMemoryProbe {
public:
    CMemoryProbe();
    ~CMemoryProbe();
    CMemoryProbe(const CMemoryProbe& other);
    CMemoryProbe& operator=(const CMemoryProbe& other) = default;

    // n = 0 changes nothing (a zero-byte request is no allocation for the statistics).
    void Allocate(uint64_t bytes);
    // Frees beyond what was counted as allocated are reported; no value goes below zero.
    void Free(uint64_t bytes);
    // Clears the reset scope; the global scope keeps counting since start.
    void Reset();
    CMemoryProbe& operator+=(const CMemoryProbe& other);

    uint64_t GetCalls(EMemoryScope scope, EMemoryValue value) const { return m_Calls[scope].m_Value[value]; }
    uint64_t GetBytes(EMemoryScope scope, EMemoryValue value) const { return m_Bytes[scope].m_Value[value]; }

    // Bytes the memory system spends on its own bookkeeping (probes, histograms, the heap tracker).
    static int64_t GetTrackingOverhead();
    static void AddTrackingOverhead(int64_t bytes);

private:
    SMemoryValues m_Calls[MEMSCOPE_COUNT];
    SMemoryValues m_Bytes[MEMSCOPE_COUNT];
};

}  // namespace Praxa
