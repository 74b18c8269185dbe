// zyngfx/be/framecontext.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>

#include "zyngfx/be/commandbuffer.h"

namespace ZynGfx {

// What one of the two frames in flight records and waits on.
struct FrameContext {
    static constexpr int32_t MainCBCount = 5;

    int32_t CurrentCB = 0;
    CommandBuffer MainCBs[MainCBCount];
    CommandBuffer PresentCB;
    VkFence Fence = VK_NULL_HANDLE;   // created signalled
    VkSemaphore AcquireSemaphore = VK_NULL_HANDLE;
    VkDescriptorSet BindlessDS = VK_NULL_HANDLE;
    // Whether the fence will signal: false after a submission that failed, so that the
    // wait for this frame never waits on a fence nobody will signal.
    bool FenceWillSignal = true;
    // The acquire semaphore was signalled by a good acquire whose frame was never
    // submitted: nothing will ever wait on it, so it must be replaced before reuse.
    bool AcquireSemaphoreStale = false;
};

}  // namespace ZynGfx
