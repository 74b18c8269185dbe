// zyngfx/be/gfxmemory.cpp
#include "zyngfx/be/gfxmemory.h"

#include <algorithm>

#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vulkanreport.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"

namespace ZynGfx {

namespace {

using ZynLib::MutexLock;

constexpr ZynLib::LookupKeySource kMemoryClassRows[] = {
    {"MEMORY_CLASS_STATIC_MESH_STAGING", 0}, {"MEMORY_CLASS_STATIC_MESH", 1},
    {"MEMORY_CLASS_STATIC_TEXTURE_STAGING", 2}, {"MEMORY_CLASS_STATIC_TEXTURE", 3},
    {"MEMORY_CLASS_DYNAMIC_MESH", 4}, {"MEMORY_CLASS_DYNAMIC_UBO", 5},
    {"MEMORY_CLASS_RT_COLOR", 6}, {"MEMORY_CLASS_RT_DEPTH", 7},
    {"MEMORY_CLASS_RT_DEPTH16", 8}, {"MEMORY_CLASS_BUFFER_DOWNLOAD", 9},
    {"", kMemoryClassCount},
};

}  // namespace

const MemoryClassTable& GetMemoryClassTable() {
    static const MemoryClassTable table("MemoryClass", MemoryClass::MEMORY_CLASS_ENUMSIZE, "MEMORY_CLASS_ENUMSIZE",
                                        kMemoryClassRows);
    return table;
}

// ---------------------------------------------------------------- allocation handle

void GfxMemoryAllocation::Free() {
    if (Heap)
        Heap->Free(*this);
    Reset();
}

void GfxMemoryAllocation::DestroyBuffer() {
    if (Buffer != VK_NULL_HANDLE)
        vkDestroyBuffer(Vulkan::GetDevice(), Buffer, nullptr);
    Free();
}

uint64_t GfxMemoryAllocation::GetAlignedOffset() const { return Heap ? Heap->GetAllocBlock(Block).GetAlignedOffset() : 0; }
uint64_t GfxMemoryAllocation::GetAlignedSize() const { return Heap ? Heap->GetAllocBlock(Block).GetAlignedSize() : 0; }

void* GfxMemoryAllocation::GetMappedPointer() const {
    return Heap && Heap->Mapped ? Heap->Mapped + GetAlignedOffset() : nullptr;
}

void GfxMemoryAllocation::BindBuffer(VkBuffer buffer) const {
    ZYN_VK_CHECK(vkBindBufferMemory(Vulkan::GetDevice(), buffer, Heap->Memory, GetAlignedOffset()));
}

void GfxMemoryAllocation::BindImage(VkImage image) const {
    ZYN_VK_CHECK(vkBindImageMemory(Vulkan::GetDevice(), image, Heap->Memory, GetAlignedOffset()));
}

bool GfxMemoryAllocation::IsDeviceLocal() const { return Heap && Heap->IsDeviceLocal(); }

// ---------------------------------------------------------------- heap

bool GfxMemoryHeap::Init(int32_t typeIndex, uint64_t size, float priority) {
    VideoBE* be = VideoBE::GetInstance();
    const VkDevice dev = Vulkan::GetDevice();
    if (!be || dev == VK_NULL_HANDLE || typeIndex < 0 || typeIndex >= 32)
        return false;
    auto info = VkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    info.allocationSize = size;
    info.memoryTypeIndex = uint32_t(typeIndex);
    auto priorityInfo = VkStruct<VkMemoryPriorityAllocateInfoEXT>(VK_STRUCTURE_TYPE_MEMORY_PRIORITY_ALLOCATE_INFO_EXT);
    priorityInfo.priority = priority;
    if (be->PhysicalDevice.HasMemoryPriority)
        info.pNext = &priorityInfo;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (vkAllocateMemory(dev, &info, nullptr, &memory) != VK_SUCCESS) {
        TypeIndex = -1;
        Size = 0;
        return false;
    }
    InitBlocks(typeIndex, size, be->PhysicalDevice.Properties.limits.bufferImageGranularity);
    MutexLock lock(Lock);
    Memory = memory;
    const VkMemoryPropertyFlags flags = be->PhysicalDevice.MemoryProperties.memoryTypes[typeIndex].propertyFlags;
    deviceLocal_ = (flags & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT) != 0;
    if (flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) {
        void* map = nullptr;
        ZYN_VK_CHECK(vkMapMemory(dev, Memory, 0, size, 0, &map));
        Mapped = static_cast<uint8_t*>(map);
    }
    return true;
}

void GfxMemoryHeap::InitBlocks(int32_t typeIndex, uint64_t size, uint64_t granularity) {
    MutexLock lock(Lock);
    TypeIndex = typeIndex;
    Size = size;
    granularity_ = std::max<uint64_t>(granularity, 1);
    Allocated = 0;
    FreeBlocks.clear();
    AllocBlocks.clear();
    UnusedFreeBlocks.clear();
    UnusedAllocBlocks.clear();
    // Steady use never grows the lists.
    FreeBlocks.reserve(1024);
    AllocBlocks.reserve(1024);
    UnusedFreeBlocks.reserve(4096);
    UnusedAllocBlocks.reserve(4096);
    FreeBlocks.push_back({0, size, 0});
}

void GfxMemoryHeap::AddFreeBlock(uint64_t offset, uint64_t size) {
    if (!UnusedFreeBlocks.empty()) {
        FreeBlocks[UnusedFreeBlocks.back()] = {offset, size, 0};
        UnusedFreeBlocks.pop_back();
    } else {
        FreeBlocks.push_back({offset, size, 0});
    }
}

bool GfxMemoryHeap::Alloc(GfxMemoryAllocation& allocation, const VkMemoryRequirements& requirements) {
    MutexLock lock(Lock);
    const uint64_t align = std::max<uint64_t>(std::max<uint64_t>(requirements.alignment, 1), granularity_);
    const uint64_t size = requirements.size;
    if (size == 0 || size > Size)
        return false;
    // Vulkan alignments are powers of two: a mask instead of a division per scanned block.
    const bool pow2 = (align & (align - 1)) == 0;
    const auto alignUp = [align, pow2](uint64_t offset) {
        return pow2 ? (offset + align - 1) & ~(align - 1) : (offset + align - 1) / align * align;
    };
    size_t chosen = SIZE_MAX;
    size_t tight = SIZE_MAX;
    size_t largest = SIZE_MAX;
    for (size_t i = 0; i < FreeBlocks.size(); ++i) {
        const Block& block = FreeBlocks[i];
        if (block.Size == 0)
            continue;
        const uint64_t aligned = alignUp(block.Offset);
        const uint64_t pad = aligned - block.Offset;
        const uint64_t need = size + pad;
        if (pad == 0 && block.Size == need) {
            chosen = i;
            break;
        }
        if (block.Size < need)
            continue;
        if (block.Size <= size + align - 1 && (tight == SIZE_MAX || block.Size < FreeBlocks[tight].Size))
            tight = i;
        if (largest == SIZE_MAX || block.Size > FreeBlocks[largest].Size)
            largest = i;
    }
    if (chosen == SIZE_MAX)
        chosen = tight != SIZE_MAX ? tight : largest;
    if (chosen == SIZE_MAX)
        return false;

    Block& block = FreeBlocks[chosen];
    const uint64_t offset = block.Offset;
    const uint64_t aligned = alignUp(offset);
    const uint64_t pad = aligned - offset;
    const uint64_t need = size + pad;

    uint64_t slot;
    if (!UnusedAllocBlocks.empty()) {
        slot = UnusedAllocBlocks.back();
        UnusedAllocBlocks.pop_back();
        AllocBlocks[slot] = {aligned, size, align};
    } else {
        slot = AllocBlocks.size();
        AllocBlocks.push_back({aligned, size, align});
    }
    allocation.Heap = this;
    allocation.Block = slot;
    Allocated += size;

    if (block.Size == need) {
        if (pad != 0) {
            block = {offset, pad, 0};
        } else {
            block.Size = 0;
            UnusedFreeBlocks.push_back(chosen);
        }
    } else {
        block.Offset += need;
        block.Size -= need;
        if (pad != 0)
            AddFreeBlock(offset, pad);   // may move FreeBlocks: `block` is not used after this
    }
    return true;
}

void GfxMemoryHeap::Free(GfxMemoryAllocation& allocation) {
    MutexLock lock(Lock);
    const uint64_t slot = allocation.Block;
    if (allocation.Heap != this || slot >= AllocBlocks.size() || AllocBlocks[slot].Size == 0) {
        Debug::Error("GfxMemoryHeap::Free(): block %llu is not allocated in this heap", (unsigned long long)slot);
        return;
    }
    const uint64_t offset = AllocBlocks[slot].Offset;
    const uint64_t size = AllocBlocks[slot].Size;
    Allocated -= size;
    const uint64_t end = offset + size;

    size_t before = SIZE_MAX;
    size_t after = SIZE_MAX;
    for (size_t i = 0; i < FreeBlocks.size() && (before == SIZE_MAX || after == SIZE_MAX); ++i) {
        const Block& block = FreeBlocks[i];
        if (block.Size == 0)
            continue;
        if (before == SIZE_MAX && block.Offset + block.Size == offset)
            before = i;
        else if (after == SIZE_MAX && block.Offset == end)
            after = i;
    }
    if (before != SIZE_MAX && after != SIZE_MAX) {
        FreeBlocks[before].Size += size + FreeBlocks[after].Size;
        FreeBlocks[after].Size = 0;
        UnusedFreeBlocks.push_back(after);
    } else if (after != SIZE_MAX) {
        FreeBlocks[after] = {offset, size + FreeBlocks[after].Size, 0};
    } else if (before != SIZE_MAX) {
        FreeBlocks[before].Size += size;
    } else {
        AddFreeBlock(offset, size);
    }
    AllocBlocks[slot].Size = 0;
    UnusedAllocBlocks.push_back(slot);
    allocation.Heap = nullptr;
    allocation.Block = UINT64_MAX;
}

void GfxMemoryHeap::Release() {
    MutexLock lock(Lock);
    FreeBlocks.clear();
    AllocBlocks.clear();
    UnusedFreeBlocks.clear();
    UnusedAllocBlocks.clear();
    Allocated = 0;
    if (Memory != VK_NULL_HANDLE) {
        const VkDevice dev = Vulkan::GetDevice();
        if (Mapped)
            vkUnmapMemory(dev, Memory);
        vkFreeMemory(dev, Memory, nullptr);
    }
    Memory = VK_NULL_HANDLE;
    Mapped = nullptr;
}

GfxMemoryHeap::Block GfxMemoryHeap::GetAllocBlock(uint64_t index) const {
    MutexLock lock(Lock);
    return index < AllocBlocks.size() ? AllocBlocks[index] : Block{};
}

uint64_t GfxMemoryHeap::GetAllocated() const {
    MutexLock lock(Lock);
    return Allocated;
}

uint64_t GfxMemoryHeap::GetFreeBytes() const {
    MutexLock lock(Lock);
    uint64_t sum = 0;
    for (const Block& block : FreeBlocks)
        sum += block.Size;
    return sum;
}

size_t GfxMemoryHeap::CountFreeBlocks() const {
    MutexLock lock(Lock);
    return size_t(std::count_if(FreeBlocks.begin(), FreeBlocks.end(), [](const Block& b) { return b.Size != 0; }));
}

// ---------------------------------------------------------------- pool

void GfxMemoryPool::Clear() {
    MutexLock lock(Lock);
    for (auto& heap : Heaps)
        heap.reset();
    HeapSize = 0;
    TypeIndex = -1;
    Priority = 0.0f;
    DeviceLocal = 0;
    ExhaustedSize = 0;
}

void GfxMemoryPool::Trim() {
    MutexLock create(CreateLock);
    MutexLock lock(Lock);
    size_t kept = 0;
    for (size_t i = 0; i < MaxHeaps; ++i) {
        std::unique_ptr<GfxMemoryHeap> heap = std::move(Heaps[i]);
        if (heap && heap->HasMemory() && heap->GetAllocated() != 0)
            Heaps[kept++] = std::move(heap);
    }
}

uint64_t GfxMemoryPool::GetAllocatedSize() const {
    uint64_t sum = 0;
    for (const auto& heap : Heaps)
        if (heap && heap->HasMemory())
            sum += heap->GetAllocated();
    return sum;
}

uint64_t GfxMemoryPool::GetHeapSize() const {
    uint64_t sum = 0;
    for (const auto& heap : Heaps)
        if (heap && heap->HasMemory())
            sum += heap->GetSize();
    return sum;
}

size_t GfxMemoryPool::CountHeaps() const {
    return size_t(std::count_if(Heaps.begin(), Heaps.end(), [](const auto& h) { return h != nullptr; }));
}

bool AllocFromPool(GfxMemoryPool& pool, GfxMemoryAllocation& allocation, const VkMemoryRequirements& requirements,
                   GfxHeapFactory makeHeap) {
    if (requirements.size > pool.HeapSize)
        return false;
    // A heap is tried only with a quarter more room than asked, so a nearly full one is
    // passed without taking its lock.
    const uint64_t wanted = uint64_t(float(requirements.size) * 1.25f);
    const auto tryHeap = [&](GfxMemoryHeap& heap) {
        return wanted < heap.Size - heap.GetAllocated() && heap.Alloc(allocation, requirements);
    };
    pool.Lock.Lock();
    for (size_t slot = 0; slot < GfxMemoryPool::MaxHeaps; ++slot) {
        if (GfxMemoryHeap* heap = pool.Heaps[slot].get()) {
            if (tryHeap(*heap)) {
                pool.Lock.Unlock();
                return true;
            }
            continue;
        }
        // The driver call happens without the pool lock, so other threads keep allocating.
        pool.Lock.Unlock();
        pool.CreateLock.Lock();
        if (pool.Heaps[slot]) {
            pool.CreateLock.Unlock();
            pool.Lock.Lock();
            if (tryHeap(*pool.Heaps[slot])) {
                pool.Lock.Unlock();
                return true;
            }
            continue;
        }
        std::unique_ptr<GfxMemoryHeap> heap = makeHeap(pool, slot);
        if (!heap) {
            pool.CreateLock.Unlock();
            return false;
        }
        if (!heap->Alloc(allocation, requirements))
            ZynLib::FatalError("fresh heap->Alloc failed!", 1026);
        {
            MutexLock lock(pool.Lock);
            pool.Heaps[slot] = std::move(heap);
        }
        pool.CreateLock.Unlock();
        return true;
    }
    pool.Lock.Unlock();
    return false;
}

}  // namespace ZynGfx
