// zyngfx/be/vulkan.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>

#include "zyngfx/be/framecontext.h"
#include "zyngfx/be/queuerecord.h"
#include "zyngfx/displaysetup.h"
#include "zynlib/core/mutex.h"

namespace ZynGfx {

class CDHelper;

// What lives as long as the logical device: queues, command pools, the present render
// pass and the two frames in flight. Filled by device creation, emptied by teardown,
// possibly many times (device loss).
class Vulkan {
public:
    static constexpr int FramesInFlight = 2;

    // The one device object of the process.
    static Vulkan& Get();
    static VkDevice GetDevice() { return Get().Device; }
    static VkPipelineCache GetPipelineCache() { return Get().PipelineCache; }

    // Creates the device objects on the created device; 0 or the failing step's code, with
    // the undo actions of what was made collected in `undo`.
    [[nodiscard]] int CreateGlobal(DisplaySetup& setup, CDHelper& undo);
    // Releases every device object; the device itself stays.
    void DestroyDeviceObjects();

    // Submits one command buffer without semaphores on queue `queue` (0 graphics, 1
    // transfer), optionally with a fence. False (logged) when the driver refuses.
    [[nodiscard]] bool SubmitQueue(int queue, CommandBuffer& cb);
    [[nodiscard]] bool SubmitQueue(CommandBuffer& cb, VkFence fence, int queue);
    // Waits until the queue is idle; false when it has no queue or the wait fails.
    bool WaitQueueIdle(int queue);
    // The queue record that really owns queue `queue`'s queue, and its lock.
    int ResolveQueue(int queue) const { return Queues[queue].Alias == QueueRecord::OwnQueue ? queue : Queues[queue].Alias; }
    ZynLib::Mutex& QueueLock(int queue) { return QueueLocks[ResolveQueue(queue)]; }

    FrameContext& GetFrame(uint32_t index) { return Frames[index]; }

    QueueRecord Queues[2];
    ZynLib::Mutex QueueLocks[2];
    uint32_t QueueFamilyIndices[2] = {0, 0};
    uint32_t QueueFamilyCount = 0;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkDevice Device = VK_NULL_HANDLE;
    VkPipelineCache PipelineCache = VK_NULL_HANDLE;
    VkCommandPool CommandPools[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkRenderPass PresentRP = VK_NULL_HANDLE;
    FrameContext Frames[FramesInFlight];

private:
    [[nodiscard]] bool Submit(int queue, VkCommandBuffer cb, VkFence fence);
    void CreateCommandPools();
    void DestroyCommandPools();
    void CreateFrameObjects();
    void DestroyFrameObjects();
};

}  // namespace ZynGfx
