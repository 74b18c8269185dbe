#include "uiruntime/Kernel/memorypool.h"

#include <cstdio>
#include <cstring>

#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memoryheap.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Chunks that are not handed out stay poisoned, so the sanitizer sees a use after free inside a pool too.
#define AK_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define AK_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define AK_POISON(address, size) ((void)(address), (void)(size))
#define AK_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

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

void* CMemoryPool::Allocate() {
    void* chunk = nullptr;
    if (m_Hole) {
        chunk = m_Hole;
        AK_UNPOISON(chunk, sizeof(void*));
        std::memcpy(&m_Hole, chunk, sizeof(void*));
    } else if (m_Memory && m_Top + m_ChunkSize <= m_End) {
        chunk = m_Top;
        m_Top += m_ChunkSize;
    } else {
        return nullptr;
    }
    AK_UNPOISON(chunk, m_ChunkSize);
    m_Probe.Allocate(m_ChunkSize);
    return chunk;
}

bool CMemoryPool::IsChunkStart(uint64_t offset) const {
    // Exact for offsets below 2^32 / 2^3: pool blocks stay far below that (checked at Initialize).
    const uint64_t index = uint64_t((unsigned __int128)offset * m_ChunkMagic >> 64);
    return index * m_ChunkSize == offset;
}

bool CMemoryPool::OwnsChunk(const void* address) const {
    const auto* p = static_cast<const uint8_t*>(address);
    return m_Memory && p >= m_Memory && p + m_ChunkSize <= m_End;
}

void CMemoryPool::Free(void* chunk) {
    const auto* p = static_cast<const uint8_t*>(chunk);
    // Every test before the free list is touched: a foreign or misaligned address would corrupt it.
    if (!AK_CHECK(OwnsChunk(chunk), "")) return;
    if (!AK_CHECK(p + m_ChunkSize <= m_Top, "")) return;
    if (!AK_CHECK(IsChunkStart(uint64_t(p - m_Memory)), "address is not the start of a chunk")) return;
    m_Probe.Free(m_ChunkSize);
    std::memcpy(chunk, &m_Hole, sizeof(void*));
    m_Hole = chunk;
    AK_POISON(chunk, m_ChunkSize);
}

}  // namespace Praxa
