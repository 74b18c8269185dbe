// zyngfx/be/videobe.cpp
#include "zyngfx/be/videobe.h"

#include <SDL.h>
#include <SDL_vulkan.h>

#include <algorithm>
#include <cstdio>

#include "gamelib/exitcodeerror.h"
#include "zyngfx/be/shader.h"
#include "zyngfx/be/cdhelper.h"
#include "zyngfx/be/queuefamilyselector.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkanreport.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/textformat.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"

namespace ZynGfx {
namespace {

std::string SetupText(const DisplaySetup& s) {
    return Format("Window %u, %u  Render %u, %u", unsigned(s.windowWidth), unsigned(s.windowHeight),
                  unsigned(s.renderWidth), unsigned(s.renderHeight));
}

VkPhysicalDeviceFeatures MakeRequiredFeatures() {
    VkPhysicalDeviceFeatures f{};
    f.independentBlend = VK_TRUE;
    f.logicOp = VK_TRUE;
    f.depthClamp = VK_TRUE;
    f.samplerAnisotropy = VK_TRUE;
    f.textureCompressionBC = VK_TRUE;
    f.fragmentStoresAndAtomics = VK_TRUE;
    f.shaderStorageImageExtendedFormats = VK_TRUE;
    f.shaderUniformBufferArrayDynamicIndexing = VK_TRUE;
    // Dynamic indexing of sampled image arrays is part of descriptor indexing, which the
    // device enables when offered (software devices lack it).
    f.shaderClipDistance = VK_TRUE;
    return f;
}

const char* PresentModeName(VkPresentModeKHR mode) {
    switch (mode) {
    case VK_PRESENT_MODE_IMMEDIATE_KHR:
        return "VK_PRESENT_MODE_IMMEDIATE_KHR";
    case VK_PRESENT_MODE_MAILBOX_KHR:
        return "VK_PRESENT_MODE_MAILBOX_KHR";
    case VK_PRESENT_MODE_FIFO_KHR:
        return "VK_PRESENT_MODE_FIFO_KHR";
    case VK_PRESENT_MODE_FIFO_RELAXED_KHR:
        return "VK_PRESENT_MODE_FIFO_RELAXED_KHR";
    case VK_PRESENT_MODE_SHARED_DEMAND_REFRESH_KHR:
        return "VK_PRESENT_MODE_SHARED_DEMAND_REFRESH_KHR";
    case VK_PRESENT_MODE_SHARED_CONTINUOUS_REFRESH_KHR:
        return "VK_PRESENT_MODE_SHARED_CONTINUOUS_REFRESH_KHR";
    default:
        return "UNKNOWN";
    }
}

constexpr VkPresentModeKHR kPresentModes[4] = {VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_FIFO_RELAXED_KHR,
                                               VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_FIFO_KHR};

}  // namespace

VideoBE::~VideoBE() {
    DestroyInstance();
    // Last of the teardown: objects, surface, device, instance, then the shader tools.
    if (shaderToolsStarted_)
        StopShaderTools();
}

const VkPhysicalDeviceFeatures& VideoBE::RequiredFeatures() {
    static const VkPhysicalDeviceFeatures features = MakeRequiredFeatures();
    return features;
}

// ---------------------------------------------------------------- instance

int VideoBE::HandleInstanceExtensions(std::vector<const char*>& names) {
    (void)InstanceExtensions.GetFromInstance();   // a failure shows as the missing surface extension
    if (!InstanceExtensions.EnableIfPresent("VK_KHR_surface")) {
        Debug::Error("VideoBE::HandleInstanceExtensions() - Didn't find required instance extension 'VK_KHR_surface'");
        return 202;
    }
    ExtSurface = true;
    ExtXlibSurface = InstanceExtensions.EnableIfPresent("VK_KHR_xlib_surface");
    ExtXcbSurface = InstanceExtensions.EnableIfPresent("VK_KHR_xcb_surface");
    ExtWaylandSurface = InstanceExtensions.EnableIfPresent("VK_KHR_wayland_surface");
    ExtPhysicalDeviceProperties2 = InstanceExtensions.EnableIfPresent("VK_KHR_get_physical_device_properties2");
    ExtSurfaceCapabilities2 = InstanceExtensions.EnableIfPresent("VK_KHR_get_surface_capabilities2");
    names = InstanceExtensions.EnabledNames();
    return 0;
}

int VideoBE::ReportInstanceError(VkResult result) {
    switch (result) {
    case VK_SUCCESS:
        return 0;
    case VK_ERROR_INCOMPATIBLE_DRIVER:
        Debug::Error("Cannot find a compatible Vulkan installable client driver (ICD)");
        return 201;
    case VK_ERROR_EXTENSION_NOT_PRESENT:
        Debug::Error("Cannot find a specified extension library");
        return 202;
    case VK_ERROR_LAYER_NOT_PRESENT:
        Debug::Error("Cannot find a specified layer");
        return 203;
    default:
        Debug::Error("vkCreateInstance failed.");
        return 205;
    }
}

void VideoBE::LoadInstanceEntryPoints() {
#define ZYN_LOAD(name) fp##name = reinterpret_cast<PFN_vk##name>(vkGetInstanceProcAddr(instance_, "vk" #name))
    ZYN_LOAD(GetPhysicalDeviceSurfaceSupportKHR);
    ZYN_LOAD(GetPhysicalDeviceSurfaceFormatsKHR);
    ZYN_LOAD(CreateSwapchainKHR);
    ZYN_LOAD(DestroySwapchainKHR);
    ZYN_LOAD(GetSwapchainImagesKHR);
    ZYN_LOAD(GetPhysicalDeviceSurfaceCapabilitiesKHR);
    ZYN_LOAD(GetPhysicalDeviceSurfacePresentModesKHR);
    ZYN_LOAD(QueuePresentKHR);
    ZYN_LOAD(AcquireNextImageKHR);
#undef ZYN_LOAD
}

void VideoBE::DestroyInstance() {
    if (instance_ != VK_NULL_HANDLE)
        vkDestroyInstance(instance_, nullptr);
    instance_ = VK_NULL_HANDLE;
}

int InitGraphicsApi(bool checkDriver) {
    VideoBE* be = VideoBE::Create();
    if (!be->shaderToolsStarted_) {
        StartShaderTools();
        be->shaderToolsStarted_ = true;
    }
    uint32_t count = 0;
    ZYN_VK_CHECK(vkEnumerateInstanceLayerProperties(&count, NULL));
    std::vector<VkLayerProperties> layers(count);
    ZYN_VK_CHECK(vkEnumerateInstanceLayerProperties(&count, layers.data()));
    layers.resize(count);
    be->layers_ = std::move(layers);
    be->checkDriver_ = checkDriver;

    std::vector<const char*> extensions;
    if (be->HandleInstanceExtensions(extensions) != 0)
        return 202;

    auto app = VkStruct<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    app.pApplicationName = "Vesk";
    app.applicationVersion = 0;
    app.pEngineName = "engine name";
    app.engineVersion = 0;
    app.apiVersion = VK_MAKE_API_VERSION(0, 1, 2, 0);
    auto info = VkStruct<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = uint32_t(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    const VkResult result = vkCreateInstance(&info, nullptr, &be->instance_);
    if (const int code = VideoBE::ReportInstanceError(result)) {
        be->instance_ = VK_NULL_HANDLE;
        return code;
    }
    be->LoadInstanceEntryPoints();
    if (!be->fpGetPhysicalDeviceSurfaceSupportKHR || !be->fpGetPhysicalDeviceSurfaceFormatsKHR)
        return 206;
    return 0;
}

// ---------------------------------------------------------------- GPU texts

std::string VideoBE::FormatDriverText(const PhysicalDeviceInfo& gpu) {
    const uint32_t a = gpu.Properties.apiVersion;
    const uint32_t d = gpu.Properties.driverVersion;
    const char* name = gpu.Properties.deviceName;
    const unsigned va = a >> 22, vb = (a >> 12) & 0x3FF, vc = a & 0xFFF;
    switch (gpu.Properties.vendorID) {
    case 0x1002:
        return Format("'%s' AMD v%u.%u.%u (Vulkan %u.%u.%u)", name, d >> 22, (d >> 12) & 0x3FF, d & 0xFFF, va, vb, vc);
    case 0x10DE:
        return Format("'%s' NVIDIA v%u.%u.%u (Vulkan %u.%u.%u)", name, d >> 22, (d >> 14) & 0xFF,
                      ((d >> 6) & 0xFF) * 256 + (d & 0x3F), va, vb, vc);
    default:
        return Format("'%s' driver v%u.%u.%u (Vulkan %u.%u.%u)", name, d >> 22, (d >> 12) & 0x3FF, d & 0xFFF, va, vb, vc);
    }
}

std::string VideoBE::FormatGPUUUID(const PhysicalDeviceInfo& gpu) {
    const uint8_t* u = gpu.Vulkan11Properties.deviceUUID;
    return Format("%02hhx%02hhx%02hhx%02hhx-%02hhx%02hhx-%02hhx%02hhx-%02hhx%02hhx-%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx",
                  u[0], u[1], u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
}

const PhysicalDeviceInfo* VideoBE::FindGPUByUUID(std::string_view uuid) const {
    const PhysicalDeviceInfo* found = nullptr;
    for (const std::unique_ptr<PhysicalDeviceInfo>& gpu : gpus_) {
        if (FormatGPUUUID(*gpu) != uuid)
            continue;
        if (found)
            return nullptr;
        found = gpu.get();
    }
    return found;
}

std::string VideoBE::GetGPUName(uint32_t index) const { return index < gpus_.size() ? gpus_[index]->DisplayName : "Unknown"; }

// ---------------------------------------------------------------- GPU choice

uint32_t VideoBE::FindBestPhysicalDevice() const {
    if (gpus_.size() < 2)
        return 0;
    const VkSurfaceKHR surface = Vulkan::Get().surface;
    std::vector<int> results(gpus_.size());
    for (size_t i = 0; i < gpus_.size(); ++i)
        results[i] = gpus_[i]->CheckRequirements(surface);
    uint32_t best = 0;
    for (uint32_t i = 1; i < gpus_.size(); ++i)
        if (gpus_[i]->Compare(*gpus_[best], results[i], results[best]) == 1)
            best = i;
    return best;
}

bool VideoBE::IsPhysicalDeviceUsable(uint32_t index) const {
    return index < gpus_.size() && gpus_[index]->DriverMessage.empty() &&
           gpus_[index]->CheckRequirements(Vulkan::Get().surface) == 0;
}

bool VideoBE::AreDeviceUUIDsUnique() const {
    for (size_t i = 0; i < gpus_.size(); ++i)
        for (size_t j = i + 1; j < gpus_.size(); ++j)
            if (FormatGPUUUID(*gpus_[i]) == FormatGPUUUID(*gpus_[j]))
                return false;
    return true;
}

int VideoBE::ChoosePhysicalDevice() {
    uint32_t count = 0;
    VkResult result = vkEnumeratePhysicalDevices(instance_, &count, nullptr);
    if (result != VK_SUCCESS) {
        Debug::Error("Failed to get the physical device count - Vulkan error code: %d", int(result));
        return 212;
    }
    if (count == 0) {
        Debug::Error("Couldn't find any physical device.");
        return 212;
    }
    std::vector<VkPhysicalDevice> handles(count);
    result = vkEnumeratePhysicalDevices(instance_, &count, handles.data());
    if (result != VK_SUCCESS && result != VK_INCOMPLETE) {
        Debug::Error("Failed to get the list of physical devices - Vulkan error code: %d", int(result));
        return 212;
    }
    handles.resize(count);
    gpus_.clear();
    for (uint32_t k = 0; k < count; ++k) {
        auto gpu = std::make_unique<PhysicalDeviceInfo>();
        gpu->Index = k;
        gpu->PhysicalDevice = handles[k];
        gpu->Query();
        // No driver of the supported list is known to be too old yet: DriverMessage stays empty.
        gpu->Extensions.GetFromDevice(handles[k]);
        gpus_.push_back(std::move(gpu));
    }
    gpuListBuilt_ = true;

    const VkSurfaceKHR surface = Vulkan::Get().surface;
    RenderSettings* settings = RenderSettings::Create();
    const uint32_t b = FindBestPhysicalDevice();
    uint32_t c = b;
    if (settings->IsGPUAutomatic()) {
        settings->SetRequestedGPU(int32_t(b));
    } else if (uint32_t(settings->GetRequestedGPU()) < gpus_.size()) {
        c = uint32_t(settings->GetRequestedGPU());
    } else {
        // A stale or hand-edited request: the automatic choice, and the setting says so.
        Debug::Error("VideoBE::ChoosePhysicalDevice() requested gpu %d is not in the list of %u, using the automatic "
                     "choice",
                     settings->GetRequestedGPU() + 1, count);
        settings->SetRequestedGPU(-1);
    }
    DriverText = FormatDriverText(*gpus_[c]);

    uint32_t chosen = b;
    int r = 0;
    if (c != b) {
        const PhysicalDeviceInfo& manual = *gpus_[c];
        if (!manual.DriverMessage.empty()) {
            const std::string text = Format("Manually chosen GPU '%s' could not be initialised.\n\n%s\n\nThe game will try "
                                            "to fall-back to the auto-selected GPU '%s'.",
                                            manual.Name.c_str(), manual.DriverMessage.c_str(), gpus_[b]->Name.c_str());
            ZynLib::ShowMessageBox(text.c_str(), "Vesk", 1);
        } else if (manual.CheckRequirements(surface) == 0) {
            chosen = c;
        } else {
            const std::string text = Format("Manually chosen GPU '%s' could not be initialised.\n\nThe game will try to "
                                            "fall-back to the auto-selected GPU '%s'.",
                                            manual.Name.c_str(), gpus_[b]->Name.c_str());
            ZynLib::ShowMessageBox(text.c_str(), "Vesk", 1);
        }
    }
    const PhysicalDeviceInfo& gpu = *gpus_[chosen];
    r = gpu.CheckUsable(surface);
    settings->SetGPUInUse(int32_t(chosen), gpu.VideoMemoryMB);
    if (r == 0) {
        PhysicalDevice = gpu;
        return 0;
    }

    size_t discreteAfterFirst = 0;
    for (size_t k = 1; k < gpus_.size(); ++k)
        discreteAfterFirst += gpus_[k]->Properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    std::string text;
    if (gpus_.size() >= 2 && discreteAfterFirst == 1) {
        text = Format("Please update Graphics driver for:\n%s\n%s", gpu.DisplayName.c_str(), gpu.DriverMessage.c_str());
    } else {
        text = Format("Couldn't select a compatible vulkan device from (default %u):", chosen + 1);
        for (size_t k = 0; k < gpus_.size(); ++k) {
            text += Format("\n%2zu: %s", k + 1, gpus_[k]->DisplayName.c_str());
            if (!gpus_[k]->DriverMessage.empty())
                text += " - " + gpus_[k]->DriverMessage;
        }
    }
    ZynLib::SetStartupErrorText(text);
    return r;
}

// ---------------------------------------------------------------- surface and device

int VideoBE::CreateSurface() {
    SDL_Window* window = ZynLib::GetGameWindow();
    Vulkan& vk = Vulkan::Get();
    if (!window || SDL_Vulkan_CreateSurface(window, instance_, &vk.surface) != SDL_TRUE) {
        Debug::Error("VideoBE::CreateSurface() SDL_Vulkan_CreateSurface failed '%s'", SDL_GetError());
        vk.surface = VK_NULL_HANDLE;
        return 210;
    }
    return 0;
}

void VideoBE::DestroySurface() {
    Vulkan& vk = Vulkan::Get();
    if (vk.surface != VK_NULL_HANDLE && instance_ != VK_NULL_HANDLE)
        vkDestroySurfaceKHR(instance_, vk.surface, nullptr);
    vk.surface = VK_NULL_HANDLE;
}

int VideoBE::ChooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats, VkSurfaceFormatKHR& chosen) {
    chosen = {VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_MAX_ENUM_KHR};
    if (formats.empty())
        return 218;
    if (formats.size() == 1 && formats[0].format == VK_FORMAT_UNDEFINED) {
        chosen = {VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
        return 0;
    }
    for (const VkSurfaceFormatKHR& f : formats) {
        if (f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR &&
            (f.format == VK_FORMAT_R8G8B8A8_UNORM || f.format == VK_FORMAT_B8G8R8A8_UNORM)) {
            chosen = f;
            return 0;
        }
    }
    std::string list;
    for (const VkSurfaceFormatKHR& f : formats)
        list += Format(" (%d, %d)", int(f.format), int(f.colorSpace));
    Debug::Error("CreateGraphicsDevice() Unsupported formats:%s", list.c_str());
    return 219;
}

int VideoBE::CreateGraphicsDevice(DisplaySetup& setup) {
    Vulkan& vk = Vulkan::Get();
    QueueFamilySelector selector(PhysicalDevice, vk.surface);
    if (const int code = selector.Select())
        return code;
    for (int q = 0; q < 2; ++q) {
        vk.Queues[q] = selector.GetQueue(q);
        vk.Queues[q].Queue = VK_NULL_HANDLE;
    }
    PhysicalDevice.HasFrameGenerationQueues = false;

    VkPhysicalDeviceFeatures features = RequiredFeatures();
    if (PhysicalDevice.HasDescriptorIndexing)
        features.shaderSampledImageArrayDynamicIndexing = VK_TRUE;

    const VkPhysicalDevice physicalDevice = PhysicalDevice.PhysicalDevice;
    uint32_t layerCount = 0;
    ZYN_VK_CHECK(vkEnumerateDeviceLayerProperties(physicalDevice, &layerCount, NULL));
    std::vector<VkLayerProperties> layers(layerCount);
    ZYN_VK_CHECK(vkEnumerateDeviceLayerProperties(physicalDevice, &layerCount, layers.data()));

    ExtensionHelper& ext = PhysicalDevice.Extensions;
    PhysicalDevice.ExtSwapchain = ext.EnableIfPresent("VK_KHR_swapchain");
    if (!PhysicalDevice.ExtSwapchain) {
        Debug::Error("VideoBE::CreateGraphicsDevice() - Didn't find required device extension 'VK_KHR_swapchain'");
        return 202;
    }
    PhysicalDevice.ExtNvxBinaryImport = ext.EnableIfPresent("VK_NVX_binary_import");
    PhysicalDevice.ExtNvxImageViewHandle = ext.EnableIfPresent("VK_NVX_image_view_handle");
    PhysicalDevice.ExtBufferDeviceAddress = ext.EnableIfPresent("VK_KHR_buffer_device_address");
    PhysicalDevice.ExtPushDescriptor = ext.EnableIfPresent("VK_KHR_push_descriptor");
    PhysicalDevice.ExtNvDedicatedAllocation = ext.EnableIfPresent("VK_NV_dedicated_allocation");
    PhysicalDevice.ExtAmdRasterizationOrder = ext.EnableIfPresent("VK_AMD_rasterization_order");
    PhysicalDevice.ExtMemoryBudget = ext.EnableIfPresent("VK_EXT_memory_budget");
    PhysicalDevice.ExtMemoryPriority = ext.EnableIfPresent("VK_EXT_memory_priority");
    PhysicalDevice.ExtFullScreenExclusive = ext.EnableIfPresent("VK_EXT_full_screen_exclusive");
    PhysicalDevice.ExtDescriptorIndexing = ext.EnableIfPresent("VK_EXT_descriptor_indexing");
    const std::vector<const char*> names = ext.EnabledNames();

    // Descriptor indexing only where the GPU has all of it: asking for features a device
    // lacks makes vkCreateDevice fail.
    auto v12 = VkStruct<VkPhysicalDeviceVulkan12Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES);
    auto v11 = VkStruct<VkPhysicalDeviceVulkan11Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES);
    auto priority = VkStruct<VkPhysicalDeviceMemoryPriorityFeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_PRIORITY_FEATURES_EXT);
    if (PhysicalDevice.HasDescriptorIndexing) {
        v12.descriptorIndexing = VK_TRUE;
        v12.shaderSampledImageArrayNonUniformIndexing = VK_TRUE;
        v12.shaderStorageImageArrayNonUniformIndexing = VK_TRUE;
        v12.descriptorBindingSampledImageUpdateAfterBind = VK_TRUE;
        v12.descriptorBindingStorageImageUpdateAfterBind = VK_TRUE;
        v12.descriptorBindingUpdateUnusedWhilePending = VK_TRUE;
        v12.descriptorBindingPartiallyBound = VK_TRUE;
        v12.descriptorBindingVariableDescriptorCount = VK_TRUE;
        v12.runtimeDescriptorArray = VK_TRUE;
    }
    v12.shaderInputAttachmentArrayDynamicIndexing = PhysicalDevice.Vulkan12Features.shaderInputAttachmentArrayDynamicIndexing;
    v12.shaderFloat16 = PhysicalDevice.HasFloat16;
    v12.bufferDeviceAddress = PhysicalDevice.HasBufferDeviceAddress;
    v12.bufferDeviceAddressCaptureReplay = PhysicalDevice.HasBufferDeviceAddress;
    v11.storageBuffer16BitAccess = PhysicalDevice.HasFloat16;
    v12.pNext = &v11;
    if (PhysicalDevice.HasMemoryPriority) {
        priority.memoryPriority = VK_TRUE;
        v11.pNext = &priority;
    }

    const std::vector<VkDeviceQueueCreateInfo>& queueInfos = selector.GetCreateInfos();
    auto info = VkStruct<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
    info.pNext = &v12;
    info.queueCreateInfoCount = uint32_t(queueInfos.size());
    info.pQueueCreateInfos = queueInfos.data();
    info.enabledExtensionCount = uint32_t(names.size());
    info.ppEnabledExtensionNames = names.data();
    info.pEnabledFeatures = &features;
    VkResult result = vkCreateDevice(physicalDevice, &info, nullptr, &vk.Device);
    if (result != VK_SUCCESS) {
        Debug::Error("CreateGraphicsDevice(%s, %d) vkCreateDevice failed with code %d(='%s')", SetupText(setup).c_str(), 0,
                     int(result), VulkanResultName(result));
        vk.Device = VK_NULL_HANDLE;
        return 205;
    }
    for (int q = 0; q < 2; ++q)
        if (vk.Queues[q].Alias == QueueRecord::OwnQueue)
            vkGetDeviceQueue(vk.Device, uint32_t(vk.Queues[q].Family), uint32_t(vk.Queues[q].Index), &vk.Queues[q].Queue);
    vk.QueueFamilyIndices[0] = uint32_t(vk.Queues[0].Family);
    vk.QueueFamilyCount = 1;
    if (vk.Queues[1].Family != vk.Queues[0].Family) {
        vk.QueueFamilyIndices[1] = uint32_t(vk.Queues[1].Family);
        vk.QueueFamilyCount = 2;
    }

    uint32_t formatCount = 0;
    result = fpGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, vk.surface, &formatCount, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(formatCount);
    if (result == VK_SUCCESS)
        result = fpGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, vk.surface, &formatCount, formats.data());
    if (result != VK_SUCCESS && result != VK_INCOMPLETE) {
        Debug::Error("CreateGraphicsDevice(%s, %d) vkGetPhysicalDeviceSurfaceFormatsKHR failed with code %d(='%s')",
                     SetupText(setup).c_str(), 0, int(result), VulkanResultName(result));
        return 205;
    }
    formats.resize(formatCount);
    VkSurfaceFormatKHR chosen;
    const int formatResult = ChooseSurfaceFormat(formats, chosen);
    SurfaceFormat = chosen.format;
    SurfaceColorSpace = chosen.colorSpace;
    if (formatResult)
        return formatResult;

    if (const int memoryCode = vk.InitMemoryClasses())
        return memoryCode;
    vk.InitMemoryPools();
    UpdateMemoryBudget();

    CDHelper undo;
    const int code = vk.CreateGlobal(setup, undo);
    if (code)
        undo.RunAll();
    return code;
}

int VideoBE::DestroyGraphicsDevice() {
    Vulkan& vk = Vulkan::Get();
    if (vk.Device != VK_NULL_HANDLE) {
        // Nothing may still run on the GPU when its objects go away.
        vkDeviceWaitIdle(vk.Device);
        vk.DestroyDeviceObjects();
        vkDestroyDevice(vk.Device, nullptr);
    }
    vk.Device = VK_NULL_HANDLE;
    for (QueueRecord& queue : vk.Queues)
        queue.Queue = VK_NULL_HANDLE;
    SurfaceFormat = VK_FORMAT_UNDEFINED;
    SurfaceColorSpace = VK_COLOR_SPACE_MAX_ENUM_KHR;
    return 0;
}

// ---------------------------------------------------------------- swapchain

int32_t VideoBE::ChoosePresentMode(uint32_t presentModeMask, int32_t requested) {
    if (requested >= 0 && requested < 4 && (presentModeMask & (1u << requested)))
        return requested;
    for (int32_t mode = 0; mode < 4; ++mode)
        if (presentModeMask & (1u << mode))
            return mode;
    return 4;
}

uint32_t VideoBE::SwapchainImageCount(const VkSurfaceCapabilitiesKHR& caps) {
    uint32_t count = caps.minImageCount + 1;
    if (caps.maxImageCount != 0 && count > caps.maxImageCount)
        count = caps.maxImageCount;
    return count;
}

bool VideoBE::ResolveSwapchainExtent(const VkSurfaceCapabilitiesKHR& caps, DisplaySetup& setup) {
    const VkExtent2D current = caps.currentExtent;
    if (current.width != 0 && current.width != 0xFFFFFFFFu && current.height != 0) {
        setup.windowWidth = setup.renderWidth = int32_t(current.width);
        setup.windowHeight = setup.renderHeight = int32_t(current.height);
    } else if (current.width == 0xFFFFFFFFu) {
        // The surface takes any size within its limits; outside them the create info is invalid.
        const auto clamp = [](int32_t value, uint32_t low, uint32_t high) {
            return int32_t(std::clamp<uint32_t>(value > 0 ? uint32_t(value) : 0u, low, std::max(low, high)));
        };
        const int32_t width = clamp(setup.windowWidth, caps.minImageExtent.width, caps.maxImageExtent.width);
        const int32_t height = clamp(setup.windowHeight, caps.minImageExtent.height, caps.maxImageExtent.height);
        if (width != setup.windowWidth)
            setup.windowWidth = setup.renderWidth = width;
        if (height != setup.windowHeight)
            setup.windowHeight = setup.renderHeight = height;
    } else {
        return false;   // minimised: no size to build for
    }
    return setup.windowWidth > 0 && setup.windowHeight > 0;
}

void VideoBE::ReconcileModes(DisplaySetup& setup, uint32_t aaModeMask, uint32_t upscalingModeMask) {
    if (setup.aaMode < 0 || setup.aaMode > 31 || !(aaModeMask & (1u << setup.aaMode)))
        setup.aaMode = 0;
    if (setup.upMode < 0 || setup.upMode > 31 || !(upscalingModeMask & (1u << setup.upMode)))
        setup.upMode = 0;
    if (setup.aaMode >= 8 && setup.aaMode <= 11 && setup.upMode >= 1 && setup.upMode <= 4)
        setup.aaMode = 0;
    // No FSR3 library is built in: its modes fall back to none.
    if (setup.upMode >= 5 && setup.upMode <= 9)
        setup.upMode = 0;
}

bool VideoBE::LimitSupersampling(DisplaySetup& setup, uint32_t maxImageDimension) {
    if (!DisplaySetup::IsSSAA(setup.aaMode))
        return false;
    const int64_t width = setup.GetSceneWidth();
    const int64_t height = setup.GetSceneHeight();
    if (width <= int64_t(maxImageDimension) && height <= int64_t(maxImageDimension))
        return false;
    Debug::Error("VideoBE::CreateSwapchain() supersampling mode %d needs a %lld x %lld scene, above the GPU's image "
                 "limit %u: anti-aliasing off",
                 setup.aaMode, (long long)width, (long long)height, maxImageDimension);
    setup.aaMode = 0;
    return true;
}

VkSemaphore VideoBE::CreateSemaphore() {
    auto info = VkStruct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
    VkSemaphore semaphore = VK_NULL_HANDLE;
    ZYN_VK_CHECK(vkCreateSemaphore(Vulkan::GetDevice(), &info, NULL, &semaphore));
    return semaphore;
}

void VideoBE::DestroyPresentSemaphores() {
    const VkDevice dev = Vulkan::GetDevice();
    for (VkSemaphore semaphore : PresentSemaphores)
        if (semaphore != VK_NULL_HANDLE)
            vkDestroySemaphore(dev, semaphore, nullptr);
    PresentSemaphores.clear();
}

int VideoBE::CreateSwapchain(DisplaySetup& setup) {
    Vulkan& vk = Vulkan::Get();
    const VkDevice dev = vk.Device;
    ReconcileModes(setup, PhysicalDevice.AAModeMask, PhysicalDevice.UpscalingModeMask);

    VkSurfaceCapabilitiesKHR surfCapabilities{};
    ZYN_VK_CHECK(VideoBE::GetInstance()->fpGetPhysicalDeviceSurfaceCapabilitiesKHR(PhysicalDevice.PhysicalDevice,
                                                                                   vk.surface, &surfCapabilities));
    PhysicalDevice.QueryPresentModes(vk.surface);

    const VkSwapchainKHR old = SwapChain;
    SwapChain = VK_NULL_HANDLE;
    const auto dropOld = [&] {
        if (old != VK_NULL_HANDLE)
            fpDestroySwapchainKHR(dev, old, nullptr);
    };
    if (!ResolveSwapchainExtent(surfCapabilities, setup)) {
        // A minimised window: no swapchain until it has an area again; frames go unpresented.
        dropOld();
        SwapChainExtent = {0, 0};
        return 211;
    }
    LimitSupersampling(setup, PhysicalDevice.Properties.limits.maxImageDimension2D);

    const int32_t mode = ChoosePresentMode(PhysicalDevice.PresentModeMask, setup.presentMode);
    if (mode == 4) {
        std::string list;
        for (VkPresentModeKHR m : PhysicalDevice.PresentModes)
            list += Format(" (%d %s)", int(m), PresentModeName(m));
        setup.presentMode = 4;
        Debug::Error("CreateSwapchain() Requested presentmode (%d %s) Unsupported, available are:%s", 4, "", list.c_str());
        dropOld();
        return 216;
    }
    setup.presentMode = mode;

    auto info = VkStruct<VkSwapchainCreateInfoKHR>(VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR);
    info.surface = vk.surface;
    info.minImageCount = SwapchainImageCount(surfCapabilities);
    info.imageFormat = SurfaceFormat;
    info.imageColorSpace = SurfaceColorSpace;
    info.imageExtent = {uint32_t(setup.windowWidth), uint32_t(setup.windowHeight)};
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = (surfCapabilities.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR)
                            ? VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR
                            : surfCapabilities.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    info.presentMode = kPresentModes[mode];
    info.clipped = VK_TRUE;
    info.oldSwapchain = old;
    if ((surfCapabilities.supportedUsageFlags & info.imageUsage) != info.imageUsage) {
        Debug::Error("surfCapabilities.supportedUsageFlags 0x%x", surfCapabilities.supportedUsageFlags);
        dropOld();
        return 217;
    }
    const VkResult result = fpCreateSwapchainKHR(dev, &info, nullptr, &SwapChain);
    dropOld();
    if (result != VK_SUCCESS) {
        Debug::Error("VideoBE::CreateSwapchain() CreateSwapchainKHR failed with err %d", int(result));
        SwapChain = VK_NULL_HANDLE;
        return 211;
    }
    SwapChainExtent = info.imageExtent;

    uint32_t count = 0;
    ZYN_VK_CHECK(VideoBE::GetInstance()->fpGetSwapchainImagesKHR(dev, SwapChain, &count, NULL));
    std::vector<VkImage> images(count);
    ZYN_VK_CHECK(VideoBE::GetInstance()->fpGetSwapchainImagesKHR(dev, SwapChain, &count, count ? &images[0] : nullptr));
    SwapChainImages.resize(count);

    CommandBuffer cb;
    cb.Allocate(0);
    cb.Begin();
    for (uint32_t i = 0; i < count; ++i) {
        SwapChainImage& swapimg = SwapChainImages[i];
        swapimg.Image = images[i];
        cb.ImageBarrier(images[i], VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, 0, VK_ACCESS_MEMORY_READ_BIT);
        auto view = VkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
        view.image = images[i];
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view.format = SurfaceFormat;
        view.components = {VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_G, VK_COMPONENT_SWIZZLE_B, VK_COMPONENT_SWIZZLE_A};
        view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        ZYN_VK_CHECK(vkCreateImageView(dev, &view, NULL, &swapimg.ImageView));
    }
    cb.End();
    if (!vk.SubmitQueue(0, cb))
        Debug::Error("VideoBE::CreateSwapchain() Queue failed!");
    vk.WaitQueueIdle(0);
    cb.Free();

    for (uint32_t i = 0; i < count; ++i) {
        auto fb = VkStruct<VkFramebufferCreateInfo>(VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO);
        fb.renderPass = vk.PresentRP;
        fb.attachmentCount = 1;
        fb.pAttachments = &SwapChainImages[i].ImageView;
        fb.width = uint32_t(setup.windowWidth);
        fb.height = uint32_t(setup.windowHeight);
        fb.layers = 1;
        ZYN_VK_CHECK(vkCreateFramebuffer(vk.Device, &fb, NULL, &SwapChainImages[i].FrameBuffer));
    }
    SwapChainImageIndex = 0;
    DestroyPresentSemaphores();
    PresentSemaphores.resize(count);
    for (VkSemaphore& semaphore : PresentSemaphores)
        semaphore = CreateSemaphore();
    return 0;
}

int VideoBE::RecreateSwapchain(DisplaySetup& setup) {
    DestroySwapchainViews();
    return CreateSwapchain(setup);
}

void VideoBE::DestroySwapchainViews() {
    const VkDevice dev = Vulkan::GetDevice();
    for (SwapChainImage& image : SwapChainImages) {
        if (image.FrameBuffer != VK_NULL_HANDLE)
            vkDestroyFramebuffer(dev, image.FrameBuffer, nullptr);
        if (image.ImageView != VK_NULL_HANDLE)
            vkDestroyImageView(dev, image.ImageView, nullptr);
        image.FrameBuffer = VK_NULL_HANDLE;
        image.ImageView = VK_NULL_HANDLE;
    }
    SwapChainImages.clear();
}

void VideoBE::DestroySwapchain() {
    DestroySwapchainViews();
    if (fpDestroySwapchainKHR && Vulkan::GetDevice() != VK_NULL_HANDLE)
        fpDestroySwapchainKHR(Vulkan::GetDevice(), SwapChain, nullptr);
    SwapChain = VK_NULL_HANDLE;
    SwapChainExtent = {0, 0};
}

// ---------------------------------------------------------------- frames

void VideoBE::RaiseDeviceLost() { RenderSettings::Create()->RaiseChange(RenderSettings::DeviceLost); }

template <typename T>
void VideoBE::Defer(std::vector<T> FrameReleaseLists::*list, T& item) {
    FrameReleaseLists& lists = releaseLists_[GetFrameIndex()];
    ZynLib::MutexLock lock(lists.Lock);
    (lists.*list).push_back(item);
    item = T{};
}

void VideoBE::DeferDestroyBuffer(VkBuffer& buffer) { Defer(&FrameReleaseLists::Buffers, buffer); }
void VideoBE::DeferDestroyImageView(VkImageView& view) { Defer(&FrameReleaseLists::ImageViews, view); }
void VideoBE::DeferDestroyImage(VkImage& image) { Defer(&FrameReleaseLists::Images, image); }
void VideoBE::DeferFreeMemory(VkDeviceMemory& memory) { Defer(&FrameReleaseLists::Memory, memory); }
void VideoBE::DeferFree(GfxMemoryAllocation& allocation) { Defer(&FrameReleaseLists::Allocations, allocation); }
void VideoBE::DeferReleaseAllocation(BufferPoolSlot& slot) { Defer(&FrameReleaseLists::PoolSlots, slot); }
void VideoBE::DeferFreeDescriptorSet(VkDescriptorSet& set) { Defer(&FrameReleaseLists::DescriptorSets, set); }

void VideoBE::ReleaseFrameObjects(uint32_t frame) {
    FrameReleaseLists& lists = releaseLists_[frame];
    const VkDevice dev = Vulkan::GetDevice();
    ZynLib::MutexLock lock(lists.Lock);
    for (BufferPoolSlot& slot : lists.PoolSlots)
        FreeBufferPoolSlot(slot);
    for (GfxMemoryAllocation& allocation : lists.Allocations)
        allocation.Free();
    for (VkDescriptorSet& set : lists.DescriptorSets)
        Vulkan::Get().FreeDescriptorSet(set);
    for (VkBuffer buffer : lists.Buffers)
        vkDestroyBuffer(dev, buffer, nullptr);
    for (VkImageView view : lists.ImageViews)
        vkDestroyImageView(dev, view, nullptr);
    for (VkImage image : lists.Images)
        vkDestroyImage(dev, image, nullptr);
    for (VkDeviceMemory memory : lists.Memory)
        vkFreeMemory(dev, memory, nullptr);
    lists.PoolSlots.clear();
    lists.Allocations.clear();
    lists.DescriptorSets.clear();
    lists.Buffers.clear();
    lists.ImageViews.clear();
    lists.Images.clear();
    lists.Memory.clear();
}

void VideoBE::ReleaseAllFrameObjects() {
    for (uint32_t f = 0; f < 2; ++f)
        ReleaseFrameObjects(f);
}

size_t VideoBE::GetPendingReleaseCount(uint32_t frame) {
    FrameReleaseLists& lists = releaseLists_[frame];
    ZynLib::MutexLock lock(lists.Lock);
    return lists.PoolSlots.size() + lists.Allocations.size() + lists.DescriptorSets.size() + lists.Buffers.size() + lists.ImageViews.size() +
           lists.Images.size() + lists.Memory.size();
}

}  // namespace ZynGfx
