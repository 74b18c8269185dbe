// zyngfx/be/pipelinecachefile.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace ZynGfx {

// "pipelinecache.bin" in the personal folder: the driver's pipeline cache data, carried from
// one run to the next. The data goes to the driver only when its header names the GPU in
// use; it is written through a temporary file and a rename, so a crash never leaves half a file.
class PipelineCacheFile {
public:
    static constexpr const char* kFileName = "pipelinecache.bin";

    // Whether `data` starts with a version-one pipeline cache header of this GPU.
    static bool MatchesDevice(const std::vector<uint8_t>& data, const VkPhysicalDeviceProperties& properties);
    // The file's data when it fits the GPU; empty when missing, unreadable, truncated or
    // foreign (logged), or when the file layer has no personal folder.
    static std::vector<uint8_t> Load(const VkPhysicalDeviceProperties& properties);
    // False (logged) when the file could not be replaced; the old one then stays.
    static bool Save(const std::vector<uint8_t>& data);
};

}  // namespace ZynGfx
