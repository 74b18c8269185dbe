// zyngfx/be/commandbuffer.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>

namespace ZynGfx {

// The command recording context: one Vulkan command buffer from one of the two command
// pools (0 graphics, 1 transfer), with the state it has bound so that repeated binds of
// the same state record nothing.
class CommandBuffer {
public:
    // Allocates the Vulkan command buffer from command pool `pool`; fatal on failure.
    void Allocate(uint32_t pool);
    // Returns it to its pool; nothing when none is allocated.
    void Free();
    // Resets and begins recording (one-time submit). Clears the bind cache.
    void Begin();
    void End();

    VkCommandBuffer Get() const { return cb_; }
    bool IsAllocated() const { return cb_ != VK_NULL_HANDLE; }

    // One image barrier on the colour aspect, mip 0 and layer 0, between all-command stages.
    void ImageBarrier(VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout, VkAccessFlags srcAccess,
                      VkAccessFlags dstAccess);
    void BeginRenderPass(VkRenderPass pass, VkFramebuffer framebuffer, VkExtent2D extent);
    void EndRenderPass();
    // Records the viewport unless it is the one recorded last.
    void SetViewport(float x, float y, float width, float height, float minDepth, float maxDepth);
    // Clears colour attachment 0 of the current render pass over `extent`.
    void ClearColourAttachment(const float rgba[4], VkExtent2D extent);
    // Forgets the bound state: the next bind of anything records again.
    void ResetBindCache();

    // Commands recorded since the last Begin (the bind cache's effect is measured by it).
    uint32_t GetRecordedCommands() const { return recorded_; }

private:
    VkCommandBuffer cb_ = VK_NULL_HANDLE;
    uint32_t pool_ = 0;
    uint32_t recorded_ = 0;
    bool viewportValid_ = false;
    VkViewport viewport_{};
};

}  // namespace ZynGfx
