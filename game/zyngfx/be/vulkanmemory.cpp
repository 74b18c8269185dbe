// zyngfx/be/vulkanmemory.cpp: memory classes, pools and allocation of the device object.
#include <algorithm>

#include "zyngfx/be/gfxbuffer.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vulkanreport.h"
#include "zyngfx/rendersettings.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"

namespace ZynGfx {

namespace {

using MC = MemoryClass;
constexpr uint64_t kMiB = 1024ull * 1024ull;

constexpr VkMemoryPropertyFlags kHostCoherent = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags kHostCached = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT;

uint32_t TypeCount() { return std::min<uint32_t>(32, VideoBE::GetInstance()->PhysicalDevice.MemoryProperties.memoryTypeCount); }

// Logged once in the process: every later failure is the same story.
bool g_outOfMemoryReported = false;

std::unique_ptr<GfxMemoryHeap> MakeDeviceHeap(GfxMemoryPool& pool, size_t slot) {
    VideoBE* be = VideoBE::GetInstance();
    if (!be || !be->ReserveHeapBudget(pool.DeviceLocal ? 0 : 1, pool.HeapSize))
        return nullptr;
    auto heap = std::make_unique<GfxMemoryHeap>();
    if (heap->Init(pool.TypeIndex, pool.HeapSize, pool.Priority))
        return heap;
    if (!g_outOfMemoryReported) {
        g_outOfMemoryReported = true;
        Debug::Error("Vulkan::Alloc(typeidx %d, size %zu) OUT OF GPU MEMORY, couldn't create new heap", pool.TypeIndex,
                     size_t(pool.HeapSize));
    }
    pool.ExhaustedSize = uint64_t(slot) * pool.HeapSize;
    return nullptr;
}

}  // namespace

void Vulkan::NarrowTypeBits(MemoryClass memoryClass, uint32_t typeBits, VkMemoryPropertyFlags required) {
    const VkPhysicalDeviceMemoryProperties& memory = VideoBE::GetInstance()->PhysicalDevice.MemoryProperties;
    for (uint32_t j = 0; j < TypeCount(); ++j)
        if ((memory.memoryTypes[j].propertyFlags & required) != required)
            typeBits &= ~(1u << j);
    MemoryClasses[int(memoryClass)].TypeBits &= typeBits;
}

void Vulkan::CreateMemoryClassBuffer(MemoryClass memoryClass, VkBufferUsageFlags usage, VkMemoryPropertyFlags required) {
    auto info = VkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = kMiB;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    if (vkCreateBuffer(Device, &info, nullptr, &buffer) != VK_SUCCESS)
        ZynLib::FatalError("Vulkan::CreateMemoryClassBuffer() couldn't create buffer", 200);
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(Device, buffer, &requirements);
    NarrowTypeBits(memoryClass, requirements.memoryTypeBits, required);
    vkDestroyBuffer(Device, buffer, nullptr);
}

void Vulkan::CreateMemoryClassImage(MemoryClass memoryClass, VkFormat format, VkSampleCountFlagBits samples,
                                    VkImageUsageFlags usage, VkImageTiling tiling) {
    auto info = VkStruct<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {128, 128, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = samples;
    info.tiling = tiling;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImage image = VK_NULL_HANDLE;
    const VkDevice dev = Device;
    ZYN_VK_CHECK(vkCreateImage(dev, &info, NULL, &image));
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(Device, image, &requirements);
    NarrowTypeBits(memoryClass, requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    vkDestroyImage(Device, image, nullptr);
}

int Vulkan::InitMemoryClasses() {
    VideoBE* be = VideoBE::GetInstance();
    const PhysicalDeviceInfo& gpu = be->PhysicalDevice;
    for (MemoryClassInfo& info : MemoryClasses)
        info = MemoryClassInfo{};

    CreateMemoryClassBuffer(MC::MEMORY_CLASS_DYNAMIC_UBO, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, kHostCoherent);
    for (VkBufferUsageFlags usage :
         {VkBufferUsageFlags(VK_BUFFER_USAGE_VERTEX_BUFFER_BIT), VkBufferUsageFlags(VK_BUFFER_USAGE_INDEX_BUFFER_BIT),
          VkBufferUsageFlags(VK_BUFFER_USAGE_TRANSFER_SRC_BIT), VkBufferUsageFlags(VK_BUFFER_USAGE_TRANSFER_DST_BIT),
          VkBufferUsageFlags(VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT |
                             VK_BUFFER_USAGE_VERTEX_BUFFER_BIT)})
        CreateMemoryClassBuffer(MC::MEMORY_CLASS_DYNAMIC_MESH, usage, kHostCoherent);
    CreateMemoryClassBuffer(MC::MEMORY_CLASS_STATIC_MESH_STAGING, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, kHostCoherent);
    CreateMemoryClassBuffer(MC::MEMORY_CLASS_STATIC_MESH,
                            VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT |
                                VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                            VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    CreateMemoryClassBuffer(MC::MEMORY_CLASS_STATIC_TEXTURE_STAGING, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, kHostCoherent);
    CreateMemoryClassImage(MC::MEMORY_CLASS_STATIC_TEXTURE, VK_FORMAT_BC3_UNORM_BLOCK, VK_SAMPLE_COUNT_1_BIT,
                           VK_IMAGE_USAGE_SAMPLED_BIT, VK_IMAGE_TILING_OPTIMAL);
    CreateMemoryClassBuffer(MC::MEMORY_CLASS_BUFFER_DOWNLOAD, VK_BUFFER_USAGE_TRANSFER_DST_BIT, kHostCached);
    CreateMemoryClassImage(MC::MEMORY_CLASS_RT_COLOR, VK_FORMAT_R16G16B16A16_SFLOAT, VK_SAMPLE_COUNT_1_BIT,
                           VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                               VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_INPUT_ATTACHMENT_BIT,
                           VK_IMAGE_TILING_OPTIMAL);
    CreateMemoryClassImage(MC::MEMORY_CLASS_RT_DEPTH, VK_FORMAT_D32_SFLOAT, VK_SAMPLE_COUNT_1_BIT,
                           VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                           VK_IMAGE_TILING_OPTIMAL);
    CreateMemoryClassImage(MC::MEMORY_CLASS_RT_DEPTH16, VK_FORMAT_D16_UNORM, VK_SAMPLE_COUNT_1_BIT,
                           VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                           VK_IMAGE_TILING_OPTIMAL);

    for (int32_t c = 0; c < kMemoryClassCount; ++c) {
        MemoryClassInfo& info = MemoryClasses[c];
        for (uint32_t j = 0; j < TypeCount(); ++j) {
            if (info.TypeBits & (1u << j)) {
                info.TypeIndex = int32_t(j);
                info.HeapIndex = int32_t(gpu.MemoryProperties.memoryTypes[j].heapIndex);
                break;
            }
        }
        if (info.TypeIndex < 0 && c != int32_t(MC::MEMORY_CLASS_BUFFER_DOWNLOAD)) {
            Debug::Error("Vulkan: Failed to find type/heap for memclass %d %s", c,
                         GetMemoryClassTable().FindName(MemoryClass(c)));
            return 242;
        }
    }
    HasDownloadMemory = MemoryClasses[int(MC::MEMORY_CLASS_BUFFER_DOWNLOAD)].TypeIndex >= 0;
    TextureHeapIndex = MemoryClasses[int(MC::MEMORY_CLASS_STATIC_TEXTURE)].HeapIndex;

    MemoryClassInfo& mesh = MemoryClasses[int(MC::MEMORY_CLASS_STATIC_MESH)];
    if (mesh.HeapIndex != TextureHeapIndex) {
        int32_t fallback = -1;
        for (uint32_t j = 0; j < TypeCount() && fallback < 0; ++j)
            if ((mesh.TypeBits & (1u << j)) && int32_t(gpu.MemoryProperties.memoryTypes[j].heapIndex) == TextureHeapIndex)
                fallback = int32_t(j);
        if (fallback < 0)
            return 239;
        mesh.TypeIndex = fallback;
        mesh.HeapIndex = TextureHeapIndex;
        Debug::Print(Debug::Cat::General, Debug::LevelInfo,
                     "Vulkan: Splitmainheap, MEMORY_CLASS_STATIC_MESH falling back to %u MemoryType", unsigned(fallback));
    }
    StagingHeapIndex = MemoryClasses[int(MC::MEMORY_CLASS_STATIC_MESH_STAGING)].HeapIndex;

    const RenderSettings* settings = RenderSettings::GetInstance();
    const bool budgetGiven = settings && settings->GetDeviceBudgetOverride() != 0;
    if (budgetGiven)
        MeshMemoryIsHost = 0;
    else if (mesh.TypeIndex == MemoryClasses[int(MC::MEMORY_CLASS_DYNAMIC_MESH)].TypeIndex)
        MeshMemoryIsHost = 1;
    else
        MeshMemoryIsHost = gpu.Properties.vendorID == 0x1002 &&
                           gpu.Properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
    return 0;
}

uint64_t Vulkan::ClassHeapSize(MemoryClass memoryClass, uint64_t videoMemoryMB, bool dedicatedAllocation) {
    uint64_t minimum = 0;
    switch (memoryClass) {
    case MC::MEMORY_CLASS_STATIC_MESH_STAGING:
    case MC::MEMORY_CLASS_STATIC_MESH:
    case MC::MEMORY_CLASS_STATIC_TEXTURE_STAGING: minimum = 64 * kMiB; break;
    case MC::MEMORY_CLASS_STATIC_TEXTURE:
    case MC::MEMORY_CLASS_DYNAMIC_MESH:
    case MC::MEMORY_CLASS_DYNAMIC_UBO: minimum = 128 * kMiB; break;
    case MC::MEMORY_CLASS_RT_COLOR:
    case MC::MEMORY_CLASS_RT_DEPTH:
    case MC::MEMORY_CLASS_RT_DEPTH16:
        minimum = (dedicatedAllocation || videoMemoryMB <= 6144) ? 256 * kMiB : 512 * kMiB;
        break;
    default: minimum = 256 * kMiB; break;
    }
    return std::max(minimum, videoMemoryMB * kMiB / 96);
}

void Vulkan::InitMemoryPools() {
    const PhysicalDeviceInfo& gpu = VideoBE::GetInstance()->PhysicalDevice;
    OwnPools[0] = std::make_unique<GfxMemoryPool>();
    OwnPools[1] = std::make_unique<GfxMemoryPool>();
    MemoryClasses[int(MC::MEMORY_CLASS_STATIC_TEXTURE)].Pool = OwnPools[0].get();
    MemoryClasses[int(MC::MEMORY_CLASS_STATIC_MESH)].Pool = OwnPools[1].get();

    static constexpr float kPriority[kMemoryClassCount] = {0.0f, 0.5f, 0.0f, 0.8f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    for (int32_t c = 0; c < kMemoryClassCount; ++c) {
        const MemoryClassInfo& info = MemoryClasses[c];
        if (info.TypeIndex < 0)
            continue;
        GfxMemoryPool& pool = *GetMemoryPool(MemoryClass(c));
        pool.TypeIndex = info.TypeIndex;
        pool.DeviceLocal =
            (gpu.MemoryProperties.memoryTypes[info.TypeIndex].propertyFlags & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT) != 0;
        pool.Priority = std::max(pool.Priority, kPriority[c]);
        pool.HeapSize = std::max(pool.HeapSize, ClassHeapSize(MemoryClass(c), gpu.VideoMemoryMB, gpu.ExtNvDedicatedAllocation));
    }
    // A pool shared by several classes keeps the category of the first.
    static constexpr std::pair<MC, uint8_t> kCategories[] = {
        {MC::MEMORY_CLASS_STATIC_TEXTURE, 0}, {MC::MEMORY_CLASS_RT_COLOR, 0},        {MC::MEMORY_CLASS_RT_DEPTH, 0},
        {MC::MEMORY_CLASS_RT_DEPTH16, 0},     {MC::MEMORY_CLASS_STATIC_MESH, 1},     {MC::MEMORY_CLASS_DYNAMIC_MESH, 1},
        {MC::MEMORY_CLASS_DYNAMIC_UBO, 1},    {MC::MEMORY_CLASS_STATIC_MESH_STAGING, 1},
        {MC::MEMORY_CLASS_STATIC_TEXTURE_STAGING, 0}, {MC::MEMORY_CLASS_BUFFER_DOWNLOAD, 0},
    };
    for (const auto& [memoryClass, category] : kCategories) {
        if (MemoryClasses[int(memoryClass)].TypeIndex < 0)
            continue;
        GfxMemoryPool& pool = *GetMemoryPool(memoryClass);
        if (pool.StatCategory == 2)
            pool.StatCategory = category;
    }
}

GfxMemoryPool* Vulkan::GetMemoryPool(MemoryClass memoryClass) {
    const MemoryClassInfo& info = MemoryClasses[int(memoryClass)];
    if (info.Pool)
        return info.Pool;
    return info.TypeIndex >= 0 ? &TypePools[info.TypeIndex] : nullptr;
}

bool Vulkan::Alloc(GfxMemoryPool* pool, GfxMemoryAllocation& allocation, MemoryClass, const VkMemoryRequirements& requirements) {
    return pool && AllocFromPool(*pool, allocation, requirements, MakeDeviceHeap);
}

bool Vulkan::AllocMemory(GfxMemoryAllocation& allocation, MemoryClass memoryClass,
                         const VkMemoryRequirements& requirements) {
    if (Alloc(GetMemoryPool(memoryClass), allocation, memoryClass, requirements))
        return true;
    MemoryClasses[int(memoryClass)].OutOfMemory = 1;
    return false;
}

bool Vulkan::AllocBufferMemory(GfxMemoryAllocation& allocation, VkBuffer buffer, MemoryClass memoryClass) {
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(Device, buffer, &requirements);
    return AllocMemory(allocation, memoryClass, requirements);
}

bool Vulkan::AllocImageMemory(GfxMemoryAllocation& allocation, MemoryClass memoryClass, VkImage image) {
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(Device, image, &requirements);
    return AllocMemory(allocation, memoryClass, requirements);
}

GfxMemoryPool* Vulkan::GetMemoryPool(MemoryClass memoryClass, uint8_t statCategory) {
    GfxMemoryPool* pool = GetMemoryPool(memoryClass);
    if (pool && pool->StatCategory == 2 && statCategory != 2)
        pool->StatCategory = statCategory;
    return pool;
}

VkBuffer Vulkan::CreateBuffer(GfxMemoryAllocation& allocation, MemoryClass memoryClass, const GfxBufferDesc& desc,
                              const char* name) {
    allocation.Buffer = desc.CreateBuffer(name);
    if (allocation.Buffer == VK_NULL_HANDLE)
        return VK_NULL_HANDLE;
    const VkBuffer buffer = allocation.Buffer;
    if (!AllocBufferMemory(allocation, buffer, memoryClass)) {
        vkDestroyBuffer(Device, buffer, nullptr);
        allocation.Buffer = VK_NULL_HANDLE;
        return VK_NULL_HANDLE;
    }
    allocation.Buffer = buffer;
    allocation.BindBuffer(buffer);
    return buffer;
}

void Vulkan::TrimMemoryPools() {
    for (int32_t c = 0; c < kMemoryClassCount; ++c)
        if (MemoryClasses[c].TypeIndex >= 0)
            GetMemoryPool(MemoryClass(c))->Trim();
}

void Vulkan::ClearMemoryPools() {
    for (GfxMemoryPool& pool : TypePools) {
        pool.Clear();
        pool.StatCategory = 2;   // the next device may share its types differently
    }
    for (std::unique_ptr<GfxMemoryPool>& pool : OwnPools)
        pool.reset();
    for (MemoryClassInfo& info : MemoryClasses)
        info.Pool = nullptr;
}

}  // namespace ZynGfx
