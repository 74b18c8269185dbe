// uiruntime/Kernel/memoryprobe.h
#pragma once
#include <algorithm>
#include <cstdint>

#include "uiruntime/Kernel/akassert.h"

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

    // n = 0 changes nothing (a zero-byte request is no allocation for the statistics). Inline:
    // every pool allocation counts here.
    void Allocate(uint64_t bytes) {
        if (bytes == 0) return;
        CountAllocate(m_Calls[MEMSCOPE_GLOBAL], 1);
        CountAllocate(m_Bytes[MEMSCOPE_GLOBAL], bytes);
        CountCurrent(m_Calls[MEMSCOPE_RESET], 1);
        CountCurrent(m_Bytes[MEMSCOPE_RESET], bytes);
    }
    // Frees beyond what was counted as allocated are reported; no value goes below zero.
    void Free(uint64_t bytes) {
        if (bytes == 0) return;
        LowerCurrent(m_Calls[MEMSCOPE_RESET], 1);
        LowerCurrent(m_Bytes[MEMSCOPE_RESET], bytes);
        AK_CHECK(m_Calls[MEMSCOPE_GLOBAL].m_Value[MEMVALUE_CURRENT] >= 1, "Praxa allocation/free count mismatch detected.");
        AK_CHECK(m_Bytes[MEMSCOPE_GLOBAL].m_Value[MEMVALUE_CURRENT] >= bytes, "Praxa allocation/free size mismatch detected.");
        CountFree(m_Calls[MEMSCOPE_GLOBAL], 1);
        CountFree(m_Bytes[MEMSCOPE_GLOBAL], bytes);
    }
    // Clears the reset scope; the global scope keeps counting since start.
    void Reset();
    CMemoryProbe& operator+=(const CMemoryProbe& other);

    uint64_t GetCalls(EMemoryScope scope, EMemoryValue value) const { return Get(m_Calls, scope, value); }
    uint64_t GetBytes(EMemoryScope scope, EMemoryValue value) const { return Get(m_Bytes, scope, value); }

    // Bytes the memory system spends on its own bookkeeping (probes, histograms, the heap tracker).
    static int64_t GetTrackingOverhead();
    static void AddTrackingOverhead(int64_t bytes);

private:
    // The reset scope's allocation and free totals are the global totals less those at the last
    // reset, so a request counts them once; its current and peak clamp on their own and are kept.
    static uint64_t Get(const SMemoryValues (&values)[MEMSCOPE_COUNT], EMemoryScope scope, EMemoryValue value) {
        const uint64_t stored = values[scope].m_Value[value];
        if (scope != MEMSCOPE_RESET || (value != MEMVALUE_ALLOC && value != MEMVALUE_FREE)) return stored;
        return values[MEMSCOPE_GLOBAL].m_Value[value] - stored;
    }
    static void CountCurrent(SMemoryValues& values, uint64_t amount) {
        values.m_Value[MEMVALUE_CURRENT] += amount;
        values.m_Value[MEMVALUE_PEAK] = std::max(values.m_Value[MEMVALUE_PEAK], values.m_Value[MEMVALUE_CURRENT]);
    }
    static void LowerCurrent(SMemoryValues& values, uint64_t amount) {
        values.m_Value[MEMVALUE_CURRENT] -= std::min(values.m_Value[MEMVALUE_CURRENT], amount);
    }
    static void CountAllocate(SMemoryValues& values, uint64_t amount) {
        values.m_Value[MEMVALUE_ALLOC] += amount;
        CountCurrent(values, amount);
    }
    static void CountFree(SMemoryValues& values, uint64_t amount) {
        values.m_Value[MEMVALUE_FREE] += amount;
        LowerCurrent(values, amount);
    }

    // In the reset scope, ALLOC and FREE hold the global totals at the last reset.
    SMemoryValues m_Calls[MEMSCOPE_COUNT];
    SMemoryValues m_Bytes[MEMSCOPE_COUNT];
};

}  // namespace Praxa
