// zyngfx/be/gfxsync.h
#pragma once
#include <vulkan/vulkan.h>

namespace ZynGfx {

// A fence telling when a frame's or a command record's GPU work has finished.
struct GfxFence {
    VkFence Handle = VK_NULL_HANDLE;

    void Create(bool signaled);
    void Destroy();
    // Only VK_SUCCESS counts: not ready and errors are both false.
    bool IsSignaled() const;
    // Without a time limit; a device loss ends the wait and is answered for the caller's
    // device-loss handling.
    VkResult Wait() const;
    void Reset();
    bool IsCreated() const { return Handle != VK_NULL_HANDLE; }
};

// A binary semaphore between acquire, submit and present.
struct GfxSemaphore {
    VkSemaphore Handle = VK_NULL_HANDLE;

    void Create();
    void Destroy();
};

}  // namespace ZynGfx
