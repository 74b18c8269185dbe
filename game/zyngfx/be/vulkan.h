// zyngfx/be/vulkan.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>

#include <vector>

#include "zyngfx/be/bindlesslayout.h"
#include "zyngfx/be/framecontext.h"
#include "zyngfx/be/gfxdescriptorset.h"
#include "zyngfx/be/gfxmemory.h"
#include "zyngfx/be/queuerecord.h"
#include "zyngfx/displaysetup.h"
#include "zynlib/core/mutex.h"

namespace ZynGfx {

class CDHelper;
struct GfxBufferDesc;

// What lives as long as the logical device: queues, command pools, the present render
// pass and the two frames in flight. Filled by device creation, emptied by teardown,
// possibly many times (device loss).
class Vulkan {
public:
    static constexpr int FramesInFlight = 2;

    // The one device object of the process.
    static Vulkan& Get();
    static VkDevice GetDevice() { return Get().Device; }
    static VkPipelineCache GetPipelineCache() { return Get().PipelineCache; }

    // Creates the device objects on the created device; 0 or the failing step's code, with
    // the undo actions of what was made collected in `undo`.
    [[nodiscard]] int CreateGlobal(DisplaySetup& setup, CDHelper& undo);
    // Releases every device object; the device itself stays.
    void DestroyDeviceObjects();

    // Submits one command buffer without semaphores on queue `queue` (0 graphics, 1
    // transfer), optionally with a fence. False (logged) when the driver refuses.
    [[nodiscard]] bool SubmitQueue(int queue, CommandBuffer& cb);
    [[nodiscard]] bool SubmitQueue(CommandBuffer& cb, VkFence fence, int queue);
    // Waits until the queue is idle; false when it has no queue or the wait fails.
    bool WaitQueueIdle(int queue);
    // The queue record that really owns queue `queue`'s queue, and its lock.
    int ResolveQueue(int queue) const { return Queues[queue].Alias == QueueRecord::OwnQueue ? queue : Queues[queue].Alias; }
    ZynLib::Mutex& QueueLock(int queue) { return QueueLocks[ResolveQueue(queue)]; }

    FrameContext& GetFrame(uint32_t index) { return Frames[index]; }

    // --- descriptors (zyngfx/be/vulkandescriptors.cpp) ---
    enum PipelineLayout : int32_t { PIPELINE_LAYOUT_DIRECT, PIPELINE_LAYOUT_ENUMSIZE };
    static constexpr uint32_t kShaderDescriptorSets = 99804;
    static constexpr uint32_t kDescPoolSets = 295424;
    // The set layouts (set 0 the frame's table sized for this device, sets 1-5 from their
    // descriptions) and the shared pipeline layout: 0, or 243 without a set 0 layout.
    [[nodiscard]] int CreatePipelineLayouts();
    // The per-draw, general and table pools, each sized by what is allocated from it.
    void CreateDescriptorPools();
    void DestroyDescriptorObjects();
    // One per-draw set of description `index`; group 0 is the only group.
    VkDescriptorSet AllocateDescriptorSet(int32_t group, int32_t index);
    // At once and under the pool lock; sets a frame in flight may read go through
    // VideoBE::DeferFreeDescriptorSet instead. The handle is emptied.
    void FreeDescriptorSet(VkDescriptorSet& set);
    // What `maxSets` per-draw sets of these descriptions can ask of a pool, per kind.
    static std::vector<VkDescriptorPoolSize> ShaderPoolSizes(const GfxDescriptorSetDesc* descriptions, uint32_t count,
                                                             uint32_t maxSets);

    // The render device's samplers, one per Sampler value, made with the device.
    void CreateSamplers();
    void DestroySamplers();
    VkSampler Samplers[BindlessLayout::kSamplers] = {};

    GfxDescriptorSetDesc SetDescriptions[6];
    uint32_t SetDescriptionCount = 0;
    BindlessLayout Bindless;
    VkDescriptorSetLayout BindlessSetLayout = VK_NULL_HANDLE;
    VkPipelineLayout PipelineLayouts[PIPELINE_LAYOUT_ENUMSIZE] = {VK_NULL_HANDLE};
    VkDescriptorPool ShaderDescriptorPool = VK_NULL_HANDLE;
    VkDescriptorPool DescPool = VK_NULL_HANDLE;
    VkDescriptorPool BindlessDescPool = VK_NULL_HANDLE;
    ZynLib::Mutex DescPoolLock;

    // --- GPU memory (zyngfx/be/vulkanmemory.cpp) ---
    struct MemoryClassInfo {
        GfxMemoryPool* Pool = nullptr;   // own pool, or null for the type pool
        uint32_t TypeBits = ~0u;         // types still acceptable
        int32_t TypeIndex = -1;
        int32_t HeapIndex = -1;
        uint8_t OutOfMemory = 0;
    };
    // Chooses the memory type of every class by probing buffers and images: 0, 242 when a
    // required class has no type, 239 when static meshes cannot join the texture heap.
    [[nodiscard]] int InitMemoryClasses();
    // Makes the two own pools (static textures, static meshes) and sizes every pool from
    // the GPU's memory.
    void InitMemoryPools();
    GfxMemoryPool* GetMemoryPool(MemoryClass memoryClass);
    // Places the requirements' size in the pool's heaps, creating a heap within the budget
    // when none has room. False when it cannot; the caller decides.
    [[nodiscard]] bool Alloc(GfxMemoryPool* pool, GfxMemoryAllocation& allocation, MemoryClass memoryClass,
                             const VkMemoryRequirements& requirements);
    // The entry points by class: each sets the class's OutOfMemory when nothing could be
    // placed. None binds; the caller binds at the allocation's aligned offset.
    [[nodiscard]] bool AllocMemory(GfxMemoryAllocation& allocation, MemoryClass memoryClass,
                                   const VkMemoryRequirements& requirements);
    [[nodiscard]] bool AllocBufferMemory(GfxMemoryAllocation& allocation, VkBuffer buffer, MemoryClass memoryClass);
    [[nodiscard]] bool AllocImageMemory(GfxMemoryAllocation& allocation, MemoryClass memoryClass, VkImage image);
    // The class's pool; an unassigned pool takes `statCategory` (2 leaves it).
    GfxMemoryPool* GetMemoryPool(MemoryClass memoryClass, uint8_t statCategory);
    // A buffer with its memory bound; null (nothing left behind) when either cannot be made.
    VkBuffer CreateBuffer(GfxMemoryAllocation& allocation, MemoryClass memoryClass, const GfxBufferDesc& desc,
                          const char* name);
    // At once: only for buffers no frame in flight still reads (else VideoBE::DeferFree).
    void DestroyBuffer(GfxMemoryAllocation& allocation) { allocation.DestroyBuffer(); }
    // Once a frame: heaps without allocations go back to the driver.
    void TrimMemoryPools();
    // Device teardown: every heap is freed.
    void ClearMemoryPools();
    // The pure part of pool sizing: the heap size of a class for a GPU with `videoMemoryMB`.
    static uint64_t ClassHeapSize(MemoryClass memoryClass, uint64_t videoMemoryMB, bool dedicatedAllocation);

    MemoryClassInfo MemoryClasses[kMemoryClassCount];
    GfxMemoryPool TypePools[32];
    std::unique_ptr<GfxMemoryPool> OwnPools[2];   // static textures, static meshes
    int32_t TextureHeapIndex = -1;
    int32_t StagingHeapIndex = -1;
    uint8_t MeshMemoryIsHost = 0;
    bool HasDownloadMemory = false;

    QueueRecord Queues[2];
    ZynLib::Mutex QueueLocks[2];
    uint32_t QueueFamilyIndices[2] = {0, 0};
    uint32_t QueueFamilyCount = 0;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkDevice Device = VK_NULL_HANDLE;
    VkPipelineCache PipelineCache = VK_NULL_HANDLE;
    VkCommandPool CommandPools[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkRenderPass PresentRP = VK_NULL_HANDLE;
    FrameContext Frames[FramesInFlight];

private:
    // The device's pipeline cache from "pipelinecache.bin" when it fits the GPU, else empty;
    // none while the shader cache is off.
    void CreatePipelineCache();
    // Writes the cache file and destroys the cache.
    void SaveAndDestroyPipelineCache();
    void CreateMemoryClassBuffer(MemoryClass memoryClass, VkBufferUsageFlags usage, VkMemoryPropertyFlags required);
    void CreateMemoryClassImage(MemoryClass memoryClass, VkFormat format, VkSampleCountFlagBits samples,
                                VkImageUsageFlags usage, VkImageTiling tiling);
    void NarrowTypeBits(MemoryClass memoryClass, uint32_t typeBits, VkMemoryPropertyFlags required);

    [[nodiscard]] bool Submit(int queue, VkCommandBuffer cb, VkFence fence);
    void CreateCommandPools();
    void DestroyCommandPools();
    void CreateFrameObjects();
    void DestroyFrameObjects();
};

}  // namespace ZynGfx
