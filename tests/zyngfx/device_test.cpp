// The renderer on a real device: the software device under a virtual X display. The
// suite's main hides the display, so these run only where the test command hands one
// over (VESK_GFX_DISPLAY, set by the xvfb-run registration) and skip elsewhere.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/videobase.h"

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
    be->ReleaseBuffer(handle);
    Frame();   // the other frame comes round: ours is still in flight
    EXPECT_EQ(be->GetPendingReleaseCount(frame), 1u);
    Frame();   // our frame's fence has signalled: the buffer is gone
    EXPECT_EQ(be->GetPendingReleaseCount(frame), 0u);
}

}  // namespace
