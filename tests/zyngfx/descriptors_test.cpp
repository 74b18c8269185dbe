// Descriptor set layouts, the frame table's size on devices with and without descriptor
// indexing, and descriptor pools sized by demand.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "logcapture.h"
#include "zyngfx/be/bindlesslayout.h"
#include "zyngfx/be/framedescriptortable.h"
#include "zyngfx/be/pipelinecachefile.h"
#include "zyngfx/be/gfxdescriptorset.h"
#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/texturehandletable.h"
#include "zyngfx/be/vulkan.h"

namespace {

using ZynGfx::BindlessLayout;
using ZynGfx::DescriptorType;
using ZynGfx::GfxDescriptorSetDesc;

TEST(GfxDescriptorSet, BindingsAreNumberedKindAfterKind) {
    GfxDescriptorSetDesc desc;
    desc.Types[int(DescriptorType::DESCRIPTOR_UNIFORM_BUFFER)].Count = 2;
    desc.Types[int(DescriptorType::DESCRIPTOR_INPUT_ATTACHMENT)].Count = 1;
    desc.Types[int(DescriptorType::DESCRIPTOR_SAMPLED_IMAGE)].Count = 3;
    desc.Finish();
    EXPECT_EQ(desc.Total, 6u);
    const auto bindings = desc.GetBindings();
    ASSERT_EQ(bindings.size(), 6u);
    for (uint32_t b = 0; b < 6; ++b)
        EXPECT_EQ(bindings[b].binding, b);
    EXPECT_EQ(bindings[1].descriptorType, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    EXPECT_EQ(bindings[2].descriptorType, VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT);
    EXPECT_EQ(bindings[2].stageFlags, VkShaderStageFlags(VK_SHADER_STAGE_FRAGMENT_BIT));
    EXPECT_EQ(bindings[5].descriptorType, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
    EXPECT_EQ(bindings[5].stageFlags, VkShaderStageFlags(VK_SHADER_STAGE_ALL));
    GfxDescriptorSetDesc empty;
    empty.Finish();
    EXPECT_TRUE(empty.GetBindings().empty());
    EXPECT_STREQ(ZynGfx::GetSamplerTable().FindName(ZynGfx::Sampler::RtDepthCompare), "rt_depth_compare");
}

// The limits of a device without descriptor indexing (the software device here), and of one
// with it.
VkPhysicalDeviceLimits SoftwareLimits() {
    VkPhysicalDeviceLimits limits{};
    limits.maxPerStageDescriptorSamplers = 32;
    limits.maxPerStageDescriptorSampledImages = 128;
    limits.maxPerStageDescriptorStorageImages = 64;
    limits.maxPerStageDescriptorInputAttachments = 8;
    limits.maxPerStageResources = 128;
    limits.maxDescriptorSetSamplers = 32768;
    limits.maxDescriptorSetSampledImages = 256;
    limits.maxDescriptorSetStorageImages = 256;
    limits.maxDescriptorSetInputAttachments = 256;
    return limits;
}

uint32_t StageResources(const BindlessLayout& layout) {
    uint32_t sum = 0;
    for (const VkDescriptorSetLayoutBinding& b : layout.GetBindings())
        if (b.descriptorType != VK_DESCRIPTOR_TYPE_SAMPLER)
            sum += b.descriptorCount;
    return sum;
}

TEST(BindlessLayout, FullTableWithIndexingSmallConstantIndexTableWithout) {
    VkPhysicalDeviceDescriptorIndexingProperties indexing{};
    indexing.maxPerStageDescriptorUpdateAfterBindSampledImages = 1u << 20;
    indexing.maxDescriptorSetUpdateAfterBindSampledImages = 1u << 20;
    indexing.maxPerStageDescriptorUpdateAfterBindStorageImages = 1u << 20;
    indexing.maxDescriptorSetUpdateAfterBindStorageImages = 1u << 20;
    indexing.maxPerStageDescriptorUpdateAfterBindInputAttachments = 1u << 20;
    indexing.maxPerStageUpdateAfterBindResources = 1u << 22;
    const BindlessLayout full = BindlessLayout::ForDevice(true, SoftwareLimits(), indexing);
    EXPECT_TRUE(full.Indexed);
    EXPECT_EQ(full.GetImageSlots(), 53306u);
    EXPECT_EQ(full.GetFirstFrameSlot(), 58u + 49152u);
    const auto sizes = full.GetPoolSizes(2);
    EXPECT_EQ(sizes[0].descriptorCount, 232u);      // input attachments
    EXPECT_EQ(sizes[1].descriptorCount, 36u);       // samplers
    EXPECT_EQ(sizes[2].descriptorCount, 213224u);   // sampled images

    // Without indexing every per-stage and per-set limit holds, fixed slots first.
    const BindlessLayout small = BindlessLayout::ForDevice(false, SoftwareLimits(), indexing);
    EXPECT_FALSE(small.Indexed);
    EXPECT_LE(2 * small.GetImageSlots(), 128u);
    EXPECT_LE(2 * small.StorageSlots, 64u);
    EXPECT_LE(2 * small.InputAttachments, 8u);
    EXPECT_LE(StageResources(small) + 5, 128u);   // and the five per-draw uniform buffers
    EXPECT_EQ(small.FixedSlots, small.GetImageSlots() - small.TextureSlots - small.FrameSlots);
    EXPECT_TRUE(small.TextureSlots == 0 || small.FixedSlots == BindlessLayout::kFixedSlots);

    // Generous non-indexed limits: all fixed slots, the rest split between textures and frames.
    VkPhysicalDeviceLimits roomy = SoftwareLimits();
    roomy.maxPerStageResources = 1024;
    roomy.maxPerStageDescriptorSampledImages = 256;
    const BindlessLayout medium = BindlessLayout::ForDevice(false, roomy, indexing);
    EXPECT_EQ(medium.FixedSlots, 58u);
    EXPECT_EQ(medium.GetImageSlots(), 128u);
    EXPECT_EQ(medium.FrameSlots, 35u);
    EXPECT_EQ(medium.TextureSlots, 35u);
}

// Every vendor's per-draw pool holds what its sets can ask for.
TEST(DescriptorPools, ShaderPoolIsSizedByDemand) {
    GfxDescriptorSetDesc descs[2];
    descs[0].Types[int(DescriptorType::DESCRIPTOR_UNIFORM_BUFFER)].Count = 1;
    descs[1].Types[int(DescriptorType::DESCRIPTOR_UNIFORM_BUFFER)].Count = 3;
    descs[1].Types[int(DescriptorType::DESCRIPTOR_SAMPLED_IMAGE)].Count = 2;
    descs[1].Types[int(DescriptorType::DESCRIPTOR_SAMPLED_IMAGE_SRGB)].Count = 1;
    const auto sizes = ZynGfx::Vulkan::ShaderPoolSizes(descs, 2, 1000);
    uint32_t uniform = 0, storage = 0, sampled = 0;
    for (const VkDescriptorPoolSize& s : sizes) {
        if (s.type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER)
            uniform = s.descriptorCount;
        if (s.type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER)
            storage = s.descriptorCount;
        if (s.type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE)
            sampled = s.descriptorCount;
    }
    EXPECT_EQ(uniform, 3000u);
    EXPECT_EQ(storage, 1000u);
    EXPECT_EQ(sampled, 3000u);
}

}  // namespace

namespace {

using ZynGfx::FrameDescriptorTable;

TEST(FrameDescriptorTable, TransientSlotsAreBoundedAndRefusedOncePerFrame) {
    TestLog::Capture log;
    BindlessLayout layout;
    layout.Indexed = false;
    layout.InputAttachments = 4;
    layout.StorageSlots = 4;
    layout.FixedSlots = 58;
    layout.TextureSlots = 3;
    layout.FrameSlots = 2;
    FrameDescriptorTable table;
    table.SetLayout(layout);
    table.BeginFrame(10);   // more texture slots than the table has: bounded
    EXPECT_EQ(table.GetNextTransientSlot(), 61u);
    EXPECT_EQ(table.TakeTransientSlot(VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL), -1);   // not readable, no slot taken
    EXPECT_EQ(table.TakeTransientSlot(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL), 61);
    EXPECT_EQ(table.TakeTransientSlot(VK_IMAGE_LAYOUT_GENERAL), 62);
    EXPECT_EQ(table.TakeTransientSlot(VK_IMAGE_LAYOUT_GENERAL), -1);
    EXPECT_EQ(table.TakeTransientSlot(VK_IMAGE_LAYOUT_GENERAL), -1);
    size_t lines = 0;
    for (const auto& m : log.Messages())
        lines += m.text.find("per-frame descriptor slots are taken") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    table.BeginFrame(0);
    EXPECT_EQ(table.TakeTransientSlot(VK_IMAGE_LAYOUT_GENERAL), 58);

    FrameDescriptorTable::Targets targets;
    ASSERT_TRUE(table.GetWriteTargets(3, VK_IMAGE_LAYOUT_GENERAL, true, targets));
    EXPECT_TRUE(targets.Input && targets.Storage && targets.Sampled);
    ASSERT_TRUE(table.GetWriteTargets(57, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, true, targets));
    EXPECT_FALSE(targets.Input);     // past the small table's input attachments
    EXPECT_FALSE(targets.Storage);   // storage textures are written only in the general layout
    EXPECT_FALSE(table.GetWriteTargets(63, VK_IMAGE_LAYOUT_GENERAL, false, targets));   // past the table
}

}  // namespace

namespace {

// A cache file is handed to the driver only when its header names the GPU in use.
TEST(PipelineCacheFile, HeaderMustNameTheGpuInUse) {
    VkPhysicalDeviceProperties gpu{};
    gpu.vendorID = 0x10005;
    gpu.deviceID = 0x77;
    for (uint32_t i = 0; i < VK_UUID_SIZE; ++i)
        gpu.pipelineCacheUUID[i] = uint8_t(i + 1);
    std::vector<uint8_t> data(64, 0xAB);
    const uint32_t header[4] = {32, VK_PIPELINE_CACHE_HEADER_VERSION_ONE, gpu.vendorID, gpu.deviceID};
    std::memcpy(data.data(), header, sizeof(header));
    std::memcpy(data.data() + 16, gpu.pipelineCacheUUID, VK_UUID_SIZE);
    EXPECT_TRUE(ZynGfx::PipelineCacheFile::MatchesDevice(data, gpu));

    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    } cases[] = {
        {"truncated", [](std::vector<uint8_t>& d) { d.resize(20); }},
        {"empty", [](std::vector<uint8_t>& d) { d.clear(); }},
        {"other device", [](std::vector<uint8_t>& d) { d[12] ^= 1; }},
        {"other driver build", [](std::vector<uint8_t>& d) { d[40] = 0xAB, d[31] ^= 1; }},
        {"header longer than the file", [](std::vector<uint8_t>& d) { d[0] = 200; }},
        {"unknown header version", [](std::vector<uint8_t>& d) { d[4] = 2; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> spoiled = data;
        c.spoil(spoiled);
        EXPECT_FALSE(ZynGfx::PipelineCacheFile::MatchesDevice(spoiled, gpu)) << c.what;
    }
}

}  // namespace

namespace {

using ZynGfx::TextureHandleEntry;
using ZynGfx::TextureHandleTable;

TEST(TextureHandleTable, RequestLevelsDecayInBands) {
    struct Case {
        uint16_t level, next;
    } cases[] = {{65535, 65534}, {65056, 65055}, {65055, 64875}, {375, 195}, {374, 194}, {200, 194},
                 {195, 194}, {194, 193}, {2, 1}, {1, 1}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TextureHandleTable::DecayRequestLevel(c.level), c.next) << c.level;
}

TEST(TextureHandleTable, AgeingUseAndEvictionOrder) {
    TextureHandleTable table;
    const uint32_t rock = table.Add("textures/rock");
    const uint32_t hull = table.Add("textures/hull");
    EXPECT_EQ(table.Add("textures/rock"), rock);
    EXPECT_EQ(rock >> 24, ZynGfx::kRendererTextureType);
    EXPECT_EQ(table.GetSlotsInUse(), 3u);   // index 0 is never a texture
    EXPECT_EQ(table.FindEvictionCandidate(), ZynGfx::kNoRendererAsset);   // nothing loaded

    ZynGfx::GPUTexture image;
    for (const uint32_t id : {rock, hull}) {
        table.Get(id).Texture = &image;
        table.Get(id).ByteSize = 1000;
    }
    EXPECT_EQ(table.GetTotalTextureBytes(), 2000u);
    table.RequestTextureFull(hull);
    table.AgeRequests();
    EXPECT_EQ(table.Get(rock).FramesSinceUse, 1);   // counting starts after the first frame
    EXPECT_EQ(table.GetTextureRequestLevel(hull), 65534);
    // Same age: the one wanted far less goes first; much older beats wanted.
    EXPECT_EQ(table.FindEvictionCandidate(), rock);
    table.Get(hull).FramesSinceUse = 20;
    EXPECT_EQ(table.FindEvictionCandidate(), hull);
    table.Get(hull).Pinned = 1;
    EXPECT_EQ(table.FindEvictionCandidate(), rock);
    table.Get(rock).Pinned = 1;
    EXPECT_EQ(table.FindEvictionCandidate(), ZynGfx::kNoRendererAsset);
    table.Get(rock).FramesSinceUse = 254;
    table.AgeRequests();
    EXPECT_EQ(table.Get(rock).FramesSinceUse, 254);   // saturates
}

// At frame start a table texture shows only when it can be read; during its upload the slot
// shows the default.
TEST(TextureHandleTable, FrameTableShowsOnlyReadableTextures) {
    ZynGfx::GPUTexture image;
    TextureHandleEntry entry;
    entry.Texture = &image;
    entry.View = reinterpret_cast<VkImageView>(uintptr_t(0x10));
    VkDescriptorImageInfo first{}, second{};
    const VkSampler sampler = reinterpret_cast<VkSampler>(uintptr_t(0x20));
    image.Layout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    EXPECT_FALSE(ZynGfx::FrameDescriptorTable::TextureDescriptors(&entry, sampler, first, second));
    image.Layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    ASSERT_TRUE(ZynGfx::FrameDescriptorTable::TextureDescriptors(&entry, sampler, first, second));
    EXPECT_EQ(second.imageView, entry.View);   // no second view: the main one serves both
    EXPECT_EQ(first.imageLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_FALSE(ZynGfx::FrameDescriptorTable::TextureDescriptors(nullptr, sampler, first, second));
}

TEST(TextureHandleTableDeathTest, IdsOutsideTheTableAreFatal) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            TextureHandleTable table;
            table.MarkTextureUsed(ZynGfx::MakeTextureId(7));
        },
        testing::ExitedWithCode(1115 & 0xFF), "Handle out of range! for 'ZynGfx::Texture'");
}

}  // namespace
