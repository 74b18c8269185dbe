// zyngfx/be/physicaldeviceinfo.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zyngfx/be/extensionhelper.h"

namespace ZynGfx {

// Everything the renderer learns about one GPU, and its verdict against the minimum.
class PhysicalDeviceInfo {
public:
    // Fills the record from `PhysicalDevice`: properties, features, memory, queue families,
    // names and the anti-aliasing and upscaling modes it can offer.
    void Query();
    // Reads the surface's present modes into PresentModes and PresentModeMask; fatal on failure.
    void QueryPresentModes(VkSurfaceKHR surface);
    // Derives the names and the mode masks from the queried data (also used by tests).
    void DeriveNamesAndModes();

    // 0 when the GPU meets the minimum, else 204, 240, 221, or the queue selection's 213,
    // 215 or 235 for `surface`.
    [[nodiscard]] int CheckRequirements(VkSurfaceKHR surface) const;
    // 220 when the driver is too old, else CheckRequirements.
    [[nodiscard]] int CheckUsable(VkSurfaceKHR surface) const;
    // 1 when this GPU is better than `other`, -1 when worse, 0 when equal; the two
    // requirement results are given, so the ordering never queries the driver.
    int Compare(const PhysicalDeviceInfo& other, int ownResult, int otherResult) const;

    bool HasFrameGenerationQueues = false;
    uint32_t Index = 0;
    uint32_t PresentModeMask = 0;
    uint32_t AAModeMask = 0;
    uint32_t UpscalingModeMask = 0;
    VkPhysicalDevice PhysicalDevice = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties Properties{};
    VkPhysicalDeviceFeatures Features{};
    VkPhysicalDeviceVulkan11Properties Vulkan11Properties{};
    VkPhysicalDeviceVulkan12Features Vulkan12Features{};
    VkPhysicalDeviceDescriptorIndexingFeatures DescriptorIndexingFeatures{};
    VkPhysicalDeviceDescriptorIndexingProperties DescriptorIndexingProperties{};
    VkPhysicalDeviceMemoryProperties MemoryProperties{};
    uint64_t VideoMemoryMB = 0;
    std::vector<VkPresentModeKHR> PresentModes;
    std::vector<VkQueueFamilyProperties> QueueFamilies;
    bool HasBufferDeviceAddress = false;
    bool HasMemoryPriority = false;
    bool HasFloat16 = false;
    // Dynamic, non-uniform and partially bound indexing of image arrays. Without it the
    // frame descriptor table is a small one addressed by constant slots.
    bool HasDescriptorIndexing = false;

    // Device extension flags, set at device creation.
    bool ExtSwapchain = false;
    bool ExtNvxBinaryImport = false;
    bool ExtNvxImageViewHandle = false;
    bool ExtNvDedicatedAllocation = false;
    bool ExtAmdRasterizationOrder = false;
    bool ExtBufferDeviceAddress = false;
    bool ExtMemoryBudget = false;
    bool ExtMemoryPriority = false;
    bool ExtFullScreenExclusive = false;
    bool ExtDescriptorIndexing = false;
    bool ExtPushDescriptor = false;

    ExtensionHelper Extensions;
    std::string VendorName;
    std::string Name;
    std::string DisplayName;
    // Empty when the driver meets the minimum version; a GPU with a message is never used.
    std::string DriverMessage;
    bool Queried = false;
};

// Bits of the anti-aliasing modes a GPU offers (AAMode numbers).
namespace AAModeBits {
constexpr uint32_t Base = 0x300F;        // none, the three FXAA modes, temporal, taa_half
constexpr uint32_t Ssaa2x4x = 0x0300;
constexpr uint32_t SsaaAll = 0x0F00;
constexpr uint32_t Msaa2x = 0x10, Msaa4x = 0x20, Msaa8x = 0x40, Msaa16x = 0x80;
}  // namespace AAModeBits

}  // namespace ZynGfx
