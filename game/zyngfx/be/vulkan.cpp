// zyngfx/be/vulkan.cpp
#include "zyngfx/be/vulkan.h"

#include <cstdio>
#include <vector>

#include "zyngfx/be/cdhelper.h"
#include "zyngfx/be/pipelinecachefile.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkanreport.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/shaderd3d.h"
#include "zynlib/core/debuglog.h"

namespace ZynGfx {

Vulkan& Vulkan::Get() {
    static Vulkan vulkan;
    return vulkan;
}

void Vulkan::CreateCommandPools() {
    for (int i = 0; i < 2; ++i) {
        auto info = VkStruct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
        info.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT | VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        info.queueFamilyIndex = uint32_t(Queues[i].Family);
        ZYN_VK_CHECK(vkCreateCommandPool(Device, &info, NULL, &CommandPools[i]));
    }
}

void Vulkan::DestroyCommandPools() {
    for (VkCommandPool& pool : CommandPools) {
        if (pool != VK_NULL_HANDLE)
            vkDestroyCommandPool(Device, pool, nullptr);
        pool = VK_NULL_HANDLE;
    }
}

void Vulkan::CreateFrameObjects() {
    for (uint32_t f = 0; f < FramesInFlight; ++f) {
        FrameContext& frame = Frames[f];
        auto fenceInfo = VkStruct<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
        fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        ZYN_VK_CHECK(vkCreateFence(Device, &fenceInfo, NULL, &frame.Fence));
        frame.FenceWillSignal = true;
        for (CommandBuffer& cb : frame.MainCBs)
            cb.Allocate(0);
        frame.PresentCB.Allocate(0);
        frame.AcquireSemaphore = VideoBE::CreateSemaphore();
        frame.AcquireSemaphoreStale = false;
        frame.CurrentCB = 0;
    }
}

void Vulkan::DestroyFrameObjects() {
    VideoBE* be = VideoBE::GetInstance();
    for (uint32_t f = 0; f < FramesInFlight; ++f) {
        FrameContext& frame = Frames[f];
        if (be)
            be->ReleaseFrameObjects(f);
        if (frame.Fence != VK_NULL_HANDLE)
            vkDestroyFence(Device, frame.Fence, nullptr);
        frame.Fence = VK_NULL_HANDLE;
        for (CommandBuffer& cb : frame.MainCBs)
            cb.Free();
        frame.PresentCB.Free();
        if (frame.AcquireSemaphore != VK_NULL_HANDLE)
            vkDestroySemaphore(Device, frame.AcquireSemaphore, nullptr);
        frame.AcquireSemaphore = VK_NULL_HANDLE;
        frame.BindlessDS = VK_NULL_HANDLE;
    }
    if (be)
        be->SetFrameIndex(0);
}

int Vulkan::CreateGlobal(DisplaySetup& setup, CDHelper& undo) {
    VideoBE* be = VideoBE::GetInstance();
    CreateCommandPools();
    undo.Add([this] { DestroyCommandPools(); });
    if (const int code = CreatePipelineLayouts())
        return code;
    CreateDescriptorPools();
    undo.Add([this] { DestroyDescriptorObjects(); });
    CreateSamplers();
    undo.Add([this] { DestroySamplers(); });
    be->CreateUBOPools();
    undo.Add([be] { be->DestroyUBOPools(); });

    VkAttachmentDescription attachment{};
    attachment.format = be->SurfaceFormat;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachment.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachment.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &reference;
    auto info = VkStruct<VkRenderPassCreateInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO);
    info.attachmentCount = 1;
    info.pAttachments = &attachment;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkDevice dev = Device;
    ZYN_VK_CHECK(vkCreateRenderPass(dev, &info, NULL, &PresentRP));
    undo.Add([this] {
        vkDestroyRenderPass(Device, PresentRP, nullptr);
        PresentRP = VK_NULL_HANDLE;
    });

    if (const int code = be->CreateSwapchain(setup))
        return code;
    undo.Add([be] { be->DestroySwapchain(); });

    CreateFrameObjects();
    CreatePipelineCache();
    return 0;
}

void Vulkan::CreatePipelineCache() {
    const RenderSettings* settings = RenderSettings::GetInstance();
    if (settings && !settings->IsShaderCacheOn()) {
        Debug::Error("Vulkan Warning: shader cache disabled!");
        PipelineCache = VK_NULL_HANDLE;
        return;
    }
    std::vector<uint8_t> data = PipelineCacheFile::Load(VideoBE::GetInstance()->PhysicalDevice.Properties);
    auto info = VkStruct<VkPipelineCacheCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO);
    info.initialDataSize = data.size();
    info.pInitialData = data.empty() ? nullptr : data.data();
    if (vkCreatePipelineCache(Device, &info, NULL, &PipelineCache) != VK_SUCCESS) {
        Debug::Error("Vulkan CreatePipelineCache() failed fallback to fresh create.");
        info.initialDataSize = 0;
        info.pInitialData = nullptr;
        ZYN_VK_CHECK(vkCreatePipelineCache(GetDevice(), &info, NULL, &PipelineCache));
    }
}

void Vulkan::SaveAndDestroyPipelineCache() {
    if (PipelineCache == VK_NULL_HANDLE)
        return;
    size_t size = 0;
    if (vkGetPipelineCacheData(Device, PipelineCache, &size, nullptr) == VK_SUCCESS && size != 0) {
        std::vector<uint8_t> data(size);
        if (vkGetPipelineCacheData(Device, PipelineCache, &size, data.data()) == VK_SUCCESS) {
            data.resize(size);
            (void)PipelineCacheFile::Save(data);
        }
    }
    vkDestroyPipelineCache(Device, PipelineCache, nullptr);
    PipelineCache = VK_NULL_HANDLE;
}

void Vulkan::DestroyDeviceObjects() {
    if (Device == VK_NULL_HANDLE)
        return;
    VideoBE* be = VideoBE::GetInstance();
    if (be)
        be->DestroyPresentSemaphores();
    DestroyFrameObjects();
    // Pipelines and modules first: the shaders keep their code and make them again on
    // the next device.
    ShaderD3D::ReleaseDeviceObjectsOfAll();
    SaveAndDestroyPipelineCache();
    if (be) {
        be->DestroyUBOPools();
        be->DestroySwapchain();
    }
    if (PresentRP != VK_NULL_HANDLE)
        vkDestroyRenderPass(Device, PresentRP, nullptr);
    PresentRP = VK_NULL_HANDLE;
    DestroyCommandPools();
    DestroySamplers();
    DestroyDescriptorObjects();
    if (be)
        be->DestroyBufferPools();
    // Last: every object that lived in the heaps is gone by now.
    ClearMemoryPools();
}

bool Vulkan::Submit(int queue, VkCommandBuffer cb, VkFence fence) {
    const int owner = ResolveQueue(queue);
    auto info = VkStruct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
    info.commandBufferCount = 1;
    info.pCommandBuffers = &cb;
    VkResult result;
    {
        ZynLib::MutexLock lock(QueueLocks[owner]);
        result = vkQueueSubmit(Queues[owner].Queue, 1, &info, fence);
    }
    if (result != VK_SUCCESS) {
        Debug::Error("Vulkan::SubmitQueue(%d) failed with err %d", owner, int(result));
        if (result == VK_ERROR_DEVICE_LOST)
            VideoBE::RaiseDeviceLost();
        return false;
    }
    return true;
}

bool Vulkan::SubmitQueue(int queue, CommandBuffer& cb) { return Submit(queue, cb.Get(), VK_NULL_HANDLE); }

bool Vulkan::SubmitQueue(CommandBuffer& cb, VkFence fence, int queue) { return Submit(queue, cb.Get(), fence); }

bool Vulkan::WaitQueueIdle(int queue) {
    const int owner = ResolveQueue(queue);
    ZynLib::MutexLock lock(QueueLocks[owner]);
    if (Queues[owner].Queue == VK_NULL_HANDLE)
        return false;
    const VkResult result = vkQueueWaitIdle(Queues[owner].Queue);
    if (result != VK_SUCCESS) {
        Debug::Error("Vulkan::SubmitQueue(%d) failed with err %d", owner, int(result));
        if (result == VK_ERROR_DEVICE_LOST)
            VideoBE::RaiseDeviceLost();
        return false;
    }
    return true;
}

}  // namespace ZynGfx
