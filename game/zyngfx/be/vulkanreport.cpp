// zyngfx/be/vulkanreport.cpp
#include "zyngfx/be/vulkanreport.h"

#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"

namespace ZynGfx {

uint32_t VulkanFailureExitCode(VkResult result) {
    switch (result) {
    case VK_ERROR_UNKNOWN:
        return 1111;
    case VK_ERROR_DEVICE_LOST:
        return 1028;
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
        return 1109;
    case VK_ERROR_OUT_OF_HOST_MEMORY:
        return 1096;
    default:
        return 1027;
    }
}

std::string FormatVulkanFailure(const char* callText, VkResult result, const char* file, int line) {
    // The call text is data, never part of the format: a '%' in it must not be read as one.
    const int size = std::snprintf(nullptr, 0, "%sFailed with err %d (%s, %d)", callText, int(result), file, line);
    std::string text(size_t(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "%sFailed with err %d (%s, %d)", callText, int(result), file, line);
    return text;
}

void ReportVulkanFailure(const char* callText, VkResult result, const char* file, int line) {
    const std::string message = FormatVulkanFailure(callText, result, file, line);
    ZynLib::FatalError(message.c_str(), VulkanFailureExitCode(result));
}

const char* VulkanResultName(VkResult result) {
    switch (result) {
#define ZYN_VK_RESULT_NAME(name) \
    case name:                   \
        return #name;
        ZYN_VK_RESULT_NAME(VK_SUCCESS)
        ZYN_VK_RESULT_NAME(VK_NOT_READY)
        ZYN_VK_RESULT_NAME(VK_TIMEOUT)
        ZYN_VK_RESULT_NAME(VK_EVENT_SET)
        ZYN_VK_RESULT_NAME(VK_EVENT_RESET)
        ZYN_VK_RESULT_NAME(VK_INCOMPLETE)
        ZYN_VK_RESULT_NAME(VK_ERROR_OUT_OF_HOST_MEMORY)
        ZYN_VK_RESULT_NAME(VK_ERROR_OUT_OF_DEVICE_MEMORY)
        ZYN_VK_RESULT_NAME(VK_ERROR_INITIALIZATION_FAILED)
        ZYN_VK_RESULT_NAME(VK_ERROR_DEVICE_LOST)
        ZYN_VK_RESULT_NAME(VK_ERROR_MEMORY_MAP_FAILED)
        ZYN_VK_RESULT_NAME(VK_ERROR_LAYER_NOT_PRESENT)
        ZYN_VK_RESULT_NAME(VK_ERROR_EXTENSION_NOT_PRESENT)
        ZYN_VK_RESULT_NAME(VK_ERROR_FEATURE_NOT_PRESENT)
        ZYN_VK_RESULT_NAME(VK_ERROR_INCOMPATIBLE_DRIVER)
        ZYN_VK_RESULT_NAME(VK_ERROR_TOO_MANY_OBJECTS)
        ZYN_VK_RESULT_NAME(VK_ERROR_FORMAT_NOT_SUPPORTED)
        ZYN_VK_RESULT_NAME(VK_ERROR_FRAGMENTED_POOL)
        ZYN_VK_RESULT_NAME(VK_ERROR_UNKNOWN)
        ZYN_VK_RESULT_NAME(VK_ERROR_OUT_OF_POOL_MEMORY)
        ZYN_VK_RESULT_NAME(VK_ERROR_SURFACE_LOST_KHR)
        ZYN_VK_RESULT_NAME(VK_ERROR_NATIVE_WINDOW_IN_USE_KHR)
        ZYN_VK_RESULT_NAME(VK_SUBOPTIMAL_KHR)
        ZYN_VK_RESULT_NAME(VK_ERROR_OUT_OF_DATE_KHR)
#undef ZYN_VK_RESULT_NAME
    default:
        return "VK_UNKNOWN_RESULT";
    }
}

}  // namespace ZynGfx
