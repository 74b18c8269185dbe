// The renderer's frame with an empty scene (frame start, recording start, scene, final pass,
// submission and presentation) beside a bare acquire, clear and present loop on the same
// swapchain. Needs an X display: run it under xvfb-run; without one it skips.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>

#include "zyngfx/be/commandbuffer.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/videobase.h"

namespace {

VideoBase* OpenRenderer() {
    static VideoBase* video = [] () -> VideoBase* {
        if (!std::getenv("DISPLAY") || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return nullptr;
        VideoBase* made = VideoBase::Create();
        ZynGfx::DisplaySetup setup;
        setup.SetSize(640, 360);
        setup.presentMode = 2;   // immediate: the loop measures work, not the display's pace
        return made->Init(setup, true) == 0 && made->HasBackend() ? made : nullptr;
    }();
    return video;
}

void BM_FrameTick(benchmark::State& state) {
    VideoBase* video = OpenRenderer();
    if (!video) {
        state.SkipWithError("no display or Vulkan device");
        return;
    }
    for (auto _ : state) {
        video->BeginFrame();
        video->BE_ThreadedRenderStart();
        video->BE_PresentFrame(video->RenderScene(true), false);
    }
    state.SetItemsProcessed(state.iterations());
}

// Acquire, clear the image in the present pass, submit with a fence, present, wait.
void BM_BareAcquireClearPresent(benchmark::State& state) {
    if (!OpenRenderer()) {
        state.SkipWithError("no display or Vulkan device");
        return;
    }
    ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance();
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
    const VkDevice dev = vk.Device;
    ZynGfx::CommandBuffer cb;
    cb.Allocate(0);
    VkSemaphore acquired = ZynGfx::VideoBE::CreateSemaphore();
    VkSemaphore rendered = ZynGfx::VideoBE::CreateSemaphore();
    auto fenceInfo = ZynGfx::VkStruct<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    VkFence fence = VK_NULL_HANDLE;
    vkCreateFence(dev, &fenceInfo, nullptr, &fence);
    const float clear[4] = {0.02f, 0.03f, 0.06f, 1.0f};
    const VkPipelineStageFlags wait = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    for (auto _ : state) {
        uint32_t index = 0;
        if (be->fpAcquireNextImageKHR(dev, be->SwapChain, UINT64_MAX, acquired, VK_NULL_HANDLE, &index) < 0) {
            state.SkipWithError("acquire failed");
            break;
        }
        cb.Begin();
        const VkImage image = be->SwapChainImages[index].Image;
        cb.ImageBarrier(image, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
                        VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
        cb.BeginRenderPass(vk.PresentRP, be->SwapChainImages[index].FrameBuffer, be->SwapChainExtent);
        cb.ClearColourAttachment(clear, be->SwapChainExtent);
        cb.EndRenderPass();
        cb.ImageBarrier(image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                        VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_MEMORY_READ_BIT);
        cb.End();
        const VkCommandBuffer handle = cb.Get();
        auto submit = ZynGfx::VkStruct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &acquired;
        submit.pWaitDstStageMask = &wait;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &handle;
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &rendered;
        vkQueueSubmit(vk.Queues[0].Queue, 1, &submit, fence);
        auto present = ZynGfx::VkStruct<VkPresentInfoKHR>(VK_STRUCTURE_TYPE_PRESENT_INFO_KHR);
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &rendered;
        present.swapchainCount = 1;
        present.pSwapchains = &be->SwapChain;
        present.pImageIndices = &index;
        be->fpQueuePresentKHR(vk.Queues[0].Queue, &present);
        vkWaitForFences(dev, 1, &fence, VK_TRUE, UINT64_MAX);
        vkResetFences(dev, 1, &fence);
    }
    vkDeviceWaitIdle(dev);
    vkDestroyFence(dev, fence, nullptr);
    vkDestroySemaphore(dev, acquired, nullptr);
    vkDestroySemaphore(dev, rendered, nullptr);
    cb.Free();
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FrameTick)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareAcquireClearPresent)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
