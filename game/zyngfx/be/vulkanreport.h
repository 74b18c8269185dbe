// zyngfx/be/vulkanreport.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>

namespace ZynGfx {

// The process exit code of a Vulkan failure the back end cannot survive.
uint32_t VulkanFailureExitCode(VkResult result);

// The fatal message: the call's source text directly followed by
// "Failed with err %d (%s, %d)" filled with the result, the source file and the line.
std::string FormatVulkanFailure(const char* callText, VkResult result, const char* file, int line);

// Logs the failure and ends the process with its exit code.
[[noreturn]] void ReportVulkanFailure(const char* callText, VkResult result, const char* file, int line);

// The Vulkan name of a result ("VK_ERROR_DEVICE_LOST"), "VK_UNKNOWN_RESULT" for others.
const char* VulkanResultName(VkResult result);

}  // namespace ZynGfx

// Runs a Vulkan call whose failure is fatal; the report quotes the call as written.
#define ZYN_VK_CHECK(call)                                                               \
    do {                                                                                 \
        const VkResult zynVkResult_ = (call);                                            \
        if (zynVkResult_ != VK_SUCCESS)                                                  \
            ::ZynGfx::ReportVulkanFailure(#call, zynVkResult_, "zyngfx/be/video_be", __LINE__); \
    } while (false)
