// zyngfx/be/bindlesslayout.cpp
#include "zyngfx/be/bindlesslayout.h"

#include <algorithm>

namespace ZynGfx {

namespace {

using Tables::Row;
using S = Sampler;

constexpr ZynLib::LookupKeySource kSamplerRows[] = {
    Row("default", S::Default), Row("default_decodesrgb", S::DefaultDecodeSrgb),
    Row("default_linear", S::DefaultLinear), Row("default_clamp_decodesrgb", S::DefaultClampDecodeSrgb),
    Row("default_clamp_linear", S::DefaultClampLinear), Row("default_clamp_nearest", S::DefaultClampNearest),
    Row("fog_aniso", S::FogAniso), Row("rt_nearest", S::RtNearest), Row("rt_clamp_nearest", S::RtClampNearest),
    Row("rt_clamp_linear", S::RtClampLinear), Row("rt_clamp_linear_aniso", S::RtClampLinearAniso),
    Row("rt_clampzero_linear", S::RtClampZeroLinear), Row("rt_mirror_nearest", S::RtMirrorNearest),
    Row("rt_mirror_linear", S::RtMirrorLinear), Row("rt_repeat_volume", S::RtRepeatVolume),
    Row("rt_repeat_mirror_volume", S::RtRepeatMirrorVolume), Row("rt_envmap", S::RtEnvmap),
    Row("rt_depth_compare", S::RtDepthCompare), {"", int32_t(S::ENUMSIZE)},
};

// Per-stage resources left to the other five sets (one uniform buffer each, and a few more).
constexpr uint32_t kOtherStageResources = 8;
// Storage images serve compute passes only; the small table keeps most room for sampling.
constexpr uint32_t kSmallStorageSlots = 4;

}  // namespace

const Tables::NameTable<Sampler, size_t(Sampler::ENUMSIZE)>& GetSamplerTable() {
    static const Tables::NameTable<Sampler, size_t(Sampler::ENUMSIZE)> table("Sampler", S::ENUMSIZE, "ENUMSIZE",
                                                                             kSamplerRows);
    return table;
}

BindlessLayout BindlessLayout::ForDevice(bool descriptorIndexing, const VkPhysicalDeviceLimits& limits,
                                         const VkPhysicalDeviceDescriptorIndexingProperties& indexing) {
    BindlessLayout layout;
    const uint32_t images = 2 * layout.GetImageSlots();
    if (descriptorIndexing && indexing.maxPerStageDescriptorUpdateAfterBindSampledImages >= images &&
        indexing.maxDescriptorSetUpdateAfterBindSampledImages >= images &&
        indexing.maxPerStageDescriptorUpdateAfterBindStorageImages >= images &&
        indexing.maxDescriptorSetUpdateAfterBindStorageImages >= images &&
        indexing.maxPerStageDescriptorUpdateAfterBindInputAttachments >= 2 * kInputAttachments &&
        indexing.maxPerStageUpdateAfterBindResources >= 2 * images + 2 * kInputAttachments + kOtherStageResources)
        return layout;

    // Two bindings of each image kind share every limit, and all of them the stage's
    // resource limit; the fixed slots come first, then textures and per-frame views share
    // what is left.
    layout.Indexed = false;
    layout.InputAttachments = std::min({kInputAttachments, limits.maxPerStageDescriptorInputAttachments / 2,
                                        limits.maxDescriptorSetInputAttachments / 2});
    layout.Samplers = std::min({kSamplers, limits.maxPerStageDescriptorSamplers, limits.maxDescriptorSetSamplers});
    layout.StorageSlots = std::min({kSmallStorageSlots, limits.maxPerStageDescriptorStorageImages / 2,
                                    limits.maxDescriptorSetStorageImages / 2});
    const uint32_t resources = limits.maxPerStageResources;
    const uint32_t used = kOtherStageResources + 2 * layout.InputAttachments + 2 * layout.StorageSlots;
    const uint32_t sampled = std::min({layout.GetImageSlots(), limits.maxPerStageDescriptorSampledImages / 2,
                                       limits.maxDescriptorSetSampledImages / 2,
                                       resources > used ? (resources - used) / 2 : 0u});
    layout.FixedSlots = std::min(kFixedSlots, sampled);
    const uint32_t rest = sampled - layout.FixedSlots;
    layout.FrameSlots = std::min(kFrameSlots, rest / 2);
    layout.TextureSlots = std::min(kTextureSlots, rest - layout.FrameSlots);
    layout.StorageSlots = std::min(layout.StorageSlots, layout.GetImageSlots());
    return layout;
}

std::vector<VkDescriptorSetLayoutBinding> BindlessLayout::GetBindings() const {
    const uint32_t slots = GetImageSlots();
    // Binding number = descriptor kind; uniform and storage buffers stay empty in set 0.
    return {
        {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 0, VK_SHADER_STAGE_ALL, nullptr},
        {1, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 0, VK_SHADER_STAGE_ALL, nullptr},
        {2, VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT, InputAttachments, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {3, VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT, InputAttachments, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {4, VK_DESCRIPTOR_TYPE_SAMPLER, Samplers, VK_SHADER_STAGE_ALL, nullptr},
        {5, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, slots, VK_SHADER_STAGE_ALL, nullptr},
        {6, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, StorageSlots, VK_SHADER_STAGE_ALL, nullptr},
        {7, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, slots, VK_SHADER_STAGE_ALL, nullptr},
        {8, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, StorageSlots, VK_SHADER_STAGE_ALL, nullptr},
    };
}

std::vector<VkDescriptorPoolSize> BindlessLayout::GetPoolSizes(uint32_t sets) const {
    return {
        {VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT, 2 * InputAttachments * sets},
        {VK_DESCRIPTOR_TYPE_SAMPLER, Samplers * sets},
        {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 2 * GetImageSlots() * sets},
        {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, 2 * StorageSlots * sets},
    };
}

}  // namespace ZynGfx
