// zyngfx/be/physicaldeviceinfo.cpp
#include "zyngfx/be/physicaldeviceinfo.h"

#include <cstdio>
#include <cstring>

#include "gamelib/exitcodeerror.h"
#include "zyngfx/be/queuefamilyselector.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkanreport.h"
#include "zyngfx/textformat.h"
#include "zynlib/core/debuglog.h"

namespace ZynGfx {
namespace {

// The VkPhysicalDeviceFeatures members in declaration order, so a missing one is found
// by walking both records side by side.
constexpr size_t kFeatureCount = sizeof(VkPhysicalDeviceFeatures) / sizeof(VkBool32);

}  // namespace

void PhysicalDeviceInfo::Query() {
    auto properties2 = VkStruct<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
    DescriptorIndexingProperties = VkStruct<decltype(DescriptorIndexingProperties)>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_PROPERTIES);
    Vulkan11Properties = VkStruct<decltype(Vulkan11Properties)>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_PROPERTIES);
    properties2.pNext = &DescriptorIndexingProperties;
    DescriptorIndexingProperties.pNext = &Vulkan11Properties;
    vkGetPhysicalDeviceProperties2(PhysicalDevice, &properties2);
    Properties = properties2.properties;
    DescriptorIndexingProperties.pNext = nullptr;
    Vulkan11Properties.pNext = nullptr;

    auto features2 = VkStruct<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
    Vulkan12Features = VkStruct<decltype(Vulkan12Features)>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES);
    auto address = VkStruct<VkPhysicalDeviceBufferDeviceAddressFeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES_EXT);
    DescriptorIndexingFeatures = VkStruct<decltype(DescriptorIndexingFeatures)>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_FEATURES);
    auto storage16 = VkStruct<VkPhysicalDevice16BitStorageFeatures>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_16BIT_STORAGE_FEATURES);
    auto float16 = VkStruct<VkPhysicalDeviceShaderFloat16Int8Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SHADER_FLOAT16_INT8_FEATURES);
    auto priority = VkStruct<VkPhysicalDeviceMemoryPriorityFeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_PRIORITY_FEATURES_EXT);
    features2.pNext = &Vulkan12Features;
    Vulkan12Features.pNext = &address;
    address.pNext = &DescriptorIndexingFeatures;
    DescriptorIndexingFeatures.pNext = &storage16;
    storage16.pNext = &float16;
    float16.pNext = &priority;
    vkGetPhysicalDeviceFeatures2(PhysicalDevice, &features2);
    Features = features2.features;
    Vulkan12Features.pNext = nullptr;
    DescriptorIndexingFeatures.pNext = nullptr;
    HasBufferDeviceAddress = address.bufferDeviceAddress && address.bufferDeviceAddressCaptureReplay;
    HasMemoryPriority = priority.memoryPriority;
    HasFloat16 = float16.shaderFloat16 && storage16.storageBuffer16BitAccess && Properties.vendorID != 0x1002;

    vkGetPhysicalDeviceMemoryProperties(PhysicalDevice, &MemoryProperties);
    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(PhysicalDevice, &familyCount, nullptr);
    QueueFamilies.resize(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(PhysicalDevice, &familyCount, QueueFamilies.data());
    QueueFamilies.resize(familyCount);
    DeriveNamesAndModes();
    Queried = true;
}

void PhysicalDeviceInfo::DeriveNamesAndModes() {
    const VkPhysicalDeviceDescriptorIndexingFeatures& di = DescriptorIndexingFeatures;
    HasDescriptorIndexing = Features.shaderSampledImageArrayDynamicIndexing && di.runtimeDescriptorArray &&
                            di.descriptorBindingVariableDescriptorCount && di.descriptorBindingPartiallyBound &&
                            di.descriptorBindingUpdateUnusedWhilePending && di.shaderSampledImageArrayNonUniformIndexing &&
                            di.shaderStorageImageArrayNonUniformIndexing &&
                            di.descriptorBindingSampledImageUpdateAfterBind &&
                            di.descriptorBindingStorageImageUpdateAfterBind;

    VideoMemoryMB = 0;
    for (uint32_t i = 0; i < MemoryProperties.memoryTypeCount; ++i) {
        const VkMemoryType& type = MemoryProperties.memoryTypes[i];
        if ((type.propertyFlags & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT) && type.heapIndex < MemoryProperties.memoryHeapCount) {
            VideoMemoryMB = MemoryProperties.memoryHeaps[type.heapIndex].size >> 20;
            break;
        }
    }

    const char* deviceName = Properties.deviceName;
    switch (Properties.vendorID) {
    case 0x10DE:
        VendorName = "NVIDIA";
        Name = std::strncmp(deviceName, "NVIDIA", 6) == 0 ? std::string(deviceName) : Format("%s %s", "NVIDIA", deviceName);
        break;
    case 0x8086:
        VendorName = "Intel";
        Name = deviceName;
        break;
    case 0x1002:
        VendorName = "AMD";
        Name = deviceName;
        break;
    default:
        VendorName = Format("Vendor 0x%x", Properties.vendorID);
        Name = Format("%s %s", VendorName.c_str(), deviceName);
        break;
    }
    DisplayName = Format("%s %zuMB (0x%x)", Name.c_str(), size_t(VideoMemoryMB), Properties.deviceID);

    UpscalingModeMask |= 0x3FF;
    AAModeMask |= AAModeBits::Base;
    if (VideoMemoryMB > 3072) {
        const bool large = VideoMemoryMB > 6144;
        AAModeMask |= large ? AAModeBits::SsaaAll : AAModeBits::Ssaa2x4x;
        const VkPhysicalDeviceLimits& l = Properties.limits;
        const VkSampleCountFlags counts = l.framebufferColorSampleCounts & l.framebufferDepthSampleCounts &
                                          l.sampledImageColorSampleCounts & l.sampledImageDepthSampleCounts;
        if (counts & VK_SAMPLE_COUNT_2_BIT)
            AAModeMask |= AAModeBits::Msaa2x;
        if (counts & VK_SAMPLE_COUNT_4_BIT)
            AAModeMask |= AAModeBits::Msaa4x;
        if (large && (counts & VK_SAMPLE_COUNT_8_BIT))
            AAModeMask |= AAModeBits::Msaa8x;
        if (large && (counts & VK_SAMPLE_COUNT_16_BIT))
            AAModeMask |= AAModeBits::Msaa16x;
    }
}

void PhysicalDeviceInfo::QueryPresentModes(VkSurfaceKHR surface) {
    PresentModeMask = 0;
    uint32_t count = 0;
    ZYN_VK_CHECK(VideoBE::GetInstance()->fpGetPhysicalDeviceSurfacePresentModesKHR(PhysicalDevice, surface, &count, NULL));
    PresentModes.resize(count);
    ZYN_VK_CHECK(VideoBE::GetInstance()->fpGetPhysicalDeviceSurfacePresentModesKHR(PhysicalDevice, surface, &count,
                                                                                   count ? &PresentModes[0] : nullptr));
    PresentModes.resize(count);
    for (VkPresentModeKHR mode : PresentModes) {
        switch (mode) {
        case VK_PRESENT_MODE_MAILBOX_KHR:
            PresentModeMask |= 1u << 0;
            break;
        case VK_PRESENT_MODE_FIFO_RELAXED_KHR:
            PresentModeMask |= 1u << 1;
            break;
        case VK_PRESENT_MODE_IMMEDIATE_KHR:
            PresentModeMask |= 1u << 2;
            break;
        case VK_PRESENT_MODE_FIFO_KHR:
            PresentModeMask |= 1u << 3;
            break;
        case VK_PRESENT_MODE_SHARED_DEMAND_REFRESH_KHR:
        case VK_PRESENT_MODE_SHARED_CONTINUOUS_REFRESH_KHR:
            break;
        default:
            Debug::Error("PhysicalDeviceInfo::QueryPresentModes() Unknown present mode %d", int(mode));
            break;
        }
    }
}

int PhysicalDeviceInfo::CheckRequirements(VkSurfaceKHR surface) const {
    if (Properties.limits.maxBoundDescriptorSets < 6) {
        Debug::Error("PhysDevice %u maxBoundDescriptorSets %u is to small!", Index, Properties.limits.maxBoundDescriptorSets);
        return 204;
    }
    const VkBool32* required = reinterpret_cast<const VkBool32*>(&VideoBE::RequiredFeatures());
    const VkBool32* offered = reinterpret_cast<const VkBool32*>(&Features);
    for (size_t i = 0; i < kFeatureCount; ++i)
        if (required[i] && !offered[i])
            return 240;
    const uint32_t api = Properties.apiVersion;
    if (VK_API_VERSION_MAJOR(api) == 1 && VK_API_VERSION_MINOR(api) < 2) {
        Debug::Error("PhysDevice %u vulkan version %u.%u.%u is too old!", Index, 1u, VK_API_VERSION_MINOR(api),
                     VK_API_VERSION_PATCH(api));
        ZynLib::SetStartupErrorText(Format("Vulkan Runtime 1.2.0 or newer required (detected: %u.%u.%u)! Make sure you "
                                           "have the latest graphics drivers installed",
                                           1u, VK_API_VERSION_MINOR(api), VK_API_VERSION_PATCH(api)));
        return 221;
    }
    // Descriptor indexing is no requirement: without it the frame descriptor table is the
    // small, constant-indexed one (software devices have none).
    QueueFamilySelector selector(*this, surface);
    return selector.Select();
}

int PhysicalDeviceInfo::CheckUsable(VkSurfaceKHR surface) const {
    return DriverMessage.empty() ? CheckRequirements(surface) : 220;
}

int PhysicalDeviceInfo::Compare(const PhysicalDeviceInfo& other, int ownResult, int otherResult) const {
    if (ownResult != otherResult) {
        if (ownResult == 0)
            return 1;
        if (otherResult == 0)
            return -1;
    }
    const VkPhysicalDeviceType a = Properties.deviceType;
    const VkPhysicalDeviceType b = other.Properties.deviceType;
    if (a != b && (a == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU || a == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU ||
                   b == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU || b == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU)) {
        const bool better = a == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU ||
                            (a == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU && b != VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
        return better ? 1 : -1;
    }
    if (DriverMessage.empty() != other.DriverMessage.empty())
        return DriverMessage.empty() ? 1 : -1;
    if (VideoMemoryMB != other.VideoMemoryMB)
        return VideoMemoryMB > other.VideoMemoryMB ? 1 : -1;
    return 0;
}

}  // namespace ZynGfx
