// uiruntime/Kernel/memorypool.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "uiruntime/Kernel/memoryprobe.h"

namespace Praxa {

// Fixed-size chunks from one heap block: a bump cursor and a free list (last freed, first reused).
class CMemoryPool {
public:
    CMemoryPool() = default;
    CMemoryPool(const CMemoryPool&) = delete;
    CMemoryPool& operator=(const CMemoryPool&) = delete;
    ~CMemoryPool();

    // Once per pool; the size is rounded up to a multiple of 8. False when the block cannot be had.
    [[nodiscard]] bool Initialize(const char* managerName, size_t chunkSize, size_t chunkCount);
    // Returns the block to the heap and empties the pool; the probe keeps its counts.
    void Release();

    // Null when the pool is exhausted.
    void* Allocate();
    // A chunk the pool does not own, or an address off a chunk boundary, is reported and not taken.
    void Free(void* chunk);
    bool OwnsChunk(const void* address) const;

    size_t GetChunkSize() const { return m_ChunkSize; }
    size_t GetChunkCount() const { return m_ChunkCount; }
    const char* GetName() const { return m_Name; }
    const CMemoryProbe& GetProbe() const { return m_Probe; }

private:
    // Whether an offset into the block starts a chunk, without a division on the free path.
    bool IsChunkStart(uint64_t offset) const;

    size_t m_ChunkSize = 0;
    size_t m_ChunkCount = 0;
    uint64_t m_ChunkMagic = 0;  // ceil(2^64 / chunk size): offset * magic >> 64 is offset / chunk size
    uint8_t* m_Memory = nullptr;
    uint8_t* m_End = nullptr;
    uint8_t* m_Top = nullptr;
    void* m_Hole = nullptr;
    CMemoryProbe m_Probe;
    char m_Name[32] = {};
};

}  // namespace Praxa
