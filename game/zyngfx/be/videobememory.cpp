// zyngfx/be/videobememory.cpp: the GPU memory budget of the back end.
#include <algorithm>

#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/videobase.h"
#include "zynlib/core/clock.h"

namespace ZynGfx {

namespace {

double NowSeconds() { return ZynLib::NanosecondsToSeconds(ZynLib::GetMonotonicTimeNs()); }

}  // namespace

bool VideoBE::FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags required, uint32_t& index) const {
    for (uint32_t j = 0; j < 32; ++j) {
        if ((typeBits & (1u << j)) && (PhysicalDevice.MemoryProperties.memoryTypes[j].propertyFlags & required) == required) {
            index = j;
            return true;
        }
    }
    return false;
}

bool VideoBE::ReserveHeapBudget(int location, uint64_t bytes) {
    ZynLib::MutexLock lock(BudgetLock);
    return Budget.Reserve(location, bytes);
}

void VideoBE::QueryMemoryBudget(VkPhysicalDeviceMemoryProperties2& properties,
                                VkPhysicalDeviceMemoryBudgetPropertiesEXT& budget) {
    budget = VkStruct<VkPhysicalDeviceMemoryBudgetPropertiesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_BUDGET_PROPERTIES_EXT);
    properties = VkStruct<VkPhysicalDeviceMemoryProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_PROPERTIES_2);
    properties.pNext = &budget;
    vkGetPhysicalDeviceMemoryProperties2(PhysicalDevice.PhysicalDevice, &properties);
    const VideoBase* video = VideoBase::GetInstance();
    Budget.Smooth(budget, NowSeconds(), video && video->HasInputFocus());
    budget.pNext = nullptr;
}

void VideoBE::UpdateMemoryBudget() {
    ZynLib::MutexLock lock(BudgetLock);
    Vulkan& vk = Vulkan::Get();
    for (MemoryBudget::Location& location : Budget.Locations)
        location = MemoryBudget::Location{};

    const auto collect = [&](const GfxMemoryPool& pool) {
        if (pool.StatCategory > 1 || pool.TypeIndex < 0)
            return;
        MemoryBudget::Category& c = Budget.Locations[pool.DeviceLocal ? 0 : 1].Categories[pool.StatCategory];
        c.Committed += pool.GetHeapSize();
        c.Allocated += pool.GetAllocatedSize();
        c.StepSize = std::max(c.StepSize, pool.HeapSize);
    };
    for (const std::unique_ptr<GfxMemoryPool>& pool : vk.OwnPools)
        if (pool)
            collect(*pool);
    for (const GfxMemoryPool& pool : vk.TypePools)
        collect(pool);
    for (MemoryBudget::Location& l : Budget.Locations) {
        l.OwnCommitted = l.Categories[0].Committed + l.Categories[1].Committed;
        l.OwnAllocated = l.Categories[0].Allocated + l.Categories[1].Allocated;
    }

    MemoryBudget::Location& device = Budget.Locations[0];
    MemoryBudget::Location& host = Budget.Locations[1];
    const VkPhysicalDeviceMemoryProperties& memory = PhysicalDevice.MemoryProperties;
    const auto heapIndex = [&](int32_t index) { return uint32_t(std::clamp<int32_t>(index, 0, VK_MAX_MEMORY_HEAPS - 1)); };
    const uint32_t textureHeap = heapIndex(vk.TextureHeapIndex);
    const uint32_t stagingHeap = heapIndex(vk.StagingHeapIndex);
    if (!PhysicalDevice.ExtMemoryBudget) {
        device.Budget = MemoryBudget::FallbackDeviceBudget(memory.memoryHeaps[textureHeap].size);
        device.Usage = DedicatedTextureBytes + device.OwnCommitted;
        host.Budget = 0x80000000ull;
        host.Usage = host.OwnCommitted;
    } else {
        VkPhysicalDeviceMemoryProperties2 properties;
        VkPhysicalDeviceMemoryBudgetPropertiesEXT budget;
        QueryMemoryBudget(properties, budget);
        const bool integratedAmd = PhysicalDevice.Properties.vendorID == 0x1002 &&
                                   PhysicalDevice.Properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
        if (integratedAmd && budget.heapBudget[textureHeap] <= 0x3FFFFFFFull) {
            uint32_t largest = 0;
            for (uint32_t h = 1; h < properties.memoryProperties.memoryHeapCount && h < VK_MAX_MEMORY_HEAPS; ++h)
                if (budget.heapBudget[h] > budget.heapBudget[largest])
                    largest = h;
            device.Budget = host.Budget = budget.heapBudget[largest] / 4;
            device.Usage = host.Usage = budget.heapUsage[largest];
        } else {
            device.Budget = budget.heapBudget[textureHeap];
            device.Usage = budget.heapUsage[textureHeap];
            host.Budget = budget.heapBudget[stagingHeap];
            host.Usage = budget.heapUsage[stagingHeap];
        }
    }
    if (const RenderSettings* settings = RenderSettings::GetInstance()) {
        if (settings->GetDeviceBudgetOverride())
            device.Budget = settings->GetDeviceBudgetOverride();
        if (settings->GetHostBudgetOverride())
            host.Budget = settings->GetHostBudgetOverride();
    }

    GPUPressureWarning.Showing = false;
    MemoryBudget::Finish(device, DedicatedTextureBytes);
    MemoryBudget::Finish(host, 0);
    if (GPUPressureWarning.On) {
        const double now = NowSeconds();
        if (now - GPUPressureWarning.LastRefresh >= 3.0) {
            GPUPressureWarning.On = false;
            GPUPressureWarning.LastRefresh = -1.0;
        } else {
            GPUPressureWarning.Showing = true;
        }
    }
}

// ---------------------------------------------------------------- pooled buffer slots

namespace {

struct SizeClass {
    uint64_t slotSize;
    uint32_t slotCount;
};
// Powers of two from 64 bytes to 128 KiB; small classes in 64 KiB blocks, larger ones in
// 4 or 8 MiB, so that many mesh buffers share one buffer and one allocation.
constexpr SizeClass kSizeClasses[] = {
    {64, 1024},   {128, 512},   {256, 256},   {512, 8192},  {1024, 4096},  {2048, 2048},
    {4096, 1024}, {8192, 1024}, {16384, 512}, {32768, 256}, {65536, 128},  {131072, 64},
};

}  // namespace

int32_t VideoBE::BufferSizeClass(uint64_t size) {
    for (int32_t c = 0; c < kBufferSizeClasses; ++c)
        if (kSizeClasses[c].slotSize > size)
            return c;
    return -1;
}

bool VideoBE::AllocateBufferPoolSlot(const GfxBufferDesc& desc, MemoryClass memoryClass, BufferPoolSlot& slot) {
    uint64_t size = 0;
    if (!desc.GetSize(size))
        return false;
    const int32_t c = BufferSizeClass(size);
    if (c < 0)
        return false;
    ZynLib::MutexLock lock(sizeClassLock_);
    std::vector<std::unique_ptr<BufferPool>>& blocks = sizeClasses_[c];
    for (;;) {
        for (size_t b = 0; b < blocks.size(); ++b) {
            uint64_t offset = 0;
            if (!blocks[b]->Allocate(offset))
                continue;
            slot.Desc = desc;
            slot.Allocation.Reset();
            slot.Allocation.Buffer = blocks[b]->GetBuffer();
            slot.Slot = c * 65536 + int32_t(b);
            slot.Offset = offset;
            return true;
        }
        auto block = std::make_unique<BufferPool>();
        if (!block->Create(kSizeClasses[c].slotSize, kSizeClasses[c].slotCount, memoryClass, desc.Usage))
            return false;
        blocks.push_back(std::move(block));
    }
}

void VideoBE::FreeBufferPoolSlot(BufferPoolSlot& slot) {
    if (slot.Slot == -2) {
        slot.Allocation.DestroyBuffer();
    } else if (slot.Slot >= 0) {
        ZynLib::MutexLock lock(sizeClassLock_);
        const int32_t c = slot.Slot / 65536;
        const size_t b = size_t(slot.Slot % 65536);
        if (c < kBufferSizeClasses && b < sizeClasses_[c].size())
            sizeClasses_[c][b]->Free(slot.Offset);
    }
    slot = BufferPoolSlot{};
}

void VideoBE::TrimBufferPools() {
    ZynLib::MutexLock lock(sizeClassLock_);
    for (std::vector<std::unique_ptr<BufferPool>>& blocks : sizeClasses_) {
        // Only from the end: slot numbers name blocks by index.
        while (!blocks.empty() && blocks.back()->IsEmpty()) {
            blocks.back()->Destroy();
            blocks.pop_back();
        }
    }
}

void VideoBE::DestroyBufferPools() {
    ZynLib::MutexLock lock(sizeClassLock_);
    for (std::vector<std::unique_ptr<BufferPool>>& blocks : sizeClasses_) {
        for (std::unique_ptr<BufferPool>& block : blocks)
            block->Destroy();
        blocks.clear();
    }
}

size_t VideoBE::CountBufferPoolBlocks(int32_t sizeClass) {
    ZynLib::MutexLock lock(sizeClassLock_);
    return sizeClasses_[sizeClass].size();
}

void VideoBE::RaiseGPUPressureWarning() {
    const double now = NowSeconds();
    if (!GPUPressureWarning.On && now - GPUPressureWarning.LastRaise < 300.0)
        return;
    GPUPressureWarning.On = true;
    GPUPressureWarning.LastRaise = GPUPressureWarning.LastRefresh = now;
}

}  // namespace ZynGfx
