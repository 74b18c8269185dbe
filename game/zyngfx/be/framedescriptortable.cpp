// zyngfx/be/framedescriptortable.cpp
#include "zyngfx/be/framedescriptortable.h"

#include <algorithm>

#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/texturehandletable.h"
#include "zynlib/core/debuglog.h"

namespace ZynGfx {

bool FrameDescriptorTable::IsShaderReadable(VkImageLayout layout) {
    switch (layout) {
    case VK_IMAGE_LAYOUT_GENERAL:
    case VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL:
    case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
    case VK_IMAGE_LAYOUT_DEPTH_READ_ONLY_STENCIL_ATTACHMENT_OPTIMAL:
    case VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_STENCIL_READ_ONLY_OPTIMAL:
    case VK_IMAGE_LAYOUT_DEPTH_READ_ONLY_OPTIMAL:
    case VK_IMAGE_LAYOUT_STENCIL_READ_ONLY_OPTIMAL:
    case VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL:
    case VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL: return true;
    default: return false;
    }
}

void FrameDescriptorTable::BeginFrame(uint32_t textureSlotsInUse) {
    next_ = layout_.GetFirstTextureSlot() + std::min(textureSlotsInUse, layout_.TextureSlots);
    refusedThisFrame_ = false;
}

bool FrameDescriptorTable::TextureDescriptors(const TextureHandleEntry* entry, VkSampler sampler,
                                              VkDescriptorImageInfo& first, VkDescriptorImageInfo& second) {
    if (!entry || !entry->Texture || entry->View == VK_NULL_HANDLE)
        return false;
    const VkImageLayout layout = entry->Texture->Layout;
    if (layout != VK_IMAGE_LAYOUT_GENERAL && layout != VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL)
        return false;
    first = {sampler, entry->View, layout};
    second = {sampler, entry->SecondView ? entry->SecondView : entry->View, layout};
    return true;
}

uint32_t FrameDescriptorTable::GetRebuiltSlots(uint32_t textureSlotsInUse) const {
    if (!layout_.Indexed)
        return layout_.GetImageSlots();
    return std::min(layout_.GetImageSlots(),
                    layout_.GetFirstTextureSlot() + std::min(textureSlotsInUse, layout_.TextureSlots));
}

int32_t FrameDescriptorTable::TakeTransientSlot(VkImageLayout layout) {
    if (!IsShaderReadable(layout))
        return -1;
    if (next_ >= GetTransientSlotEnd()) {
        if (!refusedThisFrame_) {
            refusedThisFrame_ = true;
            Debug::Error("VideoBE::RegisterTransientTexture() all %u per-frame descriptor slots are taken, "
                         "further textures of this frame show the default",
                         GetTransientSlotEnd() - std::min(GetTransientSlotEnd(), layout_.GetFirstFrameSlot()));
        }
        return -1;
    }
    return int32_t(next_++);
}

bool FrameDescriptorTable::GetWriteTargets(uint32_t slot, VkImageLayout layout, bool storage, Targets& targets) const {
    if (slot >= layout_.GetImageSlots())
        return false;
    targets.Sampled = true;
    targets.Input = slot < std::min(BindlessLayout::kFixedSlots, layout_.InputAttachments);
    targets.Storage = layout == VK_IMAGE_LAYOUT_GENERAL && storage && slot < layout_.StorageSlots;
    return true;
}

void FrameDescriptorTable::BuildWrites(VkDescriptorSet set, uint32_t slot, const Targets& targets,
                                       const VkDescriptorImageInfo (&info)[2],
                                       std::vector<VkWriteDescriptorSet>& writes) const {
    const auto add = [&](uint32_t binding, VkDescriptorType type, const VkDescriptorImageInfo& image) {
        VkWriteDescriptorSet write{};
        write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        write.dstSet = set;
        write.dstBinding = binding;
        write.dstArrayElement = slot;
        write.descriptorCount = 1;
        write.descriptorType = type;
        write.pImageInfo = &image;
        writes.push_back(write);
    };
    if (targets.Sampled) {
        add(5, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, info[0]);
        add(7, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, info[1]);
    }
    if (targets.Input) {
        add(2, VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT, info[0]);
        add(3, VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT, info[1]);
    }
    if (targets.Storage) {
        add(6, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, info[0]);
        add(8, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, info[1]);
    }
}

}  // namespace ZynGfx
