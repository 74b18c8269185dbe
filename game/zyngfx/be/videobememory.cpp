// zyngfx/be/videobememory.cpp: the GPU memory budget of the back end.
#include <algorithm>

#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/videobase.h"
#include "zynlib/clock.h"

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

void VideoBE::RaiseGPUPressureWarning() {
    const double now = NowSeconds();
    if (!GPUPressureWarning.On && now - GPUPressureWarning.LastRaise < 300.0)
        return;
    GPUPressureWarning.On = true;
    GPUPressureWarning.LastRaise = GPUPressureWarning.LastRefresh = now;
}

}  // namespace ZynGfx
