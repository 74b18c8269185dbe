// uiruntime/Kernel/memorypool.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memoryprobe.h"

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

// Fixed-size chunks from one heap block: a bump cursor and a free list (last freed, first reused).
// Its manager counts what it hands out (the hit probe of the pool's data): every chunk in use is
// one hit, so the pool keeps no counters of its own.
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

    // Null when the pool is exhausted. Inline, with Free: the runtime allocates through here.
    void* Allocate() {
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
        return chunk;
    }
    // A chunk the pool does not own, or an address off a chunk boundary, is reported and not taken.
    void Free(void* chunk) {
        const auto* p = static_cast<const uint8_t*>(chunk);
        // Every test before the free list is touched: a foreign or misaligned address would corrupt it.
        if (!AK_CHECK(OwnsChunk(chunk), "")) return;
        if (!AK_CHECK(p + m_ChunkSize <= m_Top, "")) return;
        if (!AK_CHECK(IsChunkStart(uint64_t(p - m_Memory)), "address is not the start of a chunk")) return;
        std::memcpy(chunk, &m_Hole, sizeof(void*));
        m_Hole = chunk;
        AK_POISON(chunk, m_ChunkSize);
    }
    bool OwnsChunk(const void* address) const {
        const auto* p = static_cast<const uint8_t*>(address);
        return m_Memory && p >= m_Memory && p + m_ChunkSize <= m_End;
    }

    size_t GetChunkSize() const { return m_ChunkSize; }
    size_t GetChunkCount() const { return m_ChunkCount; }
    const char* GetName() const { return m_Name; }

private:
    // Whether an offset into the block starts a chunk, without a division on the free path.
    bool IsChunkStart(uint64_t offset) const {
        // Exact for offsets below 2^32 / 2^3: pool blocks stay far below that (checked at Initialize).
        const uint64_t index = uint64_t((unsigned __int128)offset * m_ChunkMagic >> 64);
        return index * m_ChunkSize == offset;
    }

    size_t m_ChunkSize = 0;
    size_t m_ChunkCount = 0;
    uint64_t m_ChunkMagic = 0;  // ceil(2^64 / chunk size): offset * magic >> 64 is offset / chunk size
    uint8_t* m_Memory = nullptr;
    uint8_t* m_End = nullptr;
    uint8_t* m_Top = nullptr;
    void* m_Hole = nullptr;
    char m_Name[32] = {};
};

}  // namespace Praxa
