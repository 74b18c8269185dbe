#include "uiruntime/Kernel/memoryprobe.h"

#include <algorithm>

#include "uiruntime/Kernel/akassert.h"

namespace Praxa {

namespace {
int64_t g_TrackingOverhead = 0;

void CountAllocate(SMemoryValues& values, uint64_t amount) {
    values.m_Value[MEMVALUE_ALLOC] += amount;
    values.m_Value[MEMVALUE_CURRENT] += amount;
    values.m_Value[MEMVALUE_PEAK] = std::max(values.m_Value[MEMVALUE_PEAK], values.m_Value[MEMVALUE_CURRENT]);
}

void CountFree(SMemoryValues& values, uint64_t amount) {
    values.m_Value[MEMVALUE_FREE] += amount;
    values.m_Value[MEMVALUE_CURRENT] -= std::min(values.m_Value[MEMVALUE_CURRENT], amount);
}
}  // namespace

CMemoryProbe::CMemoryProbe() { g_TrackingOverhead += sizeof(CMemoryProbe); }
CMemoryProbe::CMemoryProbe(const CMemoryProbe& other) : CMemoryProbe() { *this = other; }
CMemoryProbe::~CMemoryProbe() { g_TrackingOverhead -= sizeof(CMemoryProbe); }

void CMemoryProbe::Allocate(uint64_t bytes) {
    if (bytes == 0) return;
    for (uint32_t scope = 0; scope < MEMSCOPE_COUNT; ++scope) {
        CountAllocate(m_Calls[scope], 1);
        CountAllocate(m_Bytes[scope], bytes);
    }
}

void CMemoryProbe::Free(uint64_t bytes) {
    if (bytes == 0) return;
    CountFree(m_Calls[MEMSCOPE_RESET], 1);
    CountFree(m_Bytes[MEMSCOPE_RESET], bytes);
    AK_CHECK(m_Calls[MEMSCOPE_GLOBAL].m_Value[MEMVALUE_CURRENT] >= 1, "Praxa allocation/free count mismatch detected.");
    AK_CHECK(m_Bytes[MEMSCOPE_GLOBAL].m_Value[MEMVALUE_CURRENT] >= bytes, "Praxa allocation/free size mismatch detected.");
    CountFree(m_Calls[MEMSCOPE_GLOBAL], 1);
    CountFree(m_Bytes[MEMSCOPE_GLOBAL], bytes);
}

void CMemoryProbe::Reset() {
    m_Calls[MEMSCOPE_RESET] = {};
    m_Bytes[MEMSCOPE_RESET] = {};
}

CMemoryProbe& CMemoryProbe::operator+=(const CMemoryProbe& other) {
    for (uint32_t scope = 0; scope < MEMSCOPE_COUNT; ++scope)
        for (uint32_t value = 0; value < MEMVALUE_COUNT; ++value) {
            m_Calls[scope].m_Value[value] += other.m_Calls[scope].m_Value[value];
            m_Bytes[scope].m_Value[value] += other.m_Bytes[scope].m_Value[value];
        }
    return *this;
}

int64_t CMemoryProbe::GetTrackingOverhead() { return g_TrackingOverhead; }
void CMemoryProbe::AddTrackingOverhead(int64_t bytes) { g_TrackingOverhead += bytes; }

}  // namespace Praxa
