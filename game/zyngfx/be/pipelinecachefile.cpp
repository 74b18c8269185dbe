// zyngfx/be/pipelinecachefile.cpp
#include "zyngfx/be/pipelinecachefile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"

namespace ZynGfx {

namespace {

constexpr size_t kHeaderSize = 16 + VK_UUID_SIZE;
constexpr const char* kTempName = "pipelinecache.bin.tmp";

uint32_t ReadU32(const std::vector<uint8_t>& data, size_t offset) {
    uint32_t value;
    std::memcpy(&value, data.data() + offset, sizeof(value));
    return value;
}

}  // namespace

bool PipelineCacheFile::MatchesDevice(const std::vector<uint8_t>& data, const VkPhysicalDeviceProperties& properties) {
    if (data.size() < kHeaderSize)
        return false;
    const uint32_t length = ReadU32(data, 0);
    return length >= kHeaderSize && length <= data.size() && ReadU32(data, 4) == VK_PIPELINE_CACHE_HEADER_VERSION_ONE &&
           ReadU32(data, 8) == properties.vendorID && ReadU32(data, 12) == properties.deviceID &&
           std::memcmp(data.data() + 16, properties.pipelineCacheUUID, VK_UUID_SIZE) == 0;
}

std::vector<uint8_t> PipelineCacheFile::Load(const VkPhysicalDeviceProperties& properties) {
    const ZynLib::FileIO* files = ZynLib::FileIO::Get();
    if (!files || !files->IsInitialised())
        return {};
    std::ifstream in(files->GetFullPath(kFileName, true), std::ios::binary);
    if (!in)
        return {};
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!data.empty() && !MatchesDevice(data, properties)) {
        Debug::Error("Vulkan: %s is truncated or from another GPU or driver, starting with an empty cache", kFileName);
        return {};
    }
    return data;
}

bool PipelineCacheFile::Save(const std::vector<uint8_t>& data) {
    const ZynLib::FileIO* files = ZynLib::FileIO::Get();
    if (!files || !files->IsInitialised() || data.empty())
        return false;
    FILE* file = files->FOpenForWriting(kTempName, false, true, true, 500);
    if (!file) {
        Debug::Error("Vulkan: could not write %s", kTempName);
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    if (std::fclose(file) != 0 || !written || !files->RenameFile(kTempName, kFileName, true, 500)) {
        Debug::Error("Vulkan: could not replace %s, the old file stays", kFileName);
        (void)files->RemoveFile(kTempName, true, 0);
        return false;
    }
    return true;
}

}  // namespace ZynGfx
