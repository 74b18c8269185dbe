// zyngfx/be/videobedescriptors.cpp: writes into the frame's descriptor table.
#include <algorithm>
#include <vector>

#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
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

void VideoBE::RebuildFrameDescriptorTable(VkImageView defaultView, VkImageLayout defaultLayout,
                                          const TextureHandleTable& textures) {
    const uint32_t textureSlotsInUse = textures.GetSlotsInUse();
    FrameTable.BeginFrame(textureSlotsInUse);
    Vulkan& vk = Vulkan::Get();
    const VkDescriptorSet set = vk.GetFrame(GetFrameIndex()).BindlessDS;
    if (set == VK_NULL_HANDLE)
        return;
    const BindlessLayout& layout = FrameTable.GetLayout();
    // Kept for the process's life: once grown, a frame start allocates nothing.
    static thread_local std::vector<VkDescriptorImageInfo> samplers, images, secondImages;
    static thread_local std::vector<VkWriteDescriptorSet> writes;
    samplers.clear();
    for (uint32_t k = 0; k < layout.Samplers; ++k)
        samplers.push_back({vk.Samplers[k], VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
    const VkDescriptorImageInfo fallback{vk.Samplers[0], defaultView, defaultLayout};
    const uint32_t slots = defaultView == VK_NULL_HANDLE ? 0 : FrameTable.GetRebuiltSlots(textureSlotsInUse);
    images.assign(slots, fallback);
    secondImages.assign(slots, fallback);
    // Handle index 0 is never a texture.
    const uint32_t first = layout.GetFirstTextureSlot();
    for (uint32_t i = 1; first + i < slots && i < textureSlotsInUse; ++i)
        (void)FrameDescriptorTable::TextureDescriptors(textures.Find(i), vk.Samplers[0], images[first + i],
                                                      secondImages[first + i]);

    writes.clear();
    const auto add = [&](uint32_t binding, VkDescriptorType type, const VkDescriptorImageInfo* info, uint32_t count) {
        if (count == 0)
            return;
        auto write = VkStruct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
        write.dstSet = set;
        write.dstBinding = binding;
        write.descriptorCount = count;
        write.descriptorType = type;
        write.pImageInfo = info;
        writes.push_back(write);
    };
    add(4, VK_DESCRIPTOR_TYPE_SAMPLER, samplers.data(), uint32_t(samplers.size()));
    const uint32_t inputs = std::min({slots, layout.InputAttachments, BindlessLayout::kFixedSlots});
    add(2, VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT, images.data(), inputs);
    add(3, VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT, secondImages.data(), inputs);
    add(5, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, images.data(), slots);
    add(7, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, secondImages.data(), slots);
    vkUpdateDescriptorSets(vk.Device, uint32_t(writes.size()), writes.data(), 0, nullptr);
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
