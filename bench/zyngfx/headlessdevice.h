// The renderer benchmarks' device: the first Vulkan device without a window, registered
// where the back end looks for it (the device object and the GPU record of VideoBE).
#pragma once
#include <vulkan/vulkan.h>

#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"

namespace BenchGfx {

// Opened once per program; false where no Vulkan device opens.
inline bool OpenHeadlessDevice() {
    static const bool open = [] {
        auto app = ZynGfx::VkStruct<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
        app.apiVersion = VK_API_VERSION_1_1;
        auto info = ZynGfx::VkStruct<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
        info.pApplicationInfo = &app;
        VkInstance instance = VK_NULL_HANDLE;
        if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS)
            return false;
        VkPhysicalDevice gpu = VK_NULL_HANDLE;
        uint32_t count = 1;
        if (vkEnumeratePhysicalDevices(instance, &count, &gpu) < 0 || count == 0)
            return false;
        const float priority = 1.0f;
        auto queue = ZynGfx::VkStruct<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
        queue.queueCount = 1;
        queue.pQueuePriorities = &priority;
        auto deviceInfo = ZynGfx::VkStruct<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
        deviceInfo.queueCreateInfoCount = 1;
        deviceInfo.pQueueCreateInfos = &queue;
        if (vkCreateDevice(gpu, &deviceInfo, nullptr, &ZynGfx::Vulkan::Get().Device) != VK_SUCCESS)
            return false;
        // No descriptor indexing is enabled on this device, so the GPU record leaves it off.
        ZynGfx::VideoBE* be = ZynGfx::VideoBE::Create();
        be->PhysicalDevice.PhysicalDevice = gpu;
        vkGetPhysicalDeviceProperties(gpu, &be->PhysicalDevice.Properties);
        vkGetPhysicalDeviceMemoryProperties(gpu, &be->PhysicalDevice.MemoryProperties);
        return true;
    }();
    return open;
}

}  // namespace BenchGfx
