// zyngfx/be/videobe.h
#pragma once
#include <vulkan/vulkan.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zyngfx/be/bufferpool.h"
#include "zyngfx/be/extensionhelper.h"
#include "zyngfx/be/framedescriptortable.h"
#include "zyngfx/be/gfxbuffer.h"
#include "zyngfx/be/memorybudget.h"
#include "zyngfx/be/ubopool.h"
#include "zyngfx/be/physicaldeviceinfo.h"
#include "zyngfx/be/texturehandletable.h"
#include "zyngfx/displaysetup.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/singleton.h"

namespace ZynGfx {

// One image of the swapchain with its view and its framebuffer for the present pass.
struct SwapChainImage {
    VkImage Image = VK_NULL_HANDLE;   // owned by the swapchain
    VkImageView ImageView = VK_NULL_HANDLE;
    VkFramebuffer FrameBuffer = VK_NULL_HANDLE;
};

// GPU objects a frame in flight may still read: destroyed when that frame slot comes round
// again after its fence, never at once.
// A small buffer as a slot of a pooled buffer (Slot = size class x 65536 + block), or with a
// buffer of its own (Slot -2); -1 when empty.
struct BufferPoolSlot {
    GfxBufferDesc Desc;
    GfxMemoryAllocation Allocation;   // for a pool slot: no memory, the block's buffer
    int32_t Slot = -1;
    uint64_t Offset = 0;
};

struct FrameReleaseLists {
    ZynLib::Mutex Lock;
    std::vector<BufferPoolSlot> PoolSlots;
    std::vector<GfxMemoryAllocation> Allocations;
    std::vector<VkDescriptorSet> DescriptorSets;   // per-draw sets of the shader pool
    std::vector<VkBuffer> Buffers;
    std::vector<VkImageView> ImageViews;
    std::vector<VkImage> Images;
    std::vector<VkDeviceMemory> Memory;
};

// The Vulkan back end's instance-level state: the instance, the GPU list and the chosen
// GPU, the surface format, the swapchain and the per-frame release lists.
class VideoBE : public ZynLib::Singleton<VideoBE> {
public:
    VideoBE() = default;
    ~VideoBE();

    // The core features every GPU must offer and the device enables.
    static const VkPhysicalDeviceFeatures& RequiredFeatures();

    // --- instance (created once per VideoBE) ---
    // 0, or 202 when VK_KHR_surface is missing (logged). `names` points into the enabled list.
    [[nodiscard]] int HandleInstanceExtensions(std::vector<const char*>& names);
    // 0 for VK_SUCCESS, else logs the failure's message and answers 201, 202, 203 or 205.
    static int ReportInstanceError(VkResult result);
    VkInstance GetVkInstance() const { return instance_; }
    // Destroys the instance; the surface and the device must be gone.
    void DestroyInstance();

    // --- GPU texts ---
    static std::string FormatDriverText(const PhysicalDeviceInfo& gpu);
    static std::string FormatGPUUUID(const PhysicalDeviceInfo& gpu);
    // The only GPU whose UUID text is `uuid`; null for none and for two or more.
    const PhysicalDeviceInfo* FindGPUByUUID(std::string_view uuid) const;
    // "Unknown" for an index past the list.
    std::string GetGPUName(uint32_t index) const;
    static const std::string& GetGPUDisplayName(const PhysicalDeviceInfo& gpu) { return gpu.DisplayName; }

    // --- GPU choice ---
    // Lists and queries every GPU and chooses one: 0, or 212, 220, 204, 221, 240, 213, 215, 235.
    [[nodiscard]] int ChoosePhysicalDevice();
    // Index of the best GPU of the list (0 with fewer than two).
    uint32_t FindBestPhysicalDevice() const;
    bool IsPhysicalDeviceUsable(uint32_t index) const;
    bool AreDeviceUUIDsUnique() const;
    // The GPU list; tests fill it directly.
    std::vector<std::unique_ptr<PhysicalDeviceInfo>>& GetGPUList() { return gpus_; }

    // --- surface, device and swapchain ---
    [[nodiscard]] int CreateSurface();
    void DestroySurface();
    // Creates the logical device, its queues and every device object on the chosen GPU;
    // the setup may be changed by the swapchain. 0 or a start-up code.
    [[nodiscard]] int CreateGraphicsDevice(DisplaySetup& setup);
    // Waits for the device to be idle, releases every device object, then the device.
    int DestroyGraphicsDevice();
    [[nodiscard]] int CreateSwapchain(DisplaySetup& setup);
    [[nodiscard]] int RecreateSwapchain(DisplaySetup& setup);
    void DestroySwapchainViews();
    void DestroySwapchain();
    void DestroyPresentSemaphores();
    bool HasSwapchain() const { return SwapChain != VK_NULL_HANDLE; }

    // --- pure decisions of the swapchain and the device, shared with the tests ---
    // The requested present mode when offered, else the first offered of mailbox,
    // fifo_relaxed, immediate, fifo; 4 when none is.
    static int32_t ChoosePresentMode(uint32_t presentModeMask, int32_t requested);
    static uint32_t SwapchainImageCount(const VkSurfaceCapabilitiesKHR& caps);
    // The swapchain size from the surface, written into the setup's window and render
    // sizes; where the surface leaves the size to us, the requested size clamped into the
    // surface's limits. False when the size has no area (a minimised window).
    static bool ResolveSwapchainExtent(const VkSurfaceCapabilitiesKHR& caps, DisplaySetup& setup);
    // A supersampled scene above the GPU's largest image falls back to no anti-aliasing,
    // written back with one line; true when it did.
    static bool LimitSupersampling(DisplaySetup& setup, uint32_t maxImageDimension);
    // Anti-aliasing and upscaling modes the GPU cannot offer fall back to none.
    static void ReconcileModes(DisplaySetup& setup, uint32_t aaModeMask, uint32_t upscalingModeMask);
    // 0 with `chosen` set, 218 without formats, 219 (logged) without an acceptable one.
    static int ChooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats, VkSurfaceFormatKHR& chosen);

    // --- frames ---
    static VkSemaphore CreateSemaphore();
    // A call saw VK_ERROR_DEVICE_LOST: the frame road rebuilds the device before the next frame.
    static void RaiseDeviceLost();
    uint32_t GetFrameIndex() const { return frameIndex_.load(std::memory_order_acquire); }
    void SetFrameIndex(uint32_t index) { frameIndex_.store(index, std::memory_order_release); }
    // Hand GPU objects to the current frame's release lists, from any thread; the caller's
    // handle is emptied. They go when that frame slot comes round again after its fence.
    void DeferDestroyBuffer(VkBuffer& buffer);
    void DeferDestroyImageView(VkImageView& view);
    void DeferDestroyImage(VkImage& image);
    void DeferFreeMemory(VkDeviceMemory& memory);
    void DeferFree(GfxMemoryAllocation& allocation);
    void DeferReleaseAllocation(BufferPoolSlot& slot);
    void DeferFreeDescriptorSet(VkDescriptorSet& set);

    // --- pooled buffer slots (zyngfx/be/videobememory.cpp) ---
    // The size class of `size` bytes: the first whose slot is larger; -1 above them all.
    static int32_t BufferSizeClass(uint64_t size);
    // A slot for element size x count bytes; false for a size no class holds (also a
    // product beyond 64 bits) or a block that cannot be made.
    [[nodiscard]] bool AllocateBufferPoolSlot(const GfxBufferDesc& desc, MemoryClass memoryClass, BufferPoolSlot& slot);
    // Once a frame: empty blocks at the end of each class go.
    void TrimBufferPools();
    void DestroyBufferPools();
    size_t CountBufferPoolBlocks(int32_t sizeClass);
    void ReleaseFrameObjects(uint32_t frame);
    void ReleaseAllFrameObjects();
    size_t GetPendingReleaseCount(uint32_t frame);

    // --- frame descriptor table (zyngfx/be/videobedescriptors.cpp) ---
    // Frame start: rewrites the current frame's table from scratch: the samplers, and every
    // input attachment and image slot without a texture shows `defaultView` (render target
    // 1) in `defaultLayout`; each texture of the handle table that is ready to be read
    // shows at its slot. Starts the frame's per-frame slots after the table's textures.
    void RebuildFrameDescriptorTable(VkImageView defaultView, VkImageLayout defaultLayout,
                                     const TextureHandleTable& textures);
    // Writes one slot of the current frame's table; false (nothing written) for a slot past it.
    bool WriteDescriptorSlot(uint32_t slot, VkImageLayout layout, VkImageView first, VkImageView second, bool storage);
    // Only for a shader-readable layout.
    bool TryWriteDescriptorSlot(uint32_t slot, VkImageLayout layout, VkImageView first, VkImageView second,
                                bool storage);
    // base + offset, or 0xFFFFFFFF when the layout is not shader-readable or the slot is past the table.
    uint32_t WriteDescriptorSlotAt(uint32_t base, uint32_t offset, VkImageLayout layout, VkImageView first,
                                   VkImageView second, bool storage);
    // A per-frame slot written with the views; -1 for an unreadable layout or a full table.
    int32_t RegisterTransientTexture(VkImageLayout layout, VkImageView first, VkImageView second, bool storage);

    FrameDescriptorTable FrameTable;

    // Uniform blocks of a frame: A per-view constants (set 1), B per-draw transforms (set 3),
    // C material constants (set 4), D large material constants (set 4).
    UBOPool UBOPools[4];
    void CreateUBOPools();
    void DestroyUBOPools();

    // --- GPU memory budget (zyngfx/be/videobememory.cpp) ---
    // Recomputes what the heaps may fill from the pools and the driver's budget.
    void UpdateMemoryBudget();
    // Reserves a new heap's bytes at a location (0 device-local, 1 host); false when they
    // would reach what is available.
    [[nodiscard]] bool ReserveHeapBudget(int location, uint64_t bytes);
    // The driver's memory figures with the budgets smoothed over about a minute.
    void QueryMemoryBudget(VkPhysicalDeviceMemoryProperties2& properties,
                           VkPhysicalDeviceMemoryBudgetPropertiesEXT& budget);
    // The frame end saw the GPU fall behind: shown for 3 s, raised again at most every 300 s.
    void RaiseGPUPressureWarning();
    // The first memory type in `typeBits` with all `required` flags.
    bool FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags required, uint32_t& index) const;

    MemoryBudget Budget;
    ZynLib::Mutex BudgetLock;
    uint64_t DedicatedTextureBytes = 0;   // render textures with memory of their own
    struct PressureWarning {
        bool On = false;
        bool Showing = false;
        double LastRaise = -1.0e9;
        double LastRefresh = -1.0;
    } GPUPressureWarning;

    // Instance extension flags.
    bool ExtSurface = false, ExtXlibSurface = false, ExtXcbSurface = false, ExtWaylandSurface = false;
    bool ExtPhysicalDeviceProperties2 = false, ExtSurfaceCapabilities2 = false;
    ExtensionHelper InstanceExtensions;

    // Instance-level entry points: the back end calls these, never the loader's exports.
    PFN_vkGetPhysicalDeviceSurfaceSupportKHR fpGetPhysicalDeviceSurfaceSupportKHR = nullptr;
    PFN_vkGetPhysicalDeviceSurfaceFormatsKHR fpGetPhysicalDeviceSurfaceFormatsKHR = nullptr;
    PFN_vkCreateSwapchainKHR fpCreateSwapchainKHR = nullptr;
    PFN_vkDestroySwapchainKHR fpDestroySwapchainKHR = nullptr;
    PFN_vkGetSwapchainImagesKHR fpGetSwapchainImagesKHR = nullptr;
    PFN_vkGetPhysicalDeviceSurfaceCapabilitiesKHR fpGetPhysicalDeviceSurfaceCapabilitiesKHR = nullptr;
    PFN_vkGetPhysicalDeviceSurfacePresentModesKHR fpGetPhysicalDeviceSurfacePresentModesKHR = nullptr;
    PFN_vkQueuePresentKHR fpQueuePresentKHR = nullptr;
    PFN_vkAcquireNextImageKHR fpAcquireNextImageKHR = nullptr;

    PhysicalDeviceInfo PhysicalDevice;   // copy of the chosen GPU's record
    VkFormat SurfaceFormat = VK_FORMAT_UNDEFINED;
    VkColorSpaceKHR SurfaceColorSpace = VK_COLOR_SPACE_MAX_ENUM_KHR;
    std::string DriverText;   // of the GPU the choice looked at first

    VkSwapchainKHR SwapChain = VK_NULL_HANDLE;
    std::vector<SwapChainImage> SwapChainImages;
    uint32_t SwapChainImageIndex = 0;
    VkExtent2D SwapChainExtent{0, 0};
    std::vector<VkSemaphore> PresentSemaphores;

private:
    friend int InitGraphicsApi(bool checkDriver);
    void LoadInstanceEntryPoints();

    VkInstance instance_ = VK_NULL_HANDLE;
    bool shaderToolsStarted_ = false;
    bool checkDriver_ = true;
    bool gpuListBuilt_ = false;
    std::vector<std::unique_ptr<PhysicalDeviceInfo>> gpus_;
    std::vector<VkLayerProperties> layers_;
    std::atomic<uint32_t> frameIndex_{0};
    FrameReleaseLists releaseLists_[2];
    template <typename T>
    void Defer(std::vector<T> FrameReleaseLists::*list, T& item);
    void FreeBufferPoolSlot(BufferPoolSlot& slot);

    static constexpr int32_t kBufferSizeClasses = 12;
    ZynLib::Mutex sizeClassLock_;
    std::vector<std::unique_ptr<BufferPool>> sizeClasses_[kBufferSizeClasses];
};

// Starts the run-time shader tools and creates the Vulkan instance with the window
// system's surface extensions. 0, or 201, 202, 203, 205, 206.
[[nodiscard]] int InitGraphicsApi(bool checkDriver);

}  // namespace ZynGfx
