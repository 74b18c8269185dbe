#include "uiruntime/Kernel/memorypool.h"

#include <cstdio>
#include <cstring>

#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memoryheap.h"

namespace Praxa {

CMemoryPool::~CMemoryPool() { Release(); }

bool CMemoryPool::Initialize(const char* managerName, size_t chunkSize, size_t chunkCount) {
    if (!AK_CHECK(!m_Memory, "")) return false;
    const size_t rounded = (chunkSize + 7) & ~size_t(7);
    std::snprintf(m_Name, sizeof m_Name, "POOL: %s(%zux%zu)", managerName ? managerName : "", rounded, chunkCount);
    // The free path's division by multiplication is exact for blocks below 4 GiB.
    if (rounded == 0 || chunkCount == 0 || chunkCount > (uint64_t(1) << 32) / rounded) return false;
    m_Memory = static_cast<uint8_t*>(CMemoryHeap::Allocate(rounded * chunkCount, m_Name, __FILE__, __LINE__));
    if (!m_Memory) return false;
    m_ChunkSize = rounded;
    m_ChunkCount = chunkCount;
    m_ChunkMagic = rounded == 1 ? 0 : ~uint64_t(0) / rounded + 1;
    m_End = m_Memory + rounded * chunkCount;
    m_Top = m_Memory;
    m_Hole = nullptr;
    AK_POISON(m_Memory, rounded * chunkCount);
    return true;
}

void CMemoryPool::Release() {
    if (m_Memory) {
        AK_UNPOISON(m_Memory, m_ChunkSize * m_ChunkCount);
        CMemoryHeap::Free(m_Memory, m_ChunkSize * m_ChunkCount);
    }
    m_Memory = m_End = m_Top = nullptr;
    m_Hole = nullptr;
    m_ChunkSize = m_ChunkCount = 0;
}

}  // namespace Praxa
