// zyngfx/be/gputexture.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zyngfx/be/gfxbuffer.h"
#include "zyngfx/be/gfxmemory.h"

namespace ZynGfx {

// What an image is created from. Engine format codes 1-138 are Vulkan formats minus 8.
struct GPUTextureDesc {
    int32_t Type = 4;   // 0 1D, 1 2D, 2 2D array, 3 cube, 4 2D (empty), 5 3D
    int32_t Format = 0;
    int32_t Width = 1000000, Height = 1000000, Depth = 1000000;
    int32_t MipLevels = 100000, ArrayLayers = 100000;
    uint8_t Usage = 0;   // VkImageUsageFlags, low 8 bits
    int32_t Flags = 0;   // bit 0 mutable format, bit 1 dedicated allocation
    int32_t Samples = 4;   // 1-4 for 2-16 samples, else one

    static constexpr int32_t kMutableFormat = 1;
    static constexpr int32_t kDedicatedAllocation = 2;
    static constexpr int32_t kGeneralLayout = 4;   // always used in the general layout

    static VkFormat ToVkFormat(int32_t engineFormat);
    static bool IsDepthFormat(int32_t engineFormat);
    VkSampleCountFlagBits GetSamples() const;
    // The placeholder of a texture without an image.
    static GPUTextureDesc Placeholder() { return GPUTextureDesc{}; }
};

// An image and the layout and access it was last moved to: for the whole image, or (after a
// transition of one subresource, Layout kPerSubresource) for each mip and layer.
struct GPUTexture {
    static constexpr VkImageLayout kPerSubresource = VkImageLayout(0x7FFFFFFF);

    GPUTextureDesc Desc;
    VkImage Handle = VK_NULL_HANDLE;
    VkImageLayout Layout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkAccessFlags Access = 0;
    std::vector<std::pair<VkImageLayout, VkAccessFlags>> Subresources;   // mip x layers + layer
    GfxBuffer Staging;   // CPU-written texels on their way in; kept for the next upload
    uint64_t StagingSize = 0;

    bool IsStorage() const { return (Desc.Usage & VK_IMAGE_USAGE_STORAGE_BIT) != 0; }
    // Storage and general-layout textures live in the general layout whatever a use asks.
    VkImageLayout LayoutFor(VkImageLayout wanted) const {
        return IsStorage() || (Desc.Flags & GPUTextureDesc::kGeneralLayout) ? VK_IMAGE_LAYOUT_GENERAL : wanted;
    }
    VkImageAspectFlags GetAspect() const;
    // Creates the image of `Desc`; fatal when the driver refuses.
    VkImage CreateImage(VkImageLayout initialLayout);
    static VkImageCreateInfo MakeCreateInfo(const GPUTextureDesc& desc, VkImageLayout initialLayout);
};

struct GPUTextureViewDesc {
    uint32_t BaseMipLevel = 0, LevelCount = 1, BaseArrayLayer = 0, LayerCount = 1;
    int32_t Format = 0;
    int32_t Aspect = 0;   // 0 colour, 1 depth, else none
    int32_t Swizzle[4] = {0, 0, 0, 0};   // 1 R, 2 G, 3 B, 4 A, 5 zero, 6 one, else identity
};

struct GPUTextureView {
    GPUTextureViewDesc Desc;
    VkImageView Handle = VK_NULL_HANDLE;

    VkImageView Create(const GPUTexture& texture, const GPUTextureViewDesc& desc);
    static VkImageViewType ViewType(const GPUTextureDesc& texture);
};

// An image rendered into and sampled, with its views and memory: from the render-target
// memory classes, or memory of its own when it asks for that or the class has no room.
class GPURenderTexture {
public:
    ~GPURenderTexture() { Release(); }
    [[nodiscard]] bool Create(const GPUTextureDesc& desc, const std::string& name);
    // At once: only for a texture no frame in flight reads.
    void Release();
    // Exchanges everything, so that a rebuilt target can take the old one's place.
    void Swap(GPURenderTexture& other);
    static MemoryClass ClassFor(int32_t engineFormat);

    std::string Name;
    std::optional<GPUTexture> Texture;
    std::optional<GPUTextureView> View;
    std::vector<VkImageView> SubresourceViews;   // mip-major
    GfxMemoryAllocation Allocation;
    VkDeviceMemory DedicatedMemory = VK_NULL_HANDLE;
    uint64_t MemorySize = 0;
};

}  // namespace ZynGfx
