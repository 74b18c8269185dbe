// zyngfx/be/gfxdescriptorset.cpp
#include "zyngfx/be/gfxdescriptorset.h"

#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vulkanreport.h"

namespace ZynGfx {

namespace {

using Tables::Row;
using DT = DescriptorType;

constexpr ZynLib::LookupKeySource kDescriptorTypeRows[] = {
    Row("DESCRIPTOR_UNIFORM_BUFFER", DT::DESCRIPTOR_UNIFORM_BUFFER),
    Row("DESCRIPTOR_STORAGE_BUFFER", DT::DESCRIPTOR_STORAGE_BUFFER),
    Row("DESCRIPTOR_INPUT_ATTACHMENT", DT::DESCRIPTOR_INPUT_ATTACHMENT),
    Row("DESCRIPTOR_INPUT_ATTACHMENT_SRGB", DT::DESCRIPTOR_INPUT_ATTACHMENT_SRGB),
    Row("DESCRIPTOR_SAMPLER", DT::DESCRIPTOR_SAMPLER),
    Row("DESCRIPTOR_SAMPLED_IMAGE", DT::DESCRIPTOR_SAMPLED_IMAGE),
    Row("DESCRIPTOR_STORAGE_IMAGE", DT::DESCRIPTOR_STORAGE_IMAGE),
    Row("DESCRIPTOR_SAMPLED_IMAGE_SRGB", DT::DESCRIPTOR_SAMPLED_IMAGE_SRGB),
    Row("DESCRIPTOR_STORAGE_IMAGE_SRGB", DT::DESCRIPTOR_STORAGE_IMAGE_SRGB),
    {"", kDescriptorTypeCount},
};

}  // namespace

const Tables::NameTable<DescriptorType, size_t(kDescriptorTypeCount)>& GetDescriptorTypeTable() {
    static const Tables::NameTable<DescriptorType, size_t(kDescriptorTypeCount)> table(
        "DescriptorType", DT::DESCRIPTOR_ENUMSIZE, "DESCRIPTOR_ENUMSIZE", kDescriptorTypeRows);
    return table;
}

VkDescriptorType ToVkDescriptorType(DescriptorType type) {
    static constexpr VkDescriptorType kTypes[kDescriptorTypeCount] = {
        VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER,   VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT,
        VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT, VK_DESCRIPTOR_TYPE_SAMPLER,        VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE,
        VK_DESCRIPTOR_TYPE_STORAGE_IMAGE,    VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE,  VK_DESCRIPTOR_TYPE_STORAGE_IMAGE,
    };
    return kTypes[int32_t(type)];
}

VkShaderStageFlags DescriptorStages(DescriptorType type) {
    return type == DT::DESCRIPTOR_INPUT_ATTACHMENT || type == DT::DESCRIPTOR_INPUT_ATTACHMENT_SRGB
               ? VkShaderStageFlags(VK_SHADER_STAGE_FRAGMENT_BIT)
               : VkShaderStageFlags(VK_SHADER_STAGE_ALL);
}

void GfxDescriptorSetDesc::Finish() {
    uint32_t sum = 0;
    for (Range& range : Types) {
        range.First = sum;
        sum += range.Count;
    }
    Total = sum;
    Finished = 1;
}

std::vector<VkDescriptorSetLayoutBinding> GfxDescriptorSetDesc::GetBindings() const {
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    bindings.reserve(Total);
    for (int32_t t = 0; t < kDescriptorTypeCount; ++t)
        for (uint32_t b = Types[t].First; b < Types[t].First + Types[t].Count; ++b)
            bindings.push_back({b, ToVkDescriptorType(DescriptorType(t)), 1, DescriptorStages(DescriptorType(t)), nullptr});
    return bindings;
}

void GfxDescriptorSetDesc::Create() {
    const std::vector<VkDescriptorSetLayoutBinding> bindings = GetBindings();
    auto info = VkStruct<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    info.bindingCount = uint32_t(bindings.size());
    info.pBindings = bindings.data();
    const VkDevice dev = Vulkan::GetDevice();
    ZYN_VK_CHECK(vkCreateDescriptorSetLayout(dev, &info, NULL, &Handle));
}

void GfxDescriptorSetDesc::Destroy() {
    vkDestroyDescriptorSetLayout(Vulkan::GetDevice(), Handle, nullptr);
    Handle = VK_NULL_HANDLE;
}

}  // namespace ZynGfx
