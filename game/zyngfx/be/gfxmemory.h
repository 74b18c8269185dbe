// zyngfx/be/gfxmemory.h
#pragma once
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tables/nametable.h"
#include "zynlib/core/mutex.h"

namespace ZynGfx {

// What a piece of GPU memory is for; each class is bound to one Vulkan memory type.
enum class MemoryClass : int32_t {
    MEMORY_CLASS_STATIC_MESH_STAGING,
    MEMORY_CLASS_STATIC_MESH,
    MEMORY_CLASS_STATIC_TEXTURE_STAGING,
    MEMORY_CLASS_STATIC_TEXTURE,
    MEMORY_CLASS_DYNAMIC_MESH,
    MEMORY_CLASS_DYNAMIC_UBO,
    MEMORY_CLASS_RT_COLOR,
    MEMORY_CLASS_RT_DEPTH,
    MEMORY_CLASS_RT_DEPTH16,
    MEMORY_CLASS_BUFFER_DOWNLOAD,
    MEMORY_CLASS_ENUMSIZE
};
constexpr int32_t kMemoryClassCount = int32_t(MemoryClass::MEMORY_CLASS_ENUMSIZE);
using MemoryClassTable = Tables::NameTable<MemoryClass, size_t(kMemoryClassCount)>;
const MemoryClassTable& GetMemoryClassTable();

class GfxMemoryHeap;

// The handle an owner of GPU memory keeps: a block of a heap, and the buffer bound to it.
struct GfxMemoryAllocation {
    GfxMemoryHeap* Heap = nullptr;
    uint64_t Block = UINT64_MAX;
    VkBuffer Buffer = VK_NULL_HANDLE;

    bool IsValid() const { return Heap != nullptr; }
    // Returns the block to its heap and empties the handle.
    void Free();
    void Reset() { Heap = nullptr, Block = UINT64_MAX, Buffer = VK_NULL_HANDLE; }
    // Destroys the bound buffer (if any) and frees the memory.
    void DestroyBuffer();
    uint64_t GetAlignedOffset() const;
    uint64_t GetAlignedSize() const;
    // Into the heap's persistent mapping; null for memory the CPU cannot see.
    void* GetMappedPointer() const;
    void BindBuffer(VkBuffer buffer) const;
    void BindImage(VkImage image) const;
    bool IsDeviceLocal() const;
};

// One large block of device memory, sub-allocated by a free list. The free and allocated
// blocks tile the heap; padding in front of an aligned allocation is a free block of its own,
// so freeing merges the allocation with it again.
class GfxMemoryHeap {
public:
    struct Block {
        uint64_t Offset = 0;
        uint64_t Size = 0;        // 0: unused slot
        uint64_t Alignment = 0;   // 0 in free blocks
        uint64_t GetAlignedOffset() const { return Alignment ? (Offset + Alignment - 1) / Alignment * Alignment : Offset; }
        uint64_t GetAlignedSize() const { return Offset + Size - GetAlignedOffset(); }
    };

    ~GfxMemoryHeap() { Release(); }

    // Allocates `size` bytes of memory type `typeIndex` and maps it when the CPU can see it.
    // False (nothing held) when the driver refuses.
    [[nodiscard]] bool Init(int32_t typeIndex, uint64_t size, float priority);
    // The lists alone over `size` bytes: what Init sets up once the memory exists.
    // `granularity` is the device's buffer-image granularity, the least alignment.
    void InitBlocks(int32_t typeIndex, uint64_t size, uint64_t granularity);
    // Places the request; false when no free block holds it.
    [[nodiscard]] bool Alloc(GfxMemoryAllocation& allocation, const VkMemoryRequirements& requirements);
    void Free(GfxMemoryAllocation& allocation);
    // Empties the lists and frees the memory.
    void Release();

    Block GetAllocBlock(uint64_t index) const;
    uint64_t GetSize() const { return Size; }
    uint64_t GetAllocated() const;
    uint64_t GetFreeBytes() const;
    // Free-list slots in use (size above 0).
    size_t CountFreeBlocks() const;
    bool HasMemory() const { return Size != 0 && TypeIndex >= 0; }
    bool IsDeviceLocal() const { return deviceLocal_; }

    mutable ZynLib::Mutex Lock;
    int32_t TypeIndex = -1;
    uint64_t Size = 0;
    VkDeviceMemory Memory = VK_NULL_HANDLE;
    uint8_t* Mapped = nullptr;
    uint64_t Allocated = 0;
    std::vector<Block> FreeBlocks;
    std::vector<Block> AllocBlocks;
    std::vector<uint64_t> UnusedFreeBlocks;
    std::vector<uint64_t> UnusedAllocBlocks;

private:
    void AddFreeBlock(uint64_t offset, uint64_t size);

    uint64_t granularity_ = 1;
    bool deviceLocal_ = false;
};

// The heaps of one memory type (or of one class that has its own pool): up to 96 heaps of
// one size, created on demand and released once empty.
class GfxMemoryPool {
public:
    static constexpr size_t MaxHeaps = 96;

    ~GfxMemoryPool() { Clear(); }
    // Releases every heap and forgets the type; the statistics category stays.
    void Clear();
    // Releases heaps without live allocations and packs the others to the front.
    void Trim();
    uint64_t GetAllocatedSize() const;
    uint64_t GetHeapSize() const;
    size_t CountHeaps() const;

    ZynLib::Mutex Lock;
    ZynLib::Mutex CreateLock;
    std::array<std::unique_ptr<GfxMemoryHeap>, MaxHeaps> Heaps;
    uint64_t HeapSize = 0;
    int32_t TypeIndex = -1;
    float Priority = 0.0f;
    uint8_t DeviceLocal = 0;
    uint8_t StatCategory = 2;   // 0 texture-like, 1 mesh-like, 2 unassigned
    uint64_t ExhaustedSize = 0;
};

// The heap creation step of an allocation, so that tests and benchmarks can run the pool
// logic over heaps of their own. Answers a ready heap or null.
using GfxHeapFactory = std::unique_ptr<GfxMemoryHeap> (*)(GfxMemoryPool& pool, size_t slot);

// Places `requirements.size` bytes in the pool: the first heap with room, else a new heap.
// False for a request above the pool's heap size, a full pool, a refused budget or a
// driver that gives no more memory (logged once per process).
[[nodiscard]] bool AllocFromPool(GfxMemoryPool& pool, GfxMemoryAllocation& allocation,
                                 const VkMemoryRequirements& requirements, GfxHeapFactory makeHeap);

}  // namespace ZynGfx
