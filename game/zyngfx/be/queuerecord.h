// zyngfx/be/queuerecord.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>

namespace ZynGfx {

// One device queue as the back end uses it: queue 0 graphics and present, queue 1 transfer.
struct QueueRecord {
    static constexpr int32_t OwnQueue = 2;

    VkQueue Queue = VK_NULL_HANDLE;
    int32_t Family = -1;
    int32_t Index = -1;
    // OwnQueue when the record owns its queue, else the record whose queue (and lock) it uses.
    int32_t Alias = OwnQueue;
};

}  // namespace ZynGfx
