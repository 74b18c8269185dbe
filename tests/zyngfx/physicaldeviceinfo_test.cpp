// GPU records: texts, ordering and the modes a GPU offers.
#include <gtest/gtest.h>

#include <cstring>

#include "zyngfx/be/physicaldeviceinfo.h"
#include "zyngfx/be/videobe.h"

namespace {

using ZynGfx::PhysicalDeviceInfo;
using ZynGfx::VideoBE;

PhysicalDeviceInfo MakeGpu(uint32_t vendor, VkPhysicalDeviceType type, uint64_t memoryMB, const char* name = "Card") {
    PhysicalDeviceInfo gpu;
    gpu.Properties.vendorID = vendor;
    gpu.Properties.deviceType = type;
    std::strncpy(gpu.Properties.deviceName, name, sizeof gpu.Properties.deviceName - 1);
    gpu.MemoryProperties.memoryTypeCount = 1;
    gpu.MemoryProperties.memoryTypes[0] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0};
    gpu.MemoryProperties.memoryHeapCount = 1;
    gpu.MemoryProperties.memoryHeaps[0].size = memoryMB << 20;
    gpu.DeriveNamesAndModes();
    return gpu;
}

TEST(PhysicalDeviceInfo, DriverTextDecodesByVendor) {
    struct Case { uint32_t vendor, driver, api; const char* text; } cases[] = {
        {0x10DE, 0x8C178000, 0x403126, "'Card' NVIDIA v560.94.0 (Vulkan 1.3.294)"},
        {0x10DE, 0x85D880C5, 0x403126, "'Card' NVIDIA v535.98.773 (Vulkan 1.3.294)"},
        {0x1002, (2u << 22) | (3u << 12) | 4u, 0x402000, "'Card' AMD v2.3.4 (Vulkan 1.2.0)"},
        {0x10005, 1u, 0x4030E6, "'Card' driver v0.0.1 (Vulkan 1.3.230)"},
    };
    for (const Case& c : cases) {
        PhysicalDeviceInfo gpu = MakeGpu(c.vendor, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 1024);
        gpu.Properties.driverVersion = c.driver;
        gpu.Properties.apiVersion = c.api;
        EXPECT_EQ(VideoBE::FormatDriverText(gpu), c.text);
    }
}

TEST(PhysicalDeviceInfo, NamesByVendor) {
    EXPECT_EQ(MakeGpu(0x10DE, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 8192, "NVIDIA X").Name, "NVIDIA X");
    EXPECT_EQ(MakeGpu(0x10DE, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 8192, "X").Name, "NVIDIA X");
    const PhysicalDeviceInfo soft = MakeGpu(0x10005, VK_PHYSICAL_DEVICE_TYPE_CPU, 2048, "llvmpipe");
    EXPECT_EQ(soft.Name, "Vendor 0x10005 llvmpipe");
    EXPECT_EQ(soft.DisplayName, "Vendor 0x10005 llvmpipe 2048MB (0x0)");
}

TEST(PhysicalDeviceInfo, AntiAliasingModesGrowWithMemory) {
    const auto withSamples = [](uint64_t mb) {
        PhysicalDeviceInfo gpu = MakeGpu(0x1002, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, mb);
        VkPhysicalDeviceLimits& l = gpu.Properties.limits;
        l.framebufferColorSampleCounts = l.framebufferDepthSampleCounts = l.sampledImageColorSampleCounts =
            l.sampledImageDepthSampleCounts = VK_SAMPLE_COUNT_2_BIT | VK_SAMPLE_COUNT_4_BIT | VK_SAMPLE_COUNT_8_BIT;
        gpu.AAModeMask = 0;
        gpu.DeriveNamesAndModes();
        return gpu.AAModeMask;
    };
    EXPECT_EQ(withSamples(3072), 0x300Fu);   // no SSAA, no MSAA
    EXPECT_EQ(withSamples(4096), 0x330Fu | 0x10u | 0x20u);   // no msaa_8x below 6 GiB
    EXPECT_EQ(withSamples(8192), 0x3F0Fu | 0x10u | 0x20u | 0x40u);
}

TEST(PhysicalDeviceInfo, OrderingPrefersPassingThenDiscreteThenDriverThenMemory) {
    const PhysicalDeviceInfo integrated = MakeGpu(0x8086, VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, 16384);
    const PhysicalDeviceInfo discrete = MakeGpu(0x1002, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 4096);
    EXPECT_EQ(discrete.Compare(integrated, 0, 0), 1);
    EXPECT_EQ(integrated.Compare(discrete, 0, 0), -1);
    EXPECT_EQ(integrated.Compare(discrete, 0, 240), 1);   // only the integrated one passes
    PhysicalDeviceInfo oldDriver = discrete;
    oldDriver.DriverMessage = "too old";
    EXPECT_EQ(oldDriver.Compare(integrated, 0, 0), 1);   // the type decides before the driver
    EXPECT_EQ(discrete.Compare(oldDriver, 0, 0), 1);
    EXPECT_EQ(discrete.Compare(discrete, 0, 0), 0);
}

TEST(VideoBETexts, UuidTextLookupAndNames) {
    VideoBE be;
    auto& list = be.GetGPUList();
    for (int i = 0; i < 3; ++i)
        list.push_back(std::make_unique<PhysicalDeviceInfo>(MakeGpu(0x1002, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 1024)));
    list[0]->Vulkan11Properties.deviceUUID[15] = 1;
    list[2]->Vulkan11Properties.deviceUUID[15] = 1;   // the same card seen through two drivers
    EXPECT_EQ(VideoBE::FormatGPUUUID(*list[1]), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(be.FindGPUByUUID("00000000-0000-0000-0000-000000000000"), list[1].get());
    EXPECT_EQ(be.FindGPUByUUID("00000000-0000-0000-0000-000000000001"), nullptr);
    EXPECT_FALSE(be.AreDeviceUUIDsUnique());
    EXPECT_EQ(be.GetGPUName(3), "Unknown");
    EXPECT_EQ(be.GetGPUName(0), list[0]->DisplayName);
}

}  // namespace
