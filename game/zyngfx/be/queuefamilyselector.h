// zyngfx/be/queuefamilyselector.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "zyngfx/be/queuerecord.h"

namespace ZynGfx {

class PhysicalDeviceInfo;

// Picks the graphics-and-present queue and the transfer queue of one GPU.
class QueueFamilySelector {
public:
    // Asks the GPU which of its families can present to `surface`.
    QueueFamilySelector(const PhysicalDeviceInfo& gpu, VkSurfaceKHR surface);
    // The same from given families and present support (bit i: family i can present).
    QueueFamilySelector(std::vector<VkQueueFamilyProperties> families, std::vector<bool> canPresent);

    // 0, 213 (no free graphics family), 215 (no graphics family that presents) or 235 (no
    // acceptable transfer queue, logged). Fills the two queue records and the create infos.
    [[nodiscard]] int Select();

    const QueueRecord& GetQueue(int which) const { return queues_[which]; }
    const std::vector<VkDeviceQueueCreateInfo>& GetCreateInfos() const { return createInfos_; }
    bool IsDone() const { return done_; }

private:
    bool IsFree(uint32_t family) const { return taken_[family] < families_[family].queueCount; }
    void BuildQueueCreateInfos();

    std::vector<VkQueueFamilyProperties> families_;
    std::vector<bool> canPresent_;
    std::vector<uint32_t> taken_;
    std::vector<VkDeviceQueueCreateInfo> createInfos_;
    std::vector<std::vector<float>> priorities_;
    QueueRecord queues_[2];
    bool done_ = false;
};

}  // namespace ZynGfx
