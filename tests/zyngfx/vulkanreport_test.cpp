// Fatal Vulkan failures: message form and exit codes.
#include <gtest/gtest.h>

#include "zyngfx/be/vulkanreport.h"

namespace {

TEST(VulkanReport, ExitCodesFollowTheResult) {
    struct Case { VkResult result; uint32_t code; } cases[] = {
        {VK_ERROR_UNKNOWN, 1111},        {VK_ERROR_DEVICE_LOST, 1028}, {VK_ERROR_OUT_OF_DEVICE_MEMORY, 1109},
        {VK_ERROR_OUT_OF_HOST_MEMORY, 1096}, {VK_INCOMPLETE, 1027},     {VK_ERROR_SURFACE_LOST_KHR, 1027},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZynGfx::VulkanFailureExitCode(c.result), c.code) << int(c.result);
}

TEST(VulkanReport, MessageIsCallTextThenFailedWithNoSeparator) {
    EXPECT_EQ(ZynGfx::FormatVulkanFailure("vkCreateRenderPass(dev, &info, NULL, &PresentRP)", VK_ERROR_DEVICE_LOST,
                                          "zyngfx/be/video_be", 42),
              "vkCreateRenderPass(dev, &info, NULL, &PresentRP)Failed with err -4 (zyngfx/be/video_be, 42)");
    // A '%' in the call text is text, never a conversion.
    EXPECT_EQ(ZynGfx::FormatVulkanFailure("f(a % b)", VK_INCOMPLETE, "x", 1), "f(a % b)Failed with err 5 (x, 1)");
}

TEST(VulkanReportDeathTest, CheckedCallEndsTheProcessWithItsCode) {
    // The parent sees the low eight bits of the process's exit code.
    EXPECT_EXIT(ZYN_VK_CHECK(VK_ERROR_DEVICE_LOST), testing::ExitedWithCode(1028 & 0xFF), "");
    EXPECT_EXIT(ZYN_VK_CHECK(VK_INCOMPLETE), testing::ExitedWithCode(1027 & 0xFF), "");
}

}  // namespace
