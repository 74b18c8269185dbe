// uiruntime/Kernel/memorymanager.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "uiruntime/Kernel/memorypool.h"
#include "uiruntime/Kernel/memoryprobe.h"

namespace Praxa {

constexpr uint32_t AK_MEMORY_POOLCOUNT = 10;
constexpr size_t AK_MEMORY_ALIGNMENT = 16;
constexpr uint32_t AK_MEMORY_HISTOGRAMSIZE = 512;
constexpr uint32_t AK_MEMORY_MANAGERCOUNT = 5;

// Hits and misses of one pool; bytes are the requested sizes.
struct SPoolData {
    CMemoryProbe m_Hits;
    CMemoryProbe m_Misses;
};

// Counters of one size class of the histogram.
struct SHistogramEntry {
    uint64_t m_Allocs = 0;
    uint64_t m_Frees = 0;
    uint64_t m_Peak = 0;
    uint64_t m_Current = 0;
};

// Serves the runtime's requests from ten chunk pools and sends the rest to the host's heap.
class CMemoryManager {
public:
    CMemoryManager();
    ~CMemoryManager();
    CMemoryManager(const CMemoryManager&) = delete;
    CMemoryManager& operator=(const CMemoryManager&) = delete;

    // The process-wide manager, created on first use.
    static CMemoryManager& GetManager();
    // The registered managers (null where a slot is empty); the reports visit them.
    static CMemoryManager* GetRegistered(uint32_t slot);

    // Once per load: pool i gets chunkSizes[i] x chunkCounts[i], sizes ascending; a size above
    // 16 must be a multiple of 16. False (pools left empty) on a second call or a bad size.
    [[nodiscard]] bool Initialize(const char* name, const size_t (&chunkSizes)[AK_MEMORY_POOLCOUNT],
                                  const size_t (&chunkCounts)[AK_MEMORY_POOLCOUNT]);
    // Returns every pool block to the heap; probes and histogram keep counting.
    void Release();

    void* Allocate(size_t size, const char* tag, const char* file, int32_t line);
    // The caller passes the size it allocated; a null address does nothing.
    void Free(void* address, size_t size);
    void* Reallocate(void* address, size_t oldSize, size_t newSize, const char* tag, const char* file, int32_t line);

    // Null (reported) for an index of 10 or more.
    const CMemoryPool* GetPool(uint32_t index) const;
    const SPoolData* GetPoolData(uint32_t index) const;
    // The requests that pools served: the sum of the pools' hit probes, added up when asked
    // so that a request updates one probe only.
    CMemoryProbe GetHitProbe() const;
    const CMemoryProbe& GetMissProbe() const { return m_Misses; }
    const SHistogramEntry& GetHistogram(uint32_t sizeClass) const;
    const char* GetName() const { return m_Name; }

private:
    // Sizes up to this find their pool in a table, in steps of 8 bytes (chunk sizes are multiples of 8).
    static constexpr size_t SIZE_TABLE_LIMIT = 4096;
    // The first pool whose chunks hold the size, or AK_MEMORY_POOLCOUNT for none.
    uint32_t PoolIndex(size_t size) const;
    void BuildSizeTable();

    char m_Name[32] = {};
    uint8_t m_PoolForSize[SIZE_TABLE_LIMIT / 8 + 1] = {};
    CMemoryPool m_Pool[AK_MEMORY_POOLCOUNT];
    CMemoryProbe m_Misses;
    SPoolData m_PoolData[AK_MEMORY_POOLCOUNT];
    SHistogramEntry m_Histogram[AK_MEMORY_HISTOGRAMSIZE];
    size_t m_LargestChunkSize = 0;
};

// Objects of the runtime: constructed in manager memory tagged "class <Type>", released with the type's size.
template <class T, class... Args>
T* AkNew(const char* tag, const char* file, int32_t line, Args&&... args) {
    void* memory = CMemoryManager::GetManager().Allocate(sizeof(T), tag, file, line);
    if (!memory) return nullptr;
    return ::new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void AkDelete(T* object) {
    static_assert(!std::is_polymorphic_v<T> || std::has_virtual_destructor_v<T>);
    if (!object) return;
    object->~T();
    CMemoryManager::GetManager().Free(object, sizeof(T));
}

}  // namespace Praxa

#define AK_NEW(Type, ...) ::Praxa::AkNew<Type>("class " #Type, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define AK_ALLOC(size, tag) ::Praxa::CMemoryManager::GetManager().Allocate((size), (tag), __FILE__, __LINE__)
#define AK_FREE(address, size) ::Praxa::CMemoryManager::GetManager().Free((address), (size))
