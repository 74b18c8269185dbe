// zyngfx/be/videobasebe.cpp
// The back end's part of the renderer object: the frame cycle of the two frames in flight.
#include <cmath>
#include <cstdint>
#include <memory>

#include "zyngfx/be/framebuffer.h"
#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/renderenums.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/shaderd3d.h"
#include "zyngfx/videobase.h"
#include "zynlib/assets/assetmanager.h"
#include "zynlib/core/debuglog.h"

using ZynGfx::CommandBuffer;
using ZynGfx::FrameContext;
using ZynGfx::RenderSettings;
using ZynGfx::VideoBE;
using ZynGfx::VkStruct;

namespace {

// The final colour target: linear light in half floats, cleared, drawn into, sampled and
// read as an input attachment, always in the general layout.
constexpr int32_t kFinalColourFormat = VK_FORMAT_R16G16B16A16_SFLOAT - 8;
constexpr uint8_t kFinalColourUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                                      VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_INPUT_ATTACHMENT_BIT;
constexpr const char* kFinalShaderName = "copy_gamma";

}  // namespace

bool VideoBase::CreateFrameTargets() {
    const VkExtent2D extent = VideoBE::GetInstance()->SwapChainExtent;
    if (extent.width == 0 || extent.height == 0)
        return false;   // no swapchain yet: made again with the next one
    ZynGfx::GPUTextureDesc desc;
    desc.Type = 1;
    desc.Format = kFinalColourFormat;
    desc.Width = int32_t(extent.width);
    desc.Height = int32_t(extent.height);
    desc.Depth = desc.MipLevels = desc.ArrayLayers = 1;
    desc.Usage = kFinalColourUsage;
    desc.Flags = ZynGfx::GPUTextureDesc::kGeneralLayout;
    desc.Samples = 0;
    auto target = std::make_unique<ZynGfx::GPURenderTexture>();
    if (!target->Create(desc, "finalcolour")) {
        Debug::Error("VideoBase::CreateFrameTargets(): the final colour target of %u x %u cannot be made",
                     extent.width, extent.height);
        return false;
    }
    finalColour_ = std::move(target);
    mainFBO_ = std::make_unique<ZynGfx::RenderFBO>();
    mainFBO_->SetColorRT(finalColour_.get(), 0);
    if (finalShader_ == ZynLib::kNoAssetID) {
        finalShader_ = ZynGfx::ShaderD3D::RequestAssetID(kFinalShaderName);
        // Loaded in the background; until it is there, the final pass shows the clear colour.
        if (AssetManager* manager = AssetManager::GetInstance(); manager && finalShader_ != ZynLib::kNoAssetID)
            (void)manager->GetAssetIntern(finalShader_, false, 0);
    }
    return true;
}

void VideoBase::DestroyFrameTargets() {
    // The present buffers let go of the final shader, whose pipelines go with the device.
    for (ZynGfx::FrameContext& frame : ZynGfx::Vulkan::Get().Frames)
        frame.PresentCB.SelectShader(nullptr);
    // The callers waited for the GPU.
    if (mainFBO_)
        mainFBO_->DestroyVulkanObjects();
    mainFBO_.reset();
    finalColour_.reset();
}

void VideoBase::RecordFinalPass(CommandBuffer& cb, VkFramebuffer framebuffer) {
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    VideoBE* be = VideoBE::GetInstance();
    // The framebuffer has the swapchain's size; the window may already have another.
    const VkExtent2D extent = be->SwapChainExtent;
    cb.BeginRenderPass(vk.PresentRP, framebuffer, extent);
    cb.ResetBindCache();
    cb.FBO = nullptr;
    cb.SetViewport(0.0f, 0.0f, float(extent.width), float(extent.height), 0.0f, 1.0f);
    cb.SetScissor(0, 0, extent.width, extent.height, 0);
    bool drawn = false;
    if (finalColour_ && cb.SelectShader(finalShader_, false)) {
        cb.BindSet(0, vk.GetFrame(be->GetFrameIndex()).BindlessDS);
        // One full-screen triangle; the vertex stage makes the positions.
        drawn = cb.DrawQuad(int32_t(ZynGfx::BlendMode::None), int32_t(ZynGfx::StaticRenderStateBlock::QuadDraw), 3,
                            false);
    }
    if (!drawn)
        cb.ClearColourAttachment(clearColour_, extent);
    else if (shadedFinalPasses_++ == 0)
        Debug::Print(Debug::Cat::General, Debug::LevelInfo, "[Render] final pass through '%s'", kFinalShaderName);
    cb.EndRenderPass();
}

void VideoBase::BE_ThreadedRenderStart() {
    VideoBE* be = VideoBE::GetInstance();
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    FrameContext& frame = vk.GetFrame(be->GetFrameIndex());
    // Blocks and heaps emptied by the last frame's releases go back to the driver.
    be->TrimBufferPools();
    vk.TrimMemoryPools();
    // Until the asset thread runs it before its load rounds, the frame start renews the
    // budget, which also ends the reservations of the heaps made since the last one.
    be->UpdateMemoryBudget();
    const VkImageView finalView = finalColour_ && finalColour_->View ? finalColour_->View->Handle : VK_NULL_HANDLE;
    // Every descriptor names the final target in the layout the final pass samples it in: the
    // device checks a descriptor's layout against its image's at submit.
    const VkImageLayout sampled = finalColour_ && finalColour_->Texture
                                      ? finalColour_->Texture->LayoutFor(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL)
                                      : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    be->RebuildFrameDescriptorTable(finalView, sampled, textures_);
    // Written before anything binds the table: a set must not change under a recording.
    if (finalView != VK_NULL_HANDLE)
        (void)be->WriteDescriptorSlot(uint32_t(ZynGfx::PLS_COPY_GAMMA_INPUT), sampled, finalView, finalView, false);
    for (ZynGfx::UBOPool& pool : be->UBOPools)
        pool.Reset();
    frame.CurrentCB = 0;
    frame.MainCBs[0].Begin();
    // The frame's table stays bound for every pass of the buffer: all pipelines share the layout.
    frame.MainCBs[0].BindSet(0, frame.BindlessDS);
}

CommandBuffer& VideoBase::GetMainCB(bool flush) {
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    FrameContext& frame = vk.GetFrame(VideoBE::GetInstance()->GetFrameIndex());
    if (flush && frame.CurrentCB < FrameContext::MainCBCount - 1) {
        CommandBuffer& current = frame.MainCBs[frame.CurrentCB];
        current.End();
        if (!vk.SubmitQueue(0, current))
            Debug::Error("VideoBase::GetMainCB() Queue failed!");
        ++frame.CurrentCB;
        frame.MainCBs[frame.CurrentCB].Begin();
        frame.MainCBs[frame.CurrentCB].BindSet(0, frame.BindlessDS);
    }
    return frame.MainCBs[frame.CurrentCB];
}

void VideoBase::BE_PresentFrame(bool drawFinalPass, bool) {
    VideoBE* be = VideoBE::GetInstance();
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    const VkDevice dev = vk.Device;
    const uint32_t f = be->GetFrameIndex();
    FrameContext& frame = vk.GetFrame(f);
    CommandBuffer& main = frame.MainCBs[frame.CurrentCB];
    main.End();

    bool present = false;
    bool outOfDate = false;
    bool deviceLost = false;
    bool acquired = false;
    bool submit = true;
    CommandBuffer& pcb = frame.PresentCB;

    if (!be->HasSwapchain()) {
        // No swapchain (a minimised window, a failed rebuild): the frame runs unpresented
        // and the rebuild is tried again before the next one.
        outOfDate = true;
        pcb.Begin();
    } else {
        const VkResult result = be->fpAcquireNextImageKHR(dev, be->SwapChain, UINT64_MAX, frame.AcquireSemaphore,
                                                          VK_NULL_HANDLE, &be->SwapChainImageIndex);
        if (result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR) {
            acquired = true;
            outOfDate = result == VK_SUBOPTIMAL_KHR;
            lastAcquireError_ = 0;
        } else if (result == VK_ERROR_OUT_OF_DATE_KHR) {
            outOfDate = true;
            pcb.Begin();
        } else if (result == VK_ERROR_DEVICE_LOST) {
            deviceLost = true;
            submit = false;
        } else {
            // A lost surface or an unknown failure: rebuilt before the next frame, never a
            // frozen picture; one line per kind, not one per frame.
            if (lastAcquireError_ != int32_t(result))
                Debug::Error("VideoBase::BE_PresentFrame() vkAcquireNextImageKHR failed with err %d", int(result));
            lastAcquireError_ = int32_t(result);
            surfaceLost_ = result == VK_ERROR_SURFACE_LOST_KHR;
            outOfDate = true;
            pcb.Begin();
        }
    }

    if (acquired) {
        const ZynGfx::SwapChainImage& image = be->SwapChainImages[be->SwapChainImageIndex];
        pcb.Begin();
        pcb.ImageBarrier(image.Image, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                         VK_ACCESS_MEMORY_READ_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
        if (drawFinalPass)
            RecordFinalPass(pcb, image.FrameBuffer);
        pcb.ImageBarrier(image.Image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                         VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_MEMORY_READ_BIT);
        present = true;
    }

    if (submit) {
        pcb.End();
        const VkCommandBuffer cbs[2] = {main.Get(), pcb.Get()};
        const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
        auto info = VkStruct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
        info.commandBufferCount = 2;
        info.pCommandBuffers = cbs;
        if (present) {
            info.waitSemaphoreCount = 1;
            info.pWaitSemaphores = &frame.AcquireSemaphore;
            info.pWaitDstStageMask = &waitStage;
            info.signalSemaphoreCount = 1;
            info.pSignalSemaphores = &be->PresentSemaphores[be->SwapChainImageIndex];
        }
        VkResult result = vkResetFences(dev, 1, &frame.Fence);
        if (result == VK_SUCCESS) {
            ZynLib::MutexLock lock(vk.QueueLock(0));
            result = vkQueueSubmit(vk.Queues[vk.ResolveQueue(0)].Queue, 1, &info, frame.Fence);
        }
        frame.FenceWillSignal = result == VK_SUCCESS;
        if (result != VK_SUCCESS) {
            Debug::Error("Vulkan::SubmitQueue(%d) failed with err %d", vk.ResolveQueue(0), int(result));
            deviceLost = deviceLost || result == VK_ERROR_DEVICE_LOST;
            if (acquired) {
                // The acquire semaphore is signalled and nothing will wait on it; the image
                // stays held. Rebuilding the swapchain returns the image, and the semaphore
                // is replaced before the frame comes round again.
                frame.AcquireSemaphoreStale = true;
                outOfDate = true;
            }
            present = false;
        }
    }

    if (present) {
        auto info = VkStruct<VkPresentInfoKHR>(VK_STRUCTURE_TYPE_PRESENT_INFO_KHR);
        info.waitSemaphoreCount = 1;
        info.pWaitSemaphores = &be->PresentSemaphores[be->SwapChainImageIndex];
        info.swapchainCount = 1;
        info.pSwapchains = &be->SwapChain;
        info.pImageIndices = &be->SwapChainImageIndex;
        VkResult result;
        {
            ZynLib::MutexLock lock(vk.QueueLock(0));
            result = be->fpQueuePresentKHR(vk.Queues[vk.ResolveQueue(0)].Queue, &info);
        }
        if (result == VK_ERROR_DEVICE_LOST)
            deviceLost = true;
        else if (result == VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT)
            Debug::Error("VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT");
        else if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR)
            outOfDate = true;
        if (result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR)
            ++presentedFrames_;
    }

    const uint32_t n = (f + 1) % ZynGfx::Vulkan::FramesInFlight;
    FrameContext& next = vk.GetFrame(n);
    if (next.FenceWillSignal && !deviceLost) {
        VkResult result;
        do {
            result = vkWaitForFences(dev, 1, &next.Fence, VK_TRUE, UINT64_MAX);
        } while (result == VK_TIMEOUT);
        if (result == VK_ERROR_DEVICE_LOST)
            deviceLost = true;
    }
    be->ReleaseFrameObjects(n);
    be->SetFrameIndex(n);
    // The next frame writes the other page; this one's blocks stay until its fence.
    for (ZynGfx::UBOPool& pool : be->UBOPools)
        pool.Flip();

    RenderSettings* settings = RenderSettings::Create();
    if (deviceLost)
        settings->RaiseChange(RenderSettings::DeviceLost);
    else if (outOfDate)
        settings->RaiseChange(RenderSettings::SwapchainOutOfDate);
}
