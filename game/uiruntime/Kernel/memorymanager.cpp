#include "uiruntime/Kernel/memorymanager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memoryheap.h"

namespace Praxa {

namespace {
CMemoryManager* s_PoolManagers[AK_MEMORY_MANAGERCOUNT] = {};
}

CMemoryManager::CMemoryManager() {
    CMemoryHeap::EnsureBackend();
    for (auto*& slot : s_PoolManagers)
        if (!slot) {
            slot = this;
            break;
        }
    CMemoryProbe::AddTrackingOverhead(sizeof m_Histogram);
    BuildSizeTable();
}

CMemoryManager::~CMemoryManager() {
    Release();
    for (auto*& slot : s_PoolManagers)
        if (slot == this) slot = nullptr;
    CMemoryProbe::AddTrackingOverhead(-int64_t(sizeof m_Histogram));
}

CMemoryManager& CMemoryManager::GetManager() {
    static CMemoryManager manager;
    return manager;
}

CMemoryManager* CMemoryManager::GetRegistered(uint32_t slot) {
    return slot < AK_MEMORY_MANAGERCOUNT ? s_PoolManagers[slot] : nullptr;
}

bool CMemoryManager::Initialize(const char* name, const size_t (&chunkSizes)[AK_MEMORY_POOLCOUNT],
                                const size_t (&chunkCounts)[AK_MEMORY_POOLCOUNT]) {
    if (!AK_CHECK(m_Pool[0].GetChunkCount() == 0, "")) return false;
    for (uint32_t i = 0; i < AK_MEMORY_POOLCOUNT; ++i) {
        if (!AK_CHECK(chunkSizes[i] < AK_MEMORY_ALIGNMENT || (chunkSizes[i] % AK_MEMORY_ALIGNMENT) == 0, "")) return false;
        // The first pool large enough is the only candidate, so the sizes must ascend.
        if (!AK_CHECK(i == 0 || chunkSizes[i] > chunkSizes[i - 1], "pool chunk sizes must ascend")) return false;
    }
    std::snprintf(m_Name, sizeof m_Name, "%s", name ? name : "");
    for (uint32_t i = 0; i < AK_MEMORY_POOLCOUNT; ++i)
        if (!m_Pool[i].Initialize(m_Name, chunkSizes[i], chunkCounts[i])) {
            Log(LOGLEVEL_ERROR, "CMemoryManager::Initialize(): pool %u (%zux%zu) could not be allocated", i,
                chunkSizes[i], chunkCounts[i]);
            Release();
            return false;
        }
    m_LargestChunkSize = m_Pool[AK_MEMORY_POOLCOUNT - 1].GetChunkSize();
    CMemoryHeap::SetLargestChunkSize(m_LargestChunkSize);
    BuildSizeTable();
    return true;
}

void CMemoryManager::Release() {
    for (auto& pool : m_Pool) pool.Release();
    m_LargestChunkSize = 0;
    BuildSizeTable();
}

void CMemoryManager::BuildSizeTable() {
    for (size_t c = 0; c < sizeof m_PoolForSize; ++c) {
        uint32_t i = 0;
        while (i < AK_MEMORY_POOLCOUNT && m_Pool[i].GetChunkSize() < c * 8) ++i;
        m_PoolForSize[c] = uint8_t(i);
    }
}

inline uint32_t CMemoryManager::PoolIndex(size_t size) const {
    if (size <= SIZE_TABLE_LIMIT) return m_PoolForSize[(size + 7) >> 3];
    uint32_t i = 0;
    while (i < AK_MEMORY_POOLCOUNT && m_Pool[i].GetChunkSize() < size) ++i;
    return i;
}

void* CMemoryManager::Allocate(size_t size, const char* tag, const char* file, int32_t line) {
    SHistogramEntry& bucket = m_Histogram[std::min<size_t>(size, AK_MEMORY_HISTOGRAMSIZE - 1)];
    ++bucket.m_Allocs;
    ++bucket.m_Current;
    bucket.m_Peak = std::max(bucket.m_Peak, bucket.m_Current);
    if (const uint32_t i = PoolIndex(size); i < AK_MEMORY_POOLCOUNT) {
        if (void* chunk = m_Pool[i].Allocate()) {
            m_PoolData[i].m_Hits.Allocate(size);
            return chunk;
        }
        m_Misses.Allocate(size);
        m_PoolData[i].m_Misses.Allocate(size);
        return CMemoryHeap::Allocate(size, tag, file, line);
    }
    m_Misses.Allocate(size);
    return CMemoryHeap::Allocate(size, tag, file, line);
}

void CMemoryManager::Free(void* address, size_t size) {
    if (!address) return;
    SHistogramEntry& bucket = m_Histogram[std::min<size_t>(size, AK_MEMORY_HISTOGRAMSIZE - 1)];
    ++bucket.m_Frees;
    if (bucket.m_Current > 0) --bucket.m_Current;
    // The pool the size maps to holds the block unless the pool was full when it was made.
    if (const uint32_t i = PoolIndex(size); i < AK_MEMORY_POOLCOUNT && m_Pool[i].OwnsChunk(address)) {
        m_Pool[i].Free(address);
        m_PoolData[i].m_Hits.Free(size);
        return;
    }
    for (uint32_t i = 0; i < AK_MEMORY_POOLCOUNT; ++i)
        if (m_Pool[i].OwnsChunk(address)) {
            m_Pool[i].Free(address);
            m_PoolData[i].m_Hits.Free(size);
            return;
        }
    CMemoryHeap::Free(address, size);
    m_Misses.Free(size);
    if (size > m_LargestChunkSize) return;
    for (uint32_t i = 0; i < AK_MEMORY_POOLCOUNT; ++i)
        if (m_Pool[i].GetChunkSize() >= size) {
            m_PoolData[i].m_Misses.Free(size);
            return;
        }
}

void* CMemoryManager::Reallocate(void* address, size_t oldSize, size_t newSize, const char* tag, const char* file,
                                 int32_t line) {
    if (!address) return Allocate(newSize, tag, file, line);
    if (newSize == 0) {
        Free(address, oldSize);
        return nullptr;
    }
    void* moved = Allocate(newSize, tag, file, line);
    if (!moved) return nullptr;  // the old block stays the caller's
    std::memcpy(moved, address, std::min(oldSize, newSize));
    Free(address, oldSize);
    return moved;
}

CMemoryProbe CMemoryManager::GetHitProbe() const {
    CMemoryProbe sum;
    for (const SPoolData& data : m_PoolData) sum += data.m_Hits;
    return sum;
}

const CMemoryPool* CMemoryManager::GetPool(uint32_t index) const {
    if (!AK_CHECK(index < AK_MEMORY_POOLCOUNT, "")) return nullptr;
    return &m_Pool[index];
}

const SPoolData* CMemoryManager::GetPoolData(uint32_t index) const {
    if (!AK_CHECK(index < AK_MEMORY_POOLCOUNT, "")) return nullptr;
    return &m_PoolData[index];
}

const SHistogramEntry& CMemoryManager::GetHistogram(uint32_t sizeClass) const {
    return m_Histogram[std::min<uint32_t>(sizeClass, AK_MEMORY_HISTOGRAMSIZE - 1)];
}

}  // namespace Praxa
