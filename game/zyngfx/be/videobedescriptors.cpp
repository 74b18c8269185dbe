// zyngfx/be/videobedescriptors.cpp: writes into the frame's descriptor table.
#include <vector>

#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vulkan.h"

namespace ZynGfx {

bool VideoBE::WriteDescriptorSlot(uint32_t slot, VkImageLayout layout, VkImageView first, VkImageView second,
                                  bool storage) {
    FrameDescriptorTable::Targets targets;
    if (!FrameTable.GetWriteTargets(slot, layout, storage, targets))
        return false;
    Vulkan& vk = Vulkan::Get();
    const VkDescriptorSet set = vk.GetFrame(GetFrameIndex()).BindlessDS;
    if (set == VK_NULL_HANDLE)
        return false;
    const VkDescriptorImageInfo info[2] = {{VK_NULL_HANDLE, first, layout}, {VK_NULL_HANDLE, second, layout}};
    // Kept between calls: the frame road writes many slots a frame and should not allocate.
    static thread_local std::vector<VkWriteDescriptorSet> writes;
    writes.clear();
    FrameTable.BuildWrites(set, slot, targets, info, writes);
    vkUpdateDescriptorSets(vk.Device, uint32_t(writes.size()), writes.data(), 0, nullptr);
    return true;
}

bool VideoBE::TryWriteDescriptorSlot(uint32_t slot, VkImageLayout layout, VkImageView first, VkImageView second,
                                     bool storage) {
    return FrameDescriptorTable::IsShaderReadable(layout) && WriteDescriptorSlot(slot, layout, first, second, storage);
}

uint32_t VideoBE::WriteDescriptorSlotAt(uint32_t base, uint32_t offset, VkImageLayout layout, VkImageView first,
                                        VkImageView second, bool storage) {
    const uint32_t slot = base + offset;
    return TryWriteDescriptorSlot(slot, layout, first, second, storage) ? slot : 0xFFFFFFFFu;
}

void VideoBE::CreateUBOPools() {
    static constexpr struct {
        uint64_t blocks, size;
        int32_t set;
    } kPools[4] = {{128, 1792, 1}, {2048, 768, 3}, {2048, 4096, 4}, {512, 8192, 4}};
    for (int i = 0; i < 4; ++i) {
        GfxBufferDesc desc(kPools[i].size, kPools[i].blocks, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT);
        UBOPools[i].Init(desc, DescriptorType::DESCRIPTOR_UNIFORM_BUFFER, kPools[i].set);
    }
}

void VideoBE::DestroyUBOPools() {
    for (UBOPool& pool : UBOPools)
        pool.Destroy();
}

int32_t VideoBE::RegisterTransientTexture(VkImageLayout layout, VkImageView first, VkImageView second, bool storage) {
    const int32_t slot = FrameTable.TakeTransientSlot(layout);
    if (slot >= 0)
        WriteDescriptorSlot(uint32_t(slot), layout, first, second, storage);
    return slot;
}

}  // namespace ZynGfx
