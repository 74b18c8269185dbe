// zyngfx/be/commandbuffer.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>

namespace ZynGfx {

struct GPUTexture;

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
    // --- image transitions and transfers: the texture's tracked state always describes the
    // last barrier recorded for it ---
    // The whole image to `layout`; nothing when it is there already with `access`, except
    // for storage and general-layout textures, which always get a barrier.
    void TransitionImage(GPUTexture& texture, VkImageLayout layout, VkAccessFlags access,
                         VkPipelineStageFlags srcStages = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                         VkPipelineStageFlags dstStages = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);
    // One mip level of one layer; the texture is tracked per subresource from then on.
    void TransitionSubresource(GPUTexture& texture, uint32_t mip, uint32_t layer, VkImageLayout layout,
                               VkAccessFlags access, VkPipelineStageFlags srcStages = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                               VkPipelineStageFlags dstStages = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);
    void PrepareForSampling(GPUTexture& texture);
    struct Rect {
        int32_t x, y, width, height;
    };
    void BlitImage(GPUTexture& src, GPUTexture& dst, const Rect& srcRect, const Rect& dstRect);
    void BlitImageToRect(GPUTexture& src, GPUTexture& dst, const Rect& dstRect);
    void ResolveImage(GPUTexture& src, GPUTexture& dst);
    void CopyImage(GPUTexture& src, GPUTexture& dst);
    // Resolves a multisampled source into a destination of another sample level, else copies.
    void CopyOrResolveImage(GPUTexture& src, GPUTexture& dst);
    void ClearDepthStencilImage(GPUTexture& texture, uint32_t stencil, float depth);
    void ClearColorImage(GPUTexture& texture, const VkClearColorValue& value);
    void CopyBufferToImage(VkBuffer buffer, VkImage image, const VkBufferImageCopy& region);
    void BeginRenderPass(VkRenderPass pass, VkFramebuffer framebuffer, VkExtent2D extent);
    void EndRenderPass();
    // Records the viewport unless it is the one recorded last.
    void SetViewport(float x, float y, float width, float height, float minDepth, float maxDepth);
    // Clears colour attachment 0 of the current render pass over `extent`.
    void ClearColourAttachment(const float rgba[4], VkExtent2D extent);
    // Forgets the bound state: the next bind of anything records again.
    void ResetBindCache();

    static constexpr uint32_t kSetCount = 6;
    // Binds `set` at `setIndex` of the shared pipeline layout, at the graphics and then the
    // compute bind point, unless it is bound there already. `owner` records who provided
    // it. Returns `setIndex`.
    uint32_t BindSet(uint32_t setIndex, VkDescriptorSet set, const void* owner = nullptr);
    // Binds the graphics pipeline unless it is bound already.
    void BindGraphicsPipeline(VkPipeline pipeline);
    void BindVertexBuffer(VkBuffer buffer, uint32_t binding, VkDeviceSize offset);
    // Kind 1 16-bit, kind 2 32-bit indices.
    void BindIndexBuffer(VkBuffer buffer, int32_t indexKind, VkDeviceSize offset);

    // Commands recorded since the last Begin (the bind cache's effect is measured by it).
    uint32_t GetRecordedCommands() const { return recorded_; }

private:
    void Barrier(const GPUTexture& texture, VkImageLayout oldLayout, VkAccessFlags oldAccess, VkImageLayout layout,
                 VkAccessFlags access, const VkImageSubresourceRange& range, VkPipelineStageFlags srcStages,
                 VkPipelineStageFlags dstStages);
    // Copy (false) or resolve (true) of mip 0, all layers.
    void CopyOrResolve(GPUTexture& src, GPUTexture& dst, bool resolve);

    VkCommandBuffer cb_ = VK_NULL_HANDLE;
    uint32_t pool_ = 0;
    uint32_t recorded_ = 0;
    bool viewportValid_ = false;
    VkViewport viewport_{};
    VkDescriptorSet boundSet_[kSetCount] = {};
    const void* setOwner_[kSetCount] = {};
    bool setProvided_[kSetCount] = {};
    VkPipeline boundGraphicsPipeline_ = VK_NULL_HANDLE;
};

}  // namespace ZynGfx
