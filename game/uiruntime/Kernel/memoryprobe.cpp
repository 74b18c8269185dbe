#include "uiruntime/Kernel/memoryprobe.h"

#include <algorithm>

#include "uiruntime/Kernel/akassert.h"

namespace Praxa {

namespace {
int64_t g_TrackingOverhead = 0;

}  // namespace

CMemoryProbe::CMemoryProbe() { g_TrackingOverhead += sizeof(CMemoryProbe); }
CMemoryProbe::CMemoryProbe(const CMemoryProbe& other) : CMemoryProbe() { *this = other; }
CMemoryProbe::~CMemoryProbe() { g_TrackingOverhead -= sizeof(CMemoryProbe); }

void CMemoryProbe::Reset() {
    for (SMemoryValues* values : {m_Calls, m_Bytes}) {
        values[MEMSCOPE_RESET] = {};
        values[MEMSCOPE_RESET].m_Value[MEMVALUE_ALLOC] = values[MEMSCOPE_GLOBAL].m_Value[MEMVALUE_ALLOC];
        values[MEMSCOPE_RESET].m_Value[MEMVALUE_FREE] = values[MEMSCOPE_GLOBAL].m_Value[MEMVALUE_FREE];
    }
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
