// zyngfx/be/gfxsync.cpp
#include "zyngfx/be/gfxsync.h"

#include <cstdint>

#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vulkanreport.h"

namespace ZynGfx {

void GfxFence::Create(bool signaled) {
    auto info = VkStruct<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    info.flags = signaled ? VK_FENCE_CREATE_SIGNALED_BIT : 0;
    ZYN_VK_CHECK(vkCreateFence(Vulkan::GetDevice(), &info, nullptr, &Handle));
}

void GfxFence::Destroy() {
    vkDestroyFence(Vulkan::GetDevice(), Handle, nullptr);
    Handle = VK_NULL_HANDLE;
}

bool GfxFence::IsSignaled() const { return vkGetFenceStatus(Vulkan::GetDevice(), Handle) == VK_SUCCESS; }

VkResult GfxFence::Wait() const {
    VkResult result;
    do
        result = vkWaitForFences(Vulkan::GetDevice(), 1, &Handle, VK_TRUE, UINT64_MAX);
    while (result == VK_TIMEOUT);
    return result;
}

void GfxFence::Reset() { (void)vkResetFences(Vulkan::GetDevice(), 1, &Handle); }

void GfxSemaphore::Create() {
    auto info = VkStruct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
    ZYN_VK_CHECK(vkCreateSemaphore(Vulkan::GetDevice(), &info, NULL, &Handle));
}

void GfxSemaphore::Destroy() {
    vkDestroySemaphore(Vulkan::GetDevice(), Handle, nullptr);
    Handle = VK_NULL_HANDLE;
}

}  // namespace ZynGfx
