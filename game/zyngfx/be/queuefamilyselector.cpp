// zyngfx/be/queuefamilyselector.cpp
#include "zyngfx/be/queuefamilyselector.h"

#include "zyngfx/be/physicaldeviceinfo.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zynlib/core/debuglog.h"

namespace ZynGfx {
namespace {

bool FineGranularity(const VkQueueFamilyProperties& family) {
    const VkExtent3D& g = family.minImageTransferGranularity;
    return g.width < 2 && g.height < 2 && g.depth < 2;
}

int TransferRank(const VkQueueFamilyProperties& family) {
    return ((family.queueFlags & VK_QUEUE_GRAPHICS_BIT) ? 2 : 0) + ((family.queueFlags & VK_QUEUE_COMPUTE_BIT) ? 1 : 0);
}

}  // namespace

QueueFamilySelector::QueueFamilySelector(const PhysicalDeviceInfo& gpu, VkSurfaceKHR surface)
    : families_(gpu.QueueFamilies), canPresent_(gpu.QueueFamilies.size(), false), taken_(gpu.QueueFamilies.size(), 0) {
    VideoBE* be = VideoBE::GetInstance();
    for (uint32_t i = 0; i < families_.size(); ++i) {
        VkBool32 supported = VK_FALSE;
        if (be && be->fpGetPhysicalDeviceSurfaceSupportKHR && surface != VK_NULL_HANDLE &&
            be->fpGetPhysicalDeviceSurfaceSupportKHR(gpu.PhysicalDevice, i, surface, &supported) == VK_SUCCESS)
            canPresent_[i] = supported == VK_TRUE;
    }
}

QueueFamilySelector::QueueFamilySelector(std::vector<VkQueueFamilyProperties> families, std::vector<bool> canPresent)
    : families_(std::move(families)), canPresent_(std::move(canPresent)), taken_(families_.size(), 0) {
    canPresent_.resize(families_.size(), false);
}

int QueueFamilySelector::Select() {
    const uint32_t count = uint32_t(families_.size());
    int32_t graphics = -1;
    bool anyGraphics = false;
    for (uint32_t i = 0; i < count && graphics < 0; ++i) {
        if (!IsFree(i) || !(families_[i].queueFlags & VK_QUEUE_GRAPHICS_BIT))
            continue;
        anyGraphics = true;
        if (canPresent_[i])
            graphics = int32_t(i);
    }
    if (graphics < 0)
        return anyGraphics ? 215 : 213;
    queues_[0].Family = graphics;
    queues_[0].Index = int32_t(taken_[graphics]++);
    queues_[0].Alias = QueueRecord::OwnQueue;

    int32_t candidate = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const VkQueueFamilyProperties& family = families_[i];
        if (!IsFree(i) || !(family.queueFlags & VK_QUEUE_TRANSFER_BIT) || !FineGranularity(family))
            continue;
        if (candidate < 0) {
            candidate = int32_t(i);
            continue;
        }
        const int candidateRank = TransferRank(families_[candidate]);
        if (int32_t(i) != graphics && candidateRank != 0 && TransferRank(family) < candidateRank)
            candidate = int32_t(i);
    }
    if (candidate >= 0) {
        queues_[1].Family = candidate;
        queues_[1].Index = int32_t(taken_[candidate]++);
        queues_[1].Alias = QueueRecord::OwnQueue;
    } else if ((families_[graphics].queueFlags & VK_QUEUE_TRANSFER_BIT) && FineGranularity(families_[graphics])) {
        queues_[1].Family = graphics;
        queues_[1].Index = -1;
        queues_[1].Alias = 0;
    } else {
        Debug::Error("Couldn't find acceptable transfer-queue");
        return 235;
    }
    BuildQueueCreateInfos();
    done_ = true;
    return 0;
}

void QueueFamilySelector::BuildQueueCreateInfos() {
    createInfos_.clear();
    priorities_.assign(families_.size(), {});
    for (uint32_t i = 0; i < families_.size(); ++i) {
        if (taken_[i] == 0)
            continue;
        priorities_[i].assign(taken_[i], 0.0f);
        if (int32_t(i) == queues_[0].Family)
            priorities_[i][0] = 1.0f;
        auto info = VkStruct<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
        info.queueFamilyIndex = i;
        info.queueCount = taken_[i];
        info.pQueuePriorities = priorities_[i].data();
        createInfos_.push_back(info);
    }
}

}  // namespace ZynGfx
