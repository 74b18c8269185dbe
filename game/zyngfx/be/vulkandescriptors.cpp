// zyngfx/be/vulkandescriptors.cpp: set layouts, the pipeline layout and the descriptor pools.
#include <algorithm>
#include <iterator>

#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vulkanreport.h"
#include "zynlib/core/debuglog.h"

namespace ZynGfx {

int Vulkan::CreatePipelineLayouts() {
    // The descriptions outlive devices: a re-created device only re-creates their layouts.
    if (SetDescriptionCount < 6) {
        for (uint32_t i = SetDescriptionCount; i < 6; ++i) {
            SetDescriptions[i] = GfxDescriptorSetDesc{};
            SetDescriptions[i].SetIndex = i;
            SetDescriptions[i].Types[int(DescriptorType::DESCRIPTOR_UNIFORM_BUFFER)].Count = 1;
        }
        SetDescriptionCount = 6;
        for (uint32_t i = 1; i < 6; ++i)
            SetDescriptions[i].Finish();
    }

    VideoBE* be = VideoBE::GetInstance();
    const PhysicalDeviceInfo& gpu = be->PhysicalDevice;
    Bindless = BindlessLayout::ForDevice(gpu.HasDescriptorIndexing, gpu.Properties.limits, gpu.DescriptorIndexingProperties);
    be->FrameTable.SetLayout(Bindless);
    if (!Bindless.Indexed)
        Debug::Print(Debug::Cat::General, Debug::LevelInfo,
                     "[Render] no descriptor indexing: frame table of %u image slots (%u fixed, %u texture, %u frame)",
                     Bindless.GetImageSlots(), Bindless.FixedSlots, Bindless.TextureSlots, Bindless.FrameSlots);

    const std::vector<VkDescriptorSetLayoutBinding> bindings = Bindless.GetBindings();
    std::vector<VkDescriptorBindingFlags> flags(
        bindings.size(), VK_DESCRIPTOR_BINDING_UPDATE_AFTER_BIND_BIT | VK_DESCRIPTOR_BINDING_UPDATE_UNUSED_WHILE_PENDING_BIT |
                             VK_DESCRIPTOR_BINDING_PARTIALLY_BOUND_BIT);
    auto flagInfo = VkStruct<VkDescriptorSetLayoutBindingFlagsCreateInfo>(
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_BINDING_FLAGS_CREATE_INFO);
    flagInfo.bindingCount = uint32_t(flags.size());
    flagInfo.pBindingFlags = flags.data();
    auto info = VkStruct<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    info.bindingCount = uint32_t(bindings.size());
    info.pBindings = bindings.data();
    if (Bindless.Indexed) {
        info.pNext = &flagInfo;
        info.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_UPDATE_AFTER_BIND_POOL_BIT;
    }
    if (vkCreateDescriptorSetLayout(Device, &info, nullptr, &BindlessSetLayout) != VK_SUCCESS) {
        BindlessSetLayout = VK_NULL_HANDLE;
        return 243;
    }

    VkDescriptorSetLayout layouts[6] = {BindlessSetLayout};
    for (uint32_t i = 1; i < 6; ++i) {
        SetDescriptions[i].Create();
        layouts[i] = SetDescriptions[i].Handle;
    }
    auto pipelayout = VkStruct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    pipelayout.setLayoutCount = 6;
    pipelayout.pSetLayouts = layouts;
    const VkDevice dev = Device;
    const int pipe = PIPELINE_LAYOUT_DIRECT;
    ZYN_VK_CHECK(vkCreatePipelineLayout(dev, &pipelayout, NULL, &PipelineLayouts[pipe]));
    return 0;
}

std::vector<VkDescriptorPoolSize> Vulkan::ShaderPoolSizes(const GfxDescriptorSetDesc* descriptions, uint32_t count,
                                                          uint32_t maxSets) {
    // Per Vulkan type, the most any one set asks for, times the sets: a pool never runs dry
    // before its set count does, whatever the vendor.
    uint32_t perSet[VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT + 1] = {};
    for (uint32_t d = 0; d < count; ++d) {
        uint32_t set[VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT + 1] = {};
        for (int32_t t = 0; t < kDescriptorTypeCount; ++t)
            set[ToVkDescriptorType(DescriptorType(t))] += descriptions[d].Types[t].Count;
        for (uint32_t v = 0; v <= VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT; ++v)
            perSet[v] = std::max(perSet[v], set[v]);
    }
    perSet[VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER] = std::max(perSet[VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER], 1u);
    perSet[VK_DESCRIPTOR_TYPE_STORAGE_BUFFER] = std::max(perSet[VK_DESCRIPTOR_TYPE_STORAGE_BUFFER], 1u);
    std::vector<VkDescriptorPoolSize> sizes;
    for (uint32_t v = 0; v <= VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT; ++v)
        if (perSet[v])
            sizes.push_back({VkDescriptorType(v), perSet[v] * maxSets});
    return sizes;
}

void Vulkan::CreateDescriptorPools() {
    const VkDevice dev = Device;
    // Update-after-bind pools only where the device has them.
    const VkDescriptorPoolCreateFlags flags =
        VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT |
        (Bindless.Indexed ? VkDescriptorPoolCreateFlags(VK_DESCRIPTOR_POOL_CREATE_UPDATE_AFTER_BIND_BIT) : 0u);

    std::vector<VkDescriptorPoolSize> sizes = ShaderPoolSizes(SetDescriptions + 1, 5, kShaderDescriptorSets);
    auto descriptor_pool = VkStruct<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
    descriptor_pool.flags = flags;
    descriptor_pool.maxSets = kShaderDescriptorSets;
    descriptor_pool.poolSizeCount = uint32_t(sizes.size());
    descriptor_pool.pPoolSizes = sizes.data();
    ZYN_VK_CHECK(vkCreateDescriptorPool(dev, &descriptor_pool, NULL, &ShaderDescriptorPool));

    VkDescriptorPool& desc_pool = DescPool;
    const VkDescriptorPoolSize general[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 295168},
                                            {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 256}};
    descriptor_pool.maxSets = kDescPoolSets;
    descriptor_pool.poolSizeCount = 2;
    descriptor_pool.pPoolSizes = general;
    ZYN_VK_CHECK(vkCreateDescriptorPool(dev, &descriptor_pool, NULL, &desc_pool));

    sizes = Bindless.GetPoolSizes(FramesInFlight);
    descriptor_pool.maxSets = FramesInFlight;
    descriptor_pool.poolSizeCount = uint32_t(sizes.size());
    descriptor_pool.pPoolSizes = sizes.data();
    ZYN_VK_CHECK(vkCreateDescriptorPool(dev, &descriptor_pool, NULL, &BindlessDescPool));

    // One frame table per frame in flight.
    VkDescriptorSetLayout layouts[FramesInFlight];
    std::fill(std::begin(layouts), std::end(layouts), BindlessSetLayout);
    auto info = VkStruct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    info.descriptorPool = BindlessDescPool;
    info.descriptorSetCount = FramesInFlight;
    info.pSetLayouts = layouts;
    VkDescriptorSet sets[FramesInFlight];
    ZYN_VK_CHECK(vkAllocateDescriptorSets(dev, &info, sets));
    for (uint32_t f = 0; f < FramesInFlight; ++f)
        Frames[f].BindlessDS = sets[f];
}

void Vulkan::CreateSamplers() {
    struct Recipe {
        Sampler Which;
        VkFilter Filter;
        VkSamplerAddressMode Address;
        bool Compare;
    };
    constexpr VkSamplerAddressMode repeat = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    constexpr VkSamplerAddressMode clamp = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    constexpr VkSamplerAddressMode border = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    constexpr VkSamplerAddressMode mirror = VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    constexpr VkFilter linear = VK_FILTER_LINEAR;
    constexpr VkFilter nearest = VK_FILTER_NEAREST;
    static constexpr Recipe kRecipes[] = {
        {Sampler::Default, linear, repeat, false},
        {Sampler::DefaultDecodeSrgb, linear, repeat, false},
        {Sampler::DefaultLinear, linear, repeat, false},
        {Sampler::DefaultClampDecodeSrgb, linear, clamp, false},
        {Sampler::DefaultClampLinear, linear, clamp, false},
        {Sampler::DefaultClampNearest, nearest, clamp, false},
        {Sampler::FogAniso, linear, repeat, false},
        {Sampler::RtNearest, nearest, repeat, false},
        {Sampler::RtClampNearest, nearest, clamp, false},
        {Sampler::RtClampLinear, linear, clamp, false},
        {Sampler::RtClampLinearAniso, linear, clamp, false},
        {Sampler::RtClampZeroLinear, linear, border, false},
        {Sampler::RtMirrorNearest, nearest, mirror, false},
        {Sampler::RtMirrorLinear, linear, mirror, false},
        {Sampler::RtRepeatVolume, linear, repeat, false},
        {Sampler::RtRepeatMirrorVolume, linear, mirror, false},
        {Sampler::RtEnvmap, linear, clamp, false},
        {Sampler::RtDepthCompare, linear, clamp, true},
    };
    static_assert(std::size(kRecipes) == BindlessLayout::kSamplers, "one recipe per sampler");
    for (const Recipe& recipe : kRecipes) {
        auto info = VkStruct<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
        info.magFilter = info.minFilter = recipe.Filter;
        info.mipmapMode = recipe.Filter == linear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
        info.addressModeU = info.addressModeV = info.addressModeW = recipe.Address;
        info.compareEnable = recipe.Compare;
        info.compareOp = recipe.Compare ? VK_COMPARE_OP_LESS_OR_EQUAL : VK_COMPARE_OP_ALWAYS;
        info.maxLod = VK_LOD_CLAMP_NONE;
        info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
        const VkDevice dev = Device;
        ZYN_VK_CHECK(vkCreateSampler(dev, &info, NULL, &Samplers[size_t(recipe.Which)]));
    }
}

void Vulkan::DestroySamplers() {
    for (VkSampler& sampler : Samplers) {
        if (sampler != VK_NULL_HANDLE)
            vkDestroySampler(Device, sampler, nullptr);
        sampler = VK_NULL_HANDLE;
    }
}

void Vulkan::DestroyDescriptorObjects() {
    if (Device == VK_NULL_HANDLE)
        return;
    for (VkDescriptorPool* pool : {&ShaderDescriptorPool, &DescPool, &BindlessDescPool}) {
        vkDestroyDescriptorPool(Device, *pool, nullptr);
        *pool = VK_NULL_HANDLE;
    }
    for (FrameContext& frame : Frames)
        frame.BindlessDS = VK_NULL_HANDLE;
    for (VkPipelineLayout& layout : PipelineLayouts) {
        vkDestroyPipelineLayout(Device, layout, nullptr);
        layout = VK_NULL_HANDLE;
    }
    for (uint32_t i = 1; i < SetDescriptionCount; ++i)
        SetDescriptions[i].Destroy();
    vkDestroyDescriptorSetLayout(Device, BindlessSetLayout, nullptr);
    BindlessSetLayout = VK_NULL_HANDLE;
}

VkDescriptorSet Vulkan::AllocateDescriptorSet(int32_t, int32_t index) {
    ZynLib::MutexLock lock(DescPoolLock);
    auto info = VkStruct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    info.descriptorPool = ShaderDescriptorPool;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &SetDescriptions[index].Handle;
    VkDescriptorSet ret = VK_NULL_HANDLE;
    const VkDevice dev = Device;
    ZYN_VK_CHECK(vkAllocateDescriptorSets(dev, &info, &ret));
    return ret;
}

void Vulkan::FreeDescriptorSet(VkDescriptorSet& set) {
    if (set != VK_NULL_HANDLE) {
        ZynLib::MutexLock lock(DescPoolLock);
        (void)vkFreeDescriptorSets(Device, ShaderDescriptorPool, 1, &set);
    }
    set = VK_NULL_HANDLE;
}

}  // namespace ZynGfx
