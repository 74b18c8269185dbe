// Queue selection, surface format, present mode and swapchain size decisions.
#include <gtest/gtest.h>

#include "zyngfx/be/queuefamilyselector.h"
#include "zyngfx/be/videobe.h"

namespace {

using ZynGfx::QueueFamilySelector;
using ZynGfx::VideoBE;

VkQueueFamilyProperties Family(VkQueueFlags flags, uint32_t count, uint32_t granularity = 1) {
    VkQueueFamilyProperties family{};
    family.queueFlags = flags;
    family.queueCount = count;
    family.minImageTransferGranularity = {granularity, granularity, granularity};
    return family;
}

constexpr VkQueueFlags kAll = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT;

TEST(QueueFamilySelector, OneFamilyWithManyQueuesGivesTransferItsSecondQueue) {
    QueueFamilySelector selector({Family(kAll, 16)}, {true});
    ASSERT_EQ(selector.Select(), 0);
    EXPECT_EQ(selector.GetQueue(0).Index, 0);
    EXPECT_EQ(selector.GetQueue(1).Family, 0);
    EXPECT_EQ(selector.GetQueue(1).Index, 1);
    EXPECT_EQ(selector.GetQueue(1).Alias, 2);
    ASSERT_EQ(selector.GetCreateInfos().size(), 1u);
    EXPECT_EQ(selector.GetCreateInfos()[0].queueCount, 2u);
    EXPECT_EQ(selector.GetCreateInfos()[0].pQueuePriorities[0], 1.0f);
    EXPECT_EQ(selector.GetCreateInfos()[0].pQueuePriorities[1], 0.0f);
}

TEST(QueueFamilySelector, SingleQueueIsSharedByTransfer) {
    QueueFamilySelector selector({Family(kAll, 1)}, {true});   // the software device
    ASSERT_EQ(selector.Select(), 0);
    EXPECT_EQ(selector.GetQueue(1).Alias, 0);
    EXPECT_EQ(selector.GetQueue(1).Index, -1);
    EXPECT_EQ(selector.GetCreateInfos().size(), 1u);
}

TEST(QueueFamilySelector, PureTransferFamilyWinsAndFailuresHaveTheirCodes) {
    QueueFamilySelector dedicated({Family(kAll, 16), Family(VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT, 2),
                                   Family(VK_QUEUE_TRANSFER_BIT, 2)},
                                  {true, false, false});
    ASSERT_EQ(dedicated.Select(), 0);
    EXPECT_EQ(dedicated.GetQueue(1).Family, 2);

    QueueFamilySelector noPresent({Family(kAll, 1)}, {false});
    EXPECT_EQ(noPresent.Select(), 215);
    QueueFamilySelector noGraphics({Family(VK_QUEUE_COMPUTE_BIT, 1)}, {true});
    EXPECT_EQ(noGraphics.Select(), 213);
    QueueFamilySelector coarse({Family(VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_TRANSFER_BIT, 1, 8)}, {true});
    EXPECT_EQ(coarse.Select(), 235);
}

TEST(Swapchain, PresentModeFallsBackInFixedOrder) {
    struct Case { uint32_t mask; int32_t requested, chosen; } cases[] = {
        {1u << 3, 0, 3},                       // mailbox asked, only fifo offered
        {(1u << 1) | (1u << 3), 2, 1},         // immediate asked, fifo_relaxed and fifo offered
        {0xF, 2, 2},
        {0, 3, 4},                             // nothing usable
        {1u << 3, 7, 3},                       // an out-of-range request
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoBE::ChoosePresentMode(c.mask, c.requested), c.chosen) << c.mask << " " << c.requested;
}

TEST(Swapchain, ImageCountAndSize) {
    VkSurfaceCapabilitiesKHR caps{};
    caps.minImageCount = 2;
    caps.maxImageCount = 0;
    EXPECT_EQ(VideoBE::SwapchainImageCount(caps), 3u);
    caps.maxImageCount = 2;
    EXPECT_EQ(VideoBE::SwapchainImageCount(caps), 2u);

    ZynGfx::DisplaySetup setup;
    setup.windowWidth = setup.renderWidth = 7680;
    setup.windowHeight = setup.renderHeight = 100;
    caps.currentExtent = {0xFFFFFFFFu, 0xFFFFFFFFu};   // the size is ours to choose, within limits
    caps.minImageExtent = {640, 480};
    caps.maxImageExtent = {4096, 4096};
    ASSERT_TRUE(VideoBE::ResolveSwapchainExtent(caps, setup));
    EXPECT_EQ(setup.windowWidth, 4096);
    EXPECT_EQ(setup.renderWidth, 4096);
    EXPECT_EQ(setup.windowHeight, 480);

    caps.currentExtent = {1280, 720};
    ASSERT_TRUE(VideoBE::ResolveSwapchainExtent(caps, setup));
    EXPECT_EQ(setup.windowWidth, 1280);
    EXPECT_EQ(setup.renderHeight, 720);

    caps.currentExtent = {0, 0};   // minimised: nothing to build
    caps.maxImageExtent = {0, 0};
    EXPECT_FALSE(VideoBE::ResolveSwapchainExtent(caps, setup));
}

TEST(Swapchain, SurfaceFormatChoice) {
    VkSurfaceFormatKHR chosen;
    EXPECT_EQ(VideoBE::ChooseSurfaceFormat({}, chosen), 218);
    EXPECT_EQ(VideoBE::ChooseSurfaceFormat({{VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}}, chosen), 0);
    EXPECT_EQ(chosen.format, VK_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(VideoBE::ChooseSurfaceFormat({{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                            {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}},
                                           chosen),
              0);
    EXPECT_EQ(chosen.format, VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(VideoBE::ChooseSurfaceFormat({{VK_FORMAT_A2B10G10R10_UNORM_PACK32, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}},
                                           chosen),
              219);
}

TEST(Swapchain, ModesTheGpuLacksFallBackToNone) {
    ZynGfx::DisplaySetup setup;
    setup.aaMode = 9;   // ssaa_4x
    setup.upMode = 3;   // an FSR 1 mode: supersampling and upscaling exclude each other
    VideoBE::ReconcileModes(setup, 0xFFFF, 0x3FF);
    EXPECT_EQ(setup.aaMode, 0);
    setup.aaMode = 5;   // msaa_4x on a GPU without it
    VideoBE::ReconcileModes(setup, 0x300F, 0x3FF);
    EXPECT_EQ(setup.aaMode, 0);
}

}  // namespace
