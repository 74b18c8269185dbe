// The renderer on a real device: the software device under a virtual X display. The
// suite's main hides the display, so these run only where the test command hands one
// over (VESK_GFX_DISPLAY, set by the xvfb-run registration) and skip elsewhere.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "xmlgamefolder.h"
#include "zyngfx/be/commandbuffer.h"
#include "zyngfx/be/framebuffer.h"
#include "zyngfx/be/gfxsync.h"
#include "zyngfx/rendercamera.h"
#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/texturestaging.h"
#include "zyngfx/be/vertexdeclarations.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/scenepassstate.h"
#include "zyngfx/shaderd3d.h"
#include "zyngfx/videobase.h"
#include "zynlib/assets/assetmanager.h"

namespace {

class VulkanDevice : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("VESK_GFX_DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display for a window surface (VESK_GFX_DISPLAY unset)";
        setenv("DISPLAY", display, 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The software device, whatever else the machine has.
        setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no video: " << SDL_GetError();
        video_ = VideoBase::Create();
        ZynGfx::DisplaySetup setup;
        setup.windowWidth = setup.renderWidth = 640;
        setup.windowHeight = setup.renderHeight = 360;
        const int32_t code = video_->Init(setup, true);
        if (code == 201 || code == 212)
            GTEST_SKIP() << "no Vulkan device (start-up code " << code << ")";
        ASSERT_EQ(code, 0);
        ASSERT_TRUE(video_->HasBackend());
    }
    void TearDown() override {
        VideoBase::Destroy();
        ZynGfx::RenderSettings::Destroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void Frame() {
        video_->BeginFrame();
        video_->BE_ThreadedRenderStart();
        video_->BE_PresentFrame(video_->RenderScene(true), false);
    }
    VideoBase* video_ = nullptr;
};

ZynGfx::GPUTextureDesc TargetDesc(int32_t format, int32_t width, int32_t height, uint8_t usage, int32_t mips = 1) {
    ZynGfx::GPUTextureDesc desc;
    desc.Type = 1;
    desc.Format = format;
    desc.Width = width;
    desc.Height = height;
    desc.Depth = desc.ArrayLayers = 1;
    desc.MipLevels = mips;
    desc.Usage = usage;
    desc.Samples = 0;
    return desc;
}

// The renderer with the game's file layer, XML manager and asset manager over a copy of the
// content's shaders, as the game runs it.
class VulkanDeviceWithShaders : public VulkanDevice {
protected:
    void SetUp() override {
        std::filesystem::copy(VESK_CONTENT_DIR "/shadergl", folder_.tree.game + "shadergl",
                              std::filesystem::copy_options::recursive);
        AssetManager::Create();
        VulkanDevice::SetUp();
    }
    void TearDown() override {
        VulkanDevice::TearDown();
        AssetManager::Destroy();
    }
    ZynGfx::ShaderD3D* LoadShader(const char* name) {
        const ZynLib::AssetID id = ZynGfx::ShaderD3D::RequestAssetID(name);
        return dynamic_cast<ZynGfx::ShaderD3D*>(
            AssetManager::GetInstance()->GetAssetIntern(id, true, AssetManager::LoadOnCaller));
    }
    TestFiles::XMLGameFolder folder_;
};

// Until "copy_gamma" is loaded the final pass shows the clear colour; then it draws the final
// colour target through it, with one pipeline made through the pipeline cache. A lost device
// takes the pipelines with it, and the next device makes them again from the kept code.
TEST_F(VulkanDeviceWithShaders, FinalPassDrawsThroughCopyGammaOnceLoaded) {
    Frame();
    EXPECT_EQ(video_->GetShadedFinalPasses(), 0u);
    ZynGfx::ShaderD3D* shader = LoadShader("copy_gamma");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetLoadName(), "shadergl\\ogl\\copy_gamma");
    EXPECT_TRUE(shader->IsCompiled());
    Frame();
    Frame();
    EXPECT_EQ(video_->GetShadedFinalPasses(), 2u);
    EXPECT_EQ(shader->GetPipelineCount(), 1u);
    EXPECT_NE(ZynGfx::Vulkan::GetPipelineCache(), VkPipelineCache(VK_NULL_HANDLE));
    // The same shader for a framebuffer object is another pipeline, against its render pass.
    ZynGfx::GPURenderTexture target;
    ASSERT_TRUE(target.Create(TargetDesc(89, 64, 64, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT),
                              "offscreen"));
    ZynGfx::RenderFBO fbo;
    fbo.SetColorRT(&target, 0);
    ZynGfx::CommandBuffer cb;
    cb.SelectShader(shader);
    cb.FBO = &fbo;
    EXPECT_TRUE(cb.RequestPipeline(5, 0, 0, 0, false));
    EXPECT_EQ(shader->GetPipelineCount(), 2u);
    // A scene shader that reads positions, with the position-only layout.
    ZynGfx::ShaderD3D* scene = LoadShader("passthrough");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetVertexInputMask(), 1u);
    cb.SelectShader(scene);
    EXPECT_TRUE(cb.RequestPipeline(4, int32_t(ZynGfx::VertexType::VERTEXTYPE_POSITION_ONLY), 0, 0, false));
    cb.SelectShader(nullptr);
    fbo.DestroyVulkanObjects();
    target.Release();
    EXPECT_EQ(video_->GetPresentedFrames(), 3u);

    ZynGfx::RenderSettings::GetInstance()->RaiseChange(ZynGfx::RenderSettings::DeviceLost);
    EXPECT_TRUE(video_->BeginFrame());
    EXPECT_EQ(shader->GetPipelineCount(), 0u);
    Frame();
    EXPECT_EQ(video_->GetShadedFinalPasses(), 3u);
    EXPECT_EQ(shader->GetPipelineCount(), 1u);
    EXPECT_TRUE(video_->HaveAllTargetsRendered());
}

// The full-screen pass recipe into an offscreen target: drawn through a loaded shader; a
// shader that cannot be bound skips the draw and marks the frame as not succeeded.
TEST_F(VulkanDeviceWithShaders, FullScreenPassRecipeReportsIntoTheFrame) {
    ASSERT_NE(LoadShader("visual_transition"), nullptr);
    ZynGfx::GPURenderTexture target;
    ASSERT_TRUE(target.Create(TargetDesc(89, 64, 32, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT),
                              "offscreen"));
    ZynGfx::RenderFBO fbo;
    fbo.SetColorRT(&target, 0);
    ZynGfx::ScenePassState& state = ZynGfx::ScenePassState::Get();
    state.ResetForFrame(ZynGfx::RenderFrameID::Main, 0);
    video_->BeginFrame();
    video_->BE_ThreadedRenderStart();
    ZynGfx::CommandBuffer& cb = video_->GetMainCB(false);
    const ZynLib::AssetID copy = ZynGfx::ShaderD3D::RequestAssetID("copy_gamma");
    ASSERT_NE(LoadShader("copy_gamma"), nullptr);
    EXPECT_TRUE(state.RecordFullScreenPass(cb, ZynGfx::FBOHelp(&fbo, 2), copy, ZynGfx::BlendMode::None,
                                           ZynGfx::StaticRenderStateBlock::QuadDraw, true));
    EXPECT_TRUE(state.HasFrameSucceeded());
    EXPECT_EQ(cb.FBO, nullptr);
    EXPECT_FALSE(state.RecordFullScreenPass(cb, ZynGfx::FBOHelp(&fbo, 2), ZynLib::kNoAssetID,
                                            ZynGfx::BlendMode::None, ZynGfx::StaticRenderStateBlock::QuadDraw, true));
    EXPECT_FALSE(state.HasFrameSucceeded());
    video_->BE_PresentFrame(true, false);
    ZynGfx::Vulkan::Get().WaitQueueIdle(0);
    ZynGfx::ShaderD3D::ReleaseDeviceObjectsOfAll();   // its pipelines know this target's render pass
    fbo.DestroyVulkanObjects();
}

// A name without a description falls back to the "tag" shader under its own name.
TEST_F(VulkanDeviceWithShaders, MissingShaderFallsBackToTag) {
    ZynGfx::ShaderD3D* shader = LoadShader("no_such_shader");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetStageSource(1), "tag.frag");
    EXPECT_TRUE(shader->IsCompiled());
}

// Framebuffer objects: attachments in depth-then-slot order with their layouts and load
// behaviour, clear values, read-only depth, mip framebuffers, and pipelines made against them.
TEST_F(VulkanDevice, FramebufferObjectsBeginWithTheirLayoutsAndClears) {
    constexpr uint8_t colourUsage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                                    VK_IMAGE_USAGE_INPUT_ATTACHMENT_BIT;
    ZynGfx::GPURenderTexture depth, colour0, colour1, storage, mipped;
    ASSERT_TRUE(depth.Create(TargetDesc(116, 256, 128, VK_IMAGE_USAGE_SAMPLED_BIT |
                                                         VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT), "depth"));
    ASSERT_TRUE(colour0.Create(TargetDesc(89, 256, 128, colourUsage), "colour0"));
    ASSERT_TRUE(colour1.Create(TargetDesc(89, 256, 128, colourUsage), "colour1"));
    ASSERT_TRUE(storage.Create(TargetDesc(89, 256, 128, colourUsage | VK_IMAGE_USAGE_STORAGE_BIT), "storage"));
    ASSERT_TRUE(mipped.Create(TargetDesc(89, 1024, 512, colourUsage, 4), "mipped"));

    ZynGfx::RenderFBO empty;
    EXPECT_NE(empty.DebugText().find("Empty FBO!"), std::string::npos);

    ZynGfx::FrameContext& frame = ZynGfx::Vulkan::Get().GetFrame(ZynGfx::VideoBE::GetInstance()->GetFrameIndex());
    ZynGfx::CommandBuffer& cb = frame.MainCBs[0];
    cb.Begin();
    ZynGfx::RenderFBO fbo;
    fbo.SetDepthRT(&depth);
    fbo.SetColorRT(&colour0, 0);
    fbo.SetColorRT(&colour1, 1);
    EXPECT_EQ(fbo.ColorRTCount(), 2);
    ZynGfx::FBOHelp clearBoth(&fbo, 0);
    clearBoth.SetClearColor(std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}.data());
    clearBoth.SetClearDepth(1.0f);
    EXPECT_EQ(clearBoth.Flags, 5);
    ASSERT_TRUE(cb.BeginRenderPass(clearBoth));
    EXPECT_EQ(cb.GetLastClearCount(), 3u);   // depth first, then both colours
    EXPECT_EQ(cb.FBO, &fbo);
    EXPECT_EQ(colour0.Texture->Layout, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    cb.EndRenderPass();
    EXPECT_EQ(cb.FBO, nullptr);
    // Read-only depth: loaded, in the read-only layout, reached with a read barrier.
    ASSERT_TRUE(cb.BeginRenderPass(&fbo, 12));
    EXPECT_EQ(depth.Texture->Layout, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL);
    EXPECT_EQ(depth.Texture->Access, VkAccessFlags(VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT));
    EXPECT_EQ(cb.GetLastClearCount(), 0u);
    cb.EndRenderPass();
    EXPECT_NE(fbo.GetRenderPass(0), VkRenderPass(VK_NULL_HANDLE));   // pipelines' render pass

    // A storage colour target lives in the general layout; an input attachment follows it.
    ZynGfx::RenderFBO mixed;
    mixed.SetColorRT(&storage, 0);
    mixed.SetInputRT(&colour0, 1);
    ASSERT_TRUE(cb.BeginRenderPass(&mixed, 2));
    EXPECT_EQ(storage.Texture->Layout, VK_IMAGE_LAYOUT_GENERAL);
    EXPECT_EQ(colour0.Texture->Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    cb.EndRenderPass();

    // Mip level 3 of a 1024 x 512 target: a 128 x 64 framebuffer at index 2.
    ZynGfx::RenderFBO chain;
    chain.SetColorRT(&mipped, 0);
    ZynGfx::FBOHelp level3(&chain, 2);
    level3.MipLevel = 3;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(chain.GetSize(width, height, 3));
    EXPECT_EQ(width, 128u);
    EXPECT_EQ(height, 64u);
    ASSERT_TRUE(cb.BeginRenderPass(level3));
    ASSERT_EQ(chain.MipFrameBuffers.size(), 3u);
    EXPECT_NE(chain.MipFrameBuffers[2], VkFramebuffer(VK_NULL_HANDLE));
    EXPECT_TRUE(chain.HasMipFrameBuffer(level3));
    cb.EndRenderPass();
    cb.End();

    // A target without an image cannot be begun; nothing is recorded.
    ZynGfx::GPURenderTexture imageless;
    ZynGfx::RenderFBO broken;
    broken.SetColorRT(&imageless, 0);
    cb.Begin();
    EXPECT_FALSE(cb.BeginRenderPass(&broken, 0));
    EXPECT_EQ(cb.GetRecordedCommands(), 0u);
    cb.End();

    ZynGfx::Vulkan::Get().WaitQueueIdle(0);
    for (ZynGfx::RenderFBO* object : {&fbo, &mixed, &chain})
        object->DestroyVulkanObjects();
    EXPECT_TRUE(chain.MipFrameBuffers.empty());
    EXPECT_EQ(fbo.GetRenderPass(0), VkRenderPass(VK_NULL_HANDLE));
}

// Each object-constant write takes a new block of pool B and binds it at set 3.
TEST_F(VulkanDevice, ObjectConstantsTakeABlockPerDrawAndBindSetThree) {
    ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance();
    ZynGfx::CommandBuffer& cb = ZynGfx::Vulkan::Get().GetFrame(be->GetFrameIndex()).MainCBs[0];
    cb.Begin();
    const ZynGfx::Matrix4 identity;
    const uint32_t before = cb.GetRecordedCommands();
    EXPECT_TRUE(cb.SetClipTransform(identity, 0.0f));
    EXPECT_TRUE(cb.SetTransforms(identity, identity, 1.0f));
    EXPECT_EQ(cb.GetRecordedCommands() - before, 4u);   // two binds, each at both bind points
    const uint32_t next = be->UBOPools[1].NextSlot();
    EXPECT_EQ(next, 3u);
    cb.End();
}

// A face copied into a cube: without further mips the cube ends ready for sampling; with
// mips it stays where the caller's mip generation expects it.
TEST_F(VulkanDevice, CopyIntoLayerLeavesTheDestinationByItsMips) {
    ZynGfx::GPURenderTexture face, cube, mippedCube;
    constexpr uint8_t usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                              VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    ASSERT_TRUE(face.Create(TargetDesc(89, 32, 32, usage), "face"));
    ZynGfx::GPUTextureDesc cubeDesc = TargetDesc(89, 32, 32, usage);
    cubeDesc.Type = 3;
    cubeDesc.ArrayLayers = 6;
    ASSERT_TRUE(cube.Create(cubeDesc, "cube"));
    cubeDesc.MipLevels = 6;
    ASSERT_TRUE(mippedCube.Create(cubeDesc, "mipped cube"));
    ZynGfx::CommandBuffer& cb = ZynGfx::Vulkan::Get().GetFrame(ZynGfx::VideoBE::GetInstance()->GetFrameIndex()).MainCBs[0];
    cb.Begin();
    cb.CopyIntoLayer(*face.Texture, *cube.Texture, 4);
    EXPECT_EQ(cube.Texture->Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(cube.Texture->Access, VkAccessFlags(VK_ACCESS_SHADER_READ_BIT));
    const VkImageLayout before = mippedCube.Texture->Layout;
    cb.CopyIntoLayer(*face.Texture, *mippedCube.Texture, 2);
    EXPECT_EQ(mippedCube.Texture->Layout, before);
    cb.End();
    ASSERT_TRUE(ZynGfx::Vulkan::Get().SubmitQueue(0, cb));
    ZynGfx::Vulkan::Get().WaitQueueIdle(0);
}

TEST_F(VulkanDevice, PresentsClearedFramesAlternatingFramesInFlight) {
    ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance();
    EXPECT_EQ(be->PresentSemaphores.size(), be->SwapChainImages.size());
    EXPECT_EQ(ZynGfx::Vulkan::Get().Queues[1].Alias, 0);   // one queue: transfer shares it
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(be->GetFrameIndex(), i % 2);
        Frame();
    }
    EXPECT_EQ(video_->GetPresentedFrames(), 6u);
}

// The frame's descriptors name the final colour target in the layout the final pass samples
// it in; after the main pass's transition the image must be in that very layout, or every
// submit of the final pass reads it in a layout it is not in.
TEST_F(VulkanDevice, FinalColourTargetIsInTheLayoutItsDescriptorsName) {
    for (int i = 0; i < 2; ++i) {
        Frame();
        ZynGfx::GPURenderTexture* target = video_->GetFinalColourTarget();
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->Texture.has_value());
        EXPECT_EQ(target->Texture->Layout, target->Texture->LayoutFor(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL));
        EXPECT_EQ(target->Texture->Layout, VK_IMAGE_LAYOUT_GENERAL);
    }
}

TEST_F(VulkanDevice, OutOfDateRebuildsTheSwapchainAndLostDeviceIsRecreated) {
    ZynGfx::RenderSettings* settings = ZynGfx::RenderSettings::GetInstance();
    settings->RaiseChange(ZynGfx::RenderSettings::SwapchainOutOfDate);
    Frame();
    EXPECT_EQ(settings->PeekChanges() & ZynGfx::RenderSettings::SwapchainOutOfDate, 0u);
    EXPECT_EQ(video_->GetPresentedFrames(), 1u);

    // A lost device: the next frame start re-creates it and renders nothing; then frames go on.
    settings->RaiseChange(ZynGfx::RenderSettings::DeviceLost);
    EXPECT_TRUE(video_->BeginFrame());
    EXPECT_NE(ZynGfx::Vulkan::GetDevice(), VkDevice(VK_NULL_HANDLE));
    Frame();
    EXPECT_EQ(video_->GetPresentedFrames(), 2u);
}

TEST_F(VulkanDevice, ReleasedObjectsWaitForTheirFrameToComeRound) {
    ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance();
    VkBufferCreateInfo buffer{};
    buffer.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    buffer.size = 256;
    buffer.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    VkBuffer handle = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateBuffer(ZynGfx::Vulkan::GetDevice(), &buffer, nullptr, &handle), VK_SUCCESS);
    const uint32_t frame = be->GetFrameIndex();
    be->DeferDestroyBuffer(handle);
    EXPECT_EQ(handle, VkBuffer(VK_NULL_HANDLE));
    Frame();   // the other frame comes round: ours is still in flight
    EXPECT_EQ(be->GetPendingReleaseCount(frame), 1u);
    Frame();   // our frame's fence has signalled: the buffer is gone
    EXPECT_EQ(be->GetPendingReleaseCount(frame), 0u);
}

// Every class finds a memory type on the software device; host-visible heaps are mapped,
// heaps are reserved in the budget and given back once empty.
TEST_F(VulkanDevice, MemoryClassesAllocateFromBudgetedHeaps) {
    using ZynGfx::MemoryClass;
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance();
    for (int32_t c = 0; c < ZynGfx::kMemoryClassCount - 1; ++c)
        EXPECT_GE(vk.MemoryClasses[c].TypeIndex, 0) << c;
    EXPECT_GT(be->Budget.Locations[0].Budget + be->Budget.Locations[1].Budget, 0u);

    // The uniform block pools live in the UBO class's heaps for the device's life.
    const size_t uboHeaps = vk.GetMemoryPool(MemoryClass::MEMORY_CLASS_DYNAMIC_UBO)->CountHeaps();
    ZynGfx::GfxMemoryAllocation ubo, texture;
    ASSERT_TRUE(vk.Alloc(vk.GetMemoryPool(MemoryClass::MEMORY_CLASS_DYNAMIC_UBO), ubo, MemoryClass::MEMORY_CLASS_DYNAMIC_UBO,
                         {4096, 256, ~0u}));
    ASSERT_NE(ubo.GetMappedPointer(), nullptr);
    static_cast<uint8_t*>(ubo.GetMappedPointer())[4095] = 1;   // the mapping covers the block
    ASSERT_TRUE(vk.Alloc(vk.GetMemoryPool(MemoryClass::MEMORY_CLASS_STATIC_TEXTURE), texture,
                         MemoryClass::MEMORY_CLASS_STATIC_TEXTURE, {1 << 20, 4096, ~0u}));
    be->UpdateMemoryBudget();
    const auto& location = be->Budget.Locations[vk.GetMemoryPool(MemoryClass::MEMORY_CLASS_STATIC_TEXTURE)->DeviceLocal ? 0 : 1];
    EXPECT_GE(location.Categories[0].Committed, vk.GetMemoryPool(MemoryClass::MEMORY_CLASS_STATIC_TEXTURE)->HeapSize);
    EXPECT_GE(location.Categories[0].Allocated, uint64_t(1 << 20));   // shared types may count the UBO too

    ubo.Free();
    texture.Free();
    vk.TrimMemoryPools();
    EXPECT_EQ(vk.GetMemoryPool(MemoryClass::MEMORY_CLASS_STATIC_TEXTURE)->CountHeaps(), 0u);
    EXPECT_EQ(vk.GetMemoryPool(MemoryClass::MEMORY_CLASS_DYNAMIC_UBO)->CountHeaps(), uboHeaps);
}

// Small buffers share pooled blocks: a full block makes the next, slots come back only when
// their frame comes round, and empty blocks at the end go.
TEST_F(VulkanDevice, PooledBufferSlotsAndTheirDeferredRelease) {
    using ZynGfx::MemoryClass;
    ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance();
    std::vector<ZynGfx::BufferPoolSlot> slots(1025);
    for (ZynGfx::BufferPoolSlot& slot : slots)
        ASSERT_TRUE(be->AllocateBufferPoolSlot({63, 1, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT},
                                               MemoryClass::MEMORY_CLASS_DYNAMIC_MESH, slot));
    EXPECT_EQ(slots[0].Offset, 0u);
    EXPECT_EQ(slots[1].Offset, 64u);
    EXPECT_EQ(slots[1024].Slot, 1);   // class 0, block 1
    EXPECT_EQ(slots[1024].Offset, 0u);
    EXPECT_NE(slots[1024].Allocation.Buffer, VkBuffer(VK_NULL_HANDLE));

    // 65536 x 65536 bytes wraps to 0 in 32 bits; in 64 it is far too large for any class.
    ZynGfx::BufferPoolSlot huge;
    EXPECT_FALSE(be->AllocateBufferPoolSlot({65536, 65536, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT},
                                            MemoryClass::MEMORY_CLASS_DYNAMIC_MESH, huge));
    EXPECT_EQ(huge.Slot, -1);

    be->DeferReleaseAllocation(slots[1024]);
    EXPECT_EQ(slots[1024].Slot, -1);
    Frame();
    EXPECT_EQ(be->CountBufferPoolBlocks(0), 2u);   // still in flight
    Frame();
    Frame();
    EXPECT_EQ(be->CountBufferPoolBlocks(0), 1u);
    for (size_t i = 0; i < 1024; ++i)
        be->DeferReleaseAllocation(slots[i]);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(be->CountBufferPoolBlocks(0), 0u);
}

TEST_F(VulkanDevice, BuffersOfAClassAndSyncObjects) {
    using ZynGfx::MemoryClass;
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    ZynGfx::GfxBuffer ubo;
    ASSERT_TRUE(ubo.Create({256, 1, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT}, MemoryClass::MEMORY_CLASS_DYNAMIC_UBO, "test"));
    EXPECT_NE(ubo.Allocation.GetMappedPointer(), nullptr);
    EXPECT_EQ(ubo.Allocation.Buffer, ubo.Buffer);
    ubo.Destroy();

    // More than a heap holds: no buffer left behind and the class marked out of memory.
    const uint64_t heapSize = vk.GetMemoryPool(MemoryClass::MEMORY_CLASS_DYNAMIC_UBO)->HeapSize;
    ZynGfx::GfxBuffer tooLarge;
    EXPECT_FALSE(tooLarge.Create({heapSize + 4096, 1, VK_BUFFER_USAGE_TRANSFER_SRC_BIT},
                                 MemoryClass::MEMORY_CLASS_DYNAMIC_UBO, "test"));
    EXPECT_EQ(tooLarge.Allocation.Buffer, VkBuffer(VK_NULL_HANDLE));
    EXPECT_EQ(vk.MemoryClasses[int(MemoryClass::MEMORY_CLASS_DYNAMIC_UBO)].OutOfMemory, 1);

    ZynGfx::BufferAccumulator accumulator;
    ASSERT_TRUE(accumulator.Init(1 << 16, MemoryClass::MEMORY_CLASS_STATIC_TEXTURE_STAGING,
                                 VK_BUFFER_USAGE_TRANSFER_SRC_BIT));
    EXPECT_LE(accumulator.AlignMask, 31u);
    accumulator.Destroy();

    ZynGfx::GfxFence fence;
    fence.Create(true);
    EXPECT_TRUE(fence.IsSignaled());
    EXPECT_EQ(fence.Wait(), VK_SUCCESS);
    fence.Reset();
    EXPECT_FALSE(fence.IsSignaled());
    fence.Destroy();
    EXPECT_FALSE(fence.IsCreated());
}

// The software device has no descriptor indexing: it gets the small frame table, within
// its limits; per-draw sets come back through the frame's release list.
TEST_F(VulkanDevice, SmallFrameTableAndDeferredDescriptorSets) {
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance();
    EXPECT_EQ(vk.Bindless.Indexed, be->PhysicalDevice.HasDescriptorIndexing);
    const VkPhysicalDeviceLimits& limits = be->PhysicalDevice.Properties.limits;
    if (!vk.Bindless.Indexed) {
        EXPECT_LE(2 * vk.Bindless.GetImageSlots(), limits.maxPerStageDescriptorSampledImages);
    }
    EXPECT_NE(vk.GetFrame(0).BindlessDS, VkDescriptorSet(VK_NULL_HANDLE));
    EXPECT_NE(vk.PipelineLayouts[ZynGfx::Vulkan::PIPELINE_LAYOUT_DIRECT], VkPipelineLayout(VK_NULL_HANDLE));

    VkDescriptorSet set = vk.AllocateDescriptorSet(0, 3);
    ASSERT_NE(set, VkDescriptorSet(VK_NULL_HANDLE));
    const uint32_t frame = be->GetFrameIndex();
    be->DeferFreeDescriptorSet(set);
    EXPECT_EQ(set, VkDescriptorSet(VK_NULL_HANDLE));
    EXPECT_EQ(be->GetPendingReleaseCount(frame), 1u);
    Frame();
    Frame();
    EXPECT_EQ(be->GetPendingReleaseCount(frame), 0u);
}

// A set bound again at the same index records nothing; after a reset it records again.
TEST_F(VulkanDevice, BindCacheSkipsRepeatedSets) {
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    VkDescriptorSet a = vk.AllocateDescriptorSet(0, 1);
    VkDescriptorSet b = vk.AllocateDescriptorSet(0, 1);
    ZynGfx::CommandBuffer cb;
    cb.Allocate(0);
    cb.Begin();
    cb.BindSet(1, a);
    cb.BindSet(1, a);
    EXPECT_EQ(cb.GetRecordedCommands(), 2u);   // graphics and compute bind points together
    cb.BindSet(1, b);
    cb.BindSet(2, b);
    EXPECT_EQ(cb.GetRecordedCommands(), 6u);
    cb.ResetBindCache();
    cb.BindSet(1, b);
    EXPECT_EQ(cb.GetRecordedCommands(), 8u);
    cb.End();
    cb.Free();
    vk.FreeDescriptorSet(a);
    vk.FreeDescriptorSet(b);
}

// Render textures take render-target memory and one view per mip and layer, mip-major.
TEST_F(VulkanDevice, RenderTexturesWithSubresourceViews) {
    ZynGfx::GPUTextureDesc desc;
    desc.Type = 2;
    desc.Format = 89;   // R16G16B16A16_SFLOAT
    desc.Width = desc.Height = 64;
    desc.Depth = 1;
    desc.MipLevels = 4;
    desc.ArrayLayers = 3;
    desc.Usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    desc.Samples = 0;
    ZynGfx::GPURenderTexture target;
    ASSERT_TRUE(target.Create(desc, "test target"));
    EXPECT_EQ(target.SubresourceViews.size(), 12u);
    EXPECT_GT(target.MemorySize, 0u);
    EXPECT_TRUE(target.Allocation.IsValid() || target.DedicatedMemory != VK_NULL_HANDLE);
    ZynGfx::GPURenderTexture other;
    other.Swap(target);
    EXPECT_FALSE(target.Texture.has_value());
    EXPECT_TRUE(other.View.has_value());
    other.Release();
    EXPECT_FALSE(other.Allocation.IsValid());

    desc.Type = 1;
    desc.Format = 116;   // D16_UNORM
    desc.MipLevels = desc.ArrayLayers = 1;
    desc.Usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    ASSERT_TRUE(target.Create(desc, "depth"));
    EXPECT_TRUE(target.SubresourceViews.empty());
    target.Release();
}

// Uploads go through the texture's staging buffer, which is reused only while it holds the
// whole texture: after a resize a larger one replaces it and the old one waits for its frame.
TEST_F(VulkanDevice, StagingIsReusedOnlyWhenLargeEnough) {
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance();
    const auto makeTexture = [&](ZynGfx::GPUTexture& texture, ZynGfx::GfxMemoryAllocation& memory, int32_t size) {
        texture.Desc = ZynGfx::GPUTextureDesc{};
        texture.Desc.Type = 1;
        texture.Desc.Format = 29;   // R8G8B8A8_UNORM
        texture.Desc.Width = texture.Desc.Height = size;
        texture.Desc.Depth = texture.Desc.MipLevels = texture.Desc.ArrayLayers = 1;
        texture.Desc.Samples = 0;
        texture.Desc.Usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
        texture.CreateImage(VK_IMAGE_LAYOUT_UNDEFINED);
        ASSERT_TRUE(vk.AllocImageMemory(memory, ZynGfx::MemoryClass::MEMORY_CLASS_STATIC_TEXTURE, texture.Handle));
        memory.BindImage(texture.Handle);
    };
    ZynGfx::GPUTexture texture;
    ZynGfx::GfxMemoryAllocation memory;
    makeTexture(texture, memory, 16);
    ZynGfx::TextureLock lock;
    ASSERT_TRUE(ZynGfx::LockSurface(texture, lock));
    EXPECT_EQ(lock.Pitch, 64u);
    EXPECT_EQ(lock.Size, 1024u);
    static_cast<uint8_t*>(lock.Data)[lock.Size - 1] = 0xFF;
    video_->BE_ThreadedRenderStart();
    ASSERT_TRUE(ZynGfx::UnlockSurface(texture, lock, video_->GetMainCB(false), false));
    EXPECT_EQ(texture.Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    const VkBuffer small = texture.Staging.Buffer;
    ASSERT_TRUE(ZynGfx::LockSurface(texture, lock));   // same size: reused
    EXPECT_EQ(texture.Staging.Buffer, small);

    // The texture is rebuilt four times larger.
    be->DeferDestroyImage(texture.Handle);
    be->DeferFree(memory);
    const size_t pending = be->GetPendingReleaseCount(be->GetFrameIndex());
    makeTexture(texture, memory, 32);
    ASSERT_TRUE(ZynGfx::LockSurface(texture, lock));
    EXPECT_EQ(lock.Size, 4096u);
    EXPECT_EQ(texture.StagingSize, 4096u);
    EXPECT_EQ(be->GetPendingReleaseCount(be->GetFrameIndex()), pending + 2);   // the old buffer and its memory
    static_cast<uint8_t*>(lock.Data)[lock.Size - 1] = 0xFF;   // the whole new size is writable
    ASSERT_TRUE(ZynGfx::UnlockSurface(texture, lock, video_->GetMainCB(false), true));
    EXPECT_EQ(texture.Staging.Buffer, VkBuffer(VK_NULL_HANDLE));

    // The texture-asset form: four bytes a texel, a buffer of the lock's own released by
    // every unlock; cube textures are refused.
    ZynGfx::TextureLockB assetLock;
    ASSERT_TRUE(ZynGfx::LockSurface(texture, assetLock));
    EXPECT_EQ(assetLock.Pitch, 128u);
    EXPECT_EQ(assetLock.SlicePitch, 4096u);
    const size_t before = be->GetPendingReleaseCount(be->GetFrameIndex());
    ASSERT_TRUE(ZynGfx::UnlockSurface(texture, assetLock, video_->GetMainCB(false)));
    EXPECT_EQ(assetLock.Staging.Buffer, VkBuffer(VK_NULL_HANDLE));
    EXPECT_EQ(be->GetPendingReleaseCount(be->GetFrameIndex()), before + 2);
    texture.Desc.Type = 3;
    EXPECT_FALSE(ZynGfx::LockSurface(texture, assetLock));
    texture.Desc.Type = 1;
    video_->BE_PresentFrame(true, false);
    be->DeferDestroyImage(texture.Handle);
    be->DeferFree(memory);
    Frame();
    Frame();
}

// Uniform blocks: counted from 1 after a reset, a full page grows by a buffer with its sets.
TEST_F(VulkanDevice, UniformBlockPoolsGrowByWholeBuffers) {
    ZynGfx::UBOPool& viewConstants = ZynGfx::VideoBE::GetInstance()->UBOPools[0];
    viewConstants.Reset();
    EXPECT_EQ(viewConstants.NextSlot(), 1u);
    uint32_t slot = 1;
    while (slot < 128)
        slot = viewConstants.NextSlot();
    EXPECT_EQ(slot, 128u);
    EXPECT_EQ(viewConstants.GetBufferCount(), 2u);
    EXPECT_NE(viewConstants.SetOf(slot), VkDescriptorSet(VK_NULL_HANDLE));
    const float constants[4] = {1, 2, 3, 4};
    viewConstants.Write(slot, constants, sizeof constants);
    uint64_t size = 0;
    const float* memory = static_cast<const float*>(viewConstants.SlotMemory(slot, size));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(size, 1792u);
    EXPECT_EQ(memory[3], 4.0f);
    Frame();   // the frame flips to the other page, which still has one buffer
    EXPECT_EQ(viewConstants.GetBufferCount(), 1u);
}

// Redundant transitions record nothing, except for storage textures; one subresource's
// transition switches the texture to per-subresource tracking.
TEST_F(VulkanDevice, TransitionsFollowTheTrackedState) {
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    const auto make = [&](ZynGfx::GPUTexture& texture, ZynGfx::GfxMemoryAllocation& memory, VkImageUsageFlags usage) {
        texture.Desc = ZynGfx::GPUTextureDesc{};
        texture.Desc.Type = 1;
        texture.Desc.Format = 29;   // R8G8B8A8_UNORM
        texture.Desc.Width = texture.Desc.Height = 8;
        texture.Desc.Depth = texture.Desc.ArrayLayers = 1;
        texture.Desc.MipLevels = 2;
        texture.Desc.Samples = 0;
        texture.Desc.Usage = uint8_t(usage);
        texture.CreateImage(VK_IMAGE_LAYOUT_UNDEFINED);
        ASSERT_TRUE(vk.AllocImageMemory(memory, ZynGfx::MemoryClass::MEMORY_CLASS_STATIC_TEXTURE, texture.Handle));
        memory.BindImage(texture.Handle);
    };
    ZynGfx::GPUTexture sampled, storage;
    ZynGfx::GfxMemoryAllocation sampledMemory, storageMemory;
    make(sampled, sampledMemory, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT);
    make(storage, storageMemory, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT);

    ZynGfx::CommandBuffer cb;
    cb.Allocate(0);
    cb.Begin();
    cb.PrepareForSampling(sampled);
    cb.PrepareForSampling(sampled);
    EXPECT_EQ(cb.GetRecordedCommands(), 1u);
    cb.PrepareForSampling(storage);
    cb.PrepareForSampling(storage);
    EXPECT_EQ(cb.GetRecordedCommands(), 3u);
    EXPECT_EQ(storage.Layout, VK_IMAGE_LAYOUT_GENERAL);

    cb.TransitionSubresource(sampled, 1, 0, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT);
    EXPECT_EQ(sampled.Layout, ZynGfx::GPUTexture::kPerSubresource);
    EXPECT_EQ(sampled.Subresources[0].first, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(sampled.Subresources[1].first, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    const VkClearColorValue black{};
    cb.ClearColorImage(storage, black);
    EXPECT_EQ(storage.Layout, VK_IMAGE_LAYOUT_GENERAL);
    cb.End();
    ASSERT_TRUE(vk.SubmitQueue(0, cb));
    vk.WaitQueueIdle(0);
    cb.Free();
    for (ZynGfx::GPUTexture* texture : {&sampled, &storage})
        vkDestroyImage(vk.Device, texture->Handle, nullptr);
    sampledMemory.Free();
    storageMemory.Free();
}

}  // namespace
