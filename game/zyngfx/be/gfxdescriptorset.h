// zyngfx/be/gfxdescriptorset.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "tables/nametable.h"

namespace ZynGfx {

// The engine's descriptor kinds; bindings of a set are numbered in this order.
enum class DescriptorType : int32_t {
    DESCRIPTOR_UNIFORM_BUFFER,
    DESCRIPTOR_STORAGE_BUFFER,
    DESCRIPTOR_INPUT_ATTACHMENT,
    DESCRIPTOR_INPUT_ATTACHMENT_SRGB,
    DESCRIPTOR_SAMPLER,
    DESCRIPTOR_SAMPLED_IMAGE,
    DESCRIPTOR_STORAGE_IMAGE,
    DESCRIPTOR_SAMPLED_IMAGE_SRGB,
    DESCRIPTOR_STORAGE_IMAGE_SRGB,
    DESCRIPTOR_ENUMSIZE
};
constexpr int32_t kDescriptorTypeCount = int32_t(DescriptorType::DESCRIPTOR_ENUMSIZE);
const Tables::NameTable<DescriptorType, size_t(kDescriptorTypeCount)>& GetDescriptorTypeTable();

VkDescriptorType ToVkDescriptorType(DescriptorType type);
// Input attachments are read by fragment shaders only; everything else by every stage.
VkShaderStageFlags DescriptorStages(DescriptorType type);

// The layout of one descriptor set of the shared pipeline layout: how many bindings of each
// kind, numbered consecutively kind after kind.
struct GfxDescriptorSetDesc {
    struct Range {
        uint32_t First = 0;
        uint32_t Count = 0;
    };
    uint32_t Reserved = 0;
    uint32_t SetIndex = 0;
    Range Types[kDescriptorTypeCount];
    uint32_t Total = 0;
    uint32_t Finished = 0;
    VkDescriptorSetLayout Handle = VK_NULL_HANDLE;

    // Numbers the bindings from the counts.
    void Finish();
    // The bindings Create passes to Vulkan.
    std::vector<VkDescriptorSetLayoutBinding> GetBindings() const;
    void Create();
    void Destroy();
};

}  // namespace ZynGfx
