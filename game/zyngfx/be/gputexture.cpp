// zyngfx/be/gputexture.cpp
#include "zyngfx/be/gputexture.h"

#include <algorithm>
#include <utility>

#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vulkanreport.h"
#include "zyngfx/textureformats.h"

namespace ZynGfx {

VkFormat GPUTextureDesc::ToVkFormat(int32_t engineFormat) {
    return engineFormat >= 1 && engineFormat <= 138 ? VkFormat(engineFormat + 8) : VK_FORMAT_UNDEFINED;
}

bool GPUTextureDesc::IsDepthFormat(int32_t engineFormat) { return ZynGfx::IsDepthFormat(engineFormat); }

VkSampleCountFlagBits GPUTextureDesc::GetSamples() const {
    switch (Samples) {
    case 1: return VK_SAMPLE_COUNT_2_BIT;
    case 2: return VK_SAMPLE_COUNT_4_BIT;
    case 3: return VK_SAMPLE_COUNT_8_BIT;
    case 4: return VK_SAMPLE_COUNT_16_BIT;
    default: return VK_SAMPLE_COUNT_1_BIT;
    }
}

VkImageAspectFlags GPUTexture::GetAspect() const {
    return GPUTextureDesc::IsDepthFormat(Desc.Format) ? VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT)
                                                      : VkImageAspectFlags(VK_IMAGE_ASPECT_COLOR_BIT);
}

VkImageCreateInfo GPUTexture::MakeCreateInfo(const GPUTextureDesc& desc, VkImageLayout initialLayout) {
    auto createinfo = VkStruct<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    createinfo.imageType = desc.Type == 0 ? VK_IMAGE_TYPE_1D : desc.Type == 5 ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
    if (desc.Type == 3)
        createinfo.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    if (desc.Flags & GPUTextureDesc::kMutableFormat)
        createinfo.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
    createinfo.format = GPUTextureDesc::ToVkFormat(desc.Format);
    createinfo.extent = {uint32_t(desc.Width), uint32_t(desc.Height), uint32_t(desc.Depth)};
    createinfo.mipLevels = uint32_t(desc.MipLevels);
    createinfo.arrayLayers = uint32_t(desc.ArrayLayers);
    createinfo.samples = desc.GetSamples();
    createinfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    createinfo.usage = desc.Usage;
    createinfo.initialLayout = initialLayout;
    const Vulkan& vk = Vulkan::Get();
    if (vk.QueueFamilyCount >= 2) {
        createinfo.sharingMode = VK_SHARING_MODE_CONCURRENT;
        createinfo.queueFamilyIndexCount = vk.QueueFamilyCount;
        createinfo.pQueueFamilyIndices = vk.QueueFamilyIndices;
    } else {
        createinfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    }
    return createinfo;
}

VkImage GPUTexture::CreateImage(VkImageLayout initialLayout) {
    VkImageCreateInfo createinfo = MakeCreateInfo(Desc, initialLayout);
    auto dedicated = VkStruct<VkDedicatedAllocationImageCreateInfoNV>(
        VK_STRUCTURE_TYPE_DEDICATED_ALLOCATION_IMAGE_CREATE_INFO_NV);
    dedicated.dedicatedAllocation = VK_TRUE;
    if (Desc.Flags & GPUTextureDesc::kDedicatedAllocation)
        createinfo.pNext = &dedicated;
    const VkDevice device = Vulkan::GetDevice();
    VkImage handle = VK_NULL_HANDLE;
    ZYN_VK_CHECK(vkCreateImage(device, &createinfo, nullptr, &handle));
    Handle = handle;
    Layout = initialLayout;
    return handle;
}

VkImageViewType GPUTextureView::ViewType(const GPUTextureDesc& texture) {
    switch (texture.Type) {
    case 0: return VK_IMAGE_VIEW_TYPE_1D;
    case 2: return VK_IMAGE_VIEW_TYPE_2D_ARRAY;
    case 3: return VK_IMAGE_VIEW_TYPE_CUBE;
    case 5: return VK_IMAGE_VIEW_TYPE_3D;
    default: return texture.ArrayLayers > 1 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
    }
}

VkImageView GPUTextureView::Create(const GPUTexture& texture, const GPUTextureViewDesc& desc) {
    static constexpr VkComponentSwizzle kSwizzles[7] = {
        VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_R,    VK_COMPONENT_SWIZZLE_G,  VK_COMPONENT_SWIZZLE_B,
        VK_COMPONENT_SWIZZLE_A,        VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ONE};
    const auto swizzle = [](int32_t code) { return code >= 1 && code <= 6 ? kSwizzles[code] : kSwizzles[0]; };
    Desc = desc;
    auto createinfo = VkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    createinfo.image = texture.Handle;
    createinfo.viewType = ViewType(texture.Desc);
    createinfo.format = GPUTextureDesc::ToVkFormat(desc.Format);
    createinfo.components = {swizzle(desc.Swizzle[0]), swizzle(desc.Swizzle[1]), swizzle(desc.Swizzle[2]),
                             swizzle(desc.Swizzle[3])};
    createinfo.subresourceRange = {desc.Aspect == 0   ? VkImageAspectFlags(VK_IMAGE_ASPECT_COLOR_BIT)
                                   : desc.Aspect == 1 ? VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT)
                                                      : VkImageAspectFlags(0),
                                   desc.BaseMipLevel, desc.LevelCount, desc.BaseArrayLayer, desc.LayerCount};
    const VkDevice device = Vulkan::GetDevice();
    VkImageView handle = VK_NULL_HANDLE;
    ZYN_VK_CHECK(vkCreateImageView(device, &createinfo, nullptr, &handle));
    Handle = handle;
    return handle;
}

MemoryClass GPURenderTexture::ClassFor(int32_t engineFormat) {
    if (GPUTextureDesc::ToVkFormat(engineFormat) == VK_FORMAT_D16_UNORM)
        return MemoryClass::MEMORY_CLASS_RT_DEPTH16;
    return GPUTextureDesc::IsDepthFormat(engineFormat) ? MemoryClass::MEMORY_CLASS_RT_DEPTH
                                                       : MemoryClass::MEMORY_CLASS_RT_COLOR;
}

bool GPURenderTexture::Create(const GPUTextureDesc& requested, const std::string& name) {
    Release();
    Name = name;
    VideoBE* be = VideoBE::GetInstance();
    Vulkan& vk = Vulkan::Get();
    GPUTextureDesc desc = requested;
    if (be->PhysicalDevice.ExtNvDedicatedAllocation)
        desc.Flags |= GPUTextureDesc::kDedicatedAllocation;
    GPUTexture texture;
    texture.Desc = desc;
    texture.CreateImage(VK_IMAGE_LAYOUT_UNDEFINED);
    const VkDevice dev = vk.Device;

    const bool dedicated = (desc.Flags & GPUTextureDesc::kDedicatedAllocation) != 0;
    if (!dedicated && vk.AllocImageMemory(Allocation, ClassFor(desc.Format), texture.Handle)) {
        Allocation.BindImage(texture.Handle);
        MemorySize = Allocation.GetAlignedSize();
    } else {
        VkMemoryRequirements requirements;
        vkGetImageMemoryRequirements(dev, texture.Handle, &requirements);
        uint32_t type = 0;
        if (!be->FindMemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, type))
            type = 0;
        auto info = VkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
        info.allocationSize = requirements.size;
        info.memoryTypeIndex = type;
        auto dedicatedInfo = VkStruct<VkDedicatedAllocationMemoryAllocateInfoNV>(
            VK_STRUCTURE_TYPE_DEDICATED_ALLOCATION_MEMORY_ALLOCATE_INFO_NV);
        dedicatedInfo.image = texture.Handle;
        auto priority = VkStruct<VkMemoryPriorityAllocateInfoEXT>(VK_STRUCTURE_TYPE_MEMORY_PRIORITY_ALLOCATE_INFO_EXT);
        priority.priority = 1.0f;
        const void** chain = &info.pNext;
        if (dedicated) {
            *chain = &dedicatedInfo;
            chain = &dedicatedInfo.pNext;
        }
        if (be->PhysicalDevice.ExtMemoryPriority)
            *chain = &priority;
        if (vkAllocateMemory(dev, &info, nullptr, &DedicatedMemory) != VK_SUCCESS) {
            vkDestroyImage(dev, texture.Handle, nullptr);
            DedicatedMemory = VK_NULL_HANDLE;
            MemorySize = 0;
            return false;
        }
        MemorySize = requirements.size;
        {
            ZynLib::MutexLock lock(be->BudgetLock);
            be->DedicatedTextureBytes += MemorySize;
        }
        ZYN_VK_CHECK(vkBindImageMemory(dev, texture.Handle, DedicatedMemory, 0));
    }

    GPUTextureViewDesc all;
    all.LevelCount = uint32_t(desc.MipLevels);
    all.LayerCount = uint32_t(desc.ArrayLayers);
    all.Format = desc.Format;
    all.Aspect = GPUTextureDesc::IsDepthFormat(desc.Format) ? 1 : 0;
    GPUTextureView view;
    if (view.Create(texture, all) == VK_NULL_HANDLE) {
        vkDestroyImage(dev, texture.Handle, nullptr);
        return false;
    }
    const uint32_t subresources = uint32_t(desc.MipLevels) * uint32_t(desc.ArrayLayers);
    if (subresources > 1) {
        SubresourceViews.resize(subresources);
        for (uint32_t mip = 0; mip < uint32_t(desc.MipLevels); ++mip) {
            for (uint32_t layer = 0; layer < uint32_t(desc.ArrayLayers); ++layer) {
                GPUTextureViewDesc one = all;
                one.BaseMipLevel = mip;
                one.LevelCount = 1;
                one.BaseArrayLayer = layer;
                one.LayerCount = 1;
                GPUTextureView single;
                SubresourceViews[mip * uint32_t(desc.ArrayLayers) + layer] = single.Create(texture, one);
            }
        }
    }
    Texture = texture;
    View = view;
    return true;
}

void GPURenderTexture::Release() {
    const VkDevice dev = Vulkan::GetDevice();
    for (VkImageView view : SubresourceViews)
        vkDestroyImageView(dev, view, nullptr);
    SubresourceViews.clear();
    if (View)
        vkDestroyImageView(dev, View->Handle, nullptr);
    View.reset();
    if (Texture)
        vkDestroyImage(dev, Texture->Handle, nullptr);
    Texture.reset();
    if (DedicatedMemory != VK_NULL_HANDLE) {
        vkFreeMemory(dev, DedicatedMemory, nullptr);
        if (VideoBE* be = VideoBE::GetInstance()) {
            ZynLib::MutexLock lock(be->BudgetLock);
            be->DedicatedTextureBytes -= std::min(be->DedicatedTextureBytes, MemorySize);
        }
        DedicatedMemory = VK_NULL_HANDLE;
    }
    Allocation.Free();
    MemorySize = 0;
}

void GPURenderTexture::Swap(GPURenderTexture& other) {
    std::swap(Name, other.Name);
    std::swap(Texture, other.Texture);
    std::swap(View, other.View);
    std::swap(SubresourceViews, other.SubresourceViews);
    std::swap(Allocation, other.Allocation);
    std::swap(DedicatedMemory, other.DedicatedMemory);
    std::swap(MemorySize, other.MemorySize);
}

}  // namespace ZynGfx
