// zyngfx/be/commandbuffer.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>

#include "zynlib/assets/asset.h"

namespace ZynGfx {

struct FBOHelp;
struct GPUTexture;
struct Matrix4;
struct PipelineKey;
struct RenderFBO;
class ShaderD3D;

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
    // Every colour target up to the last one (and the depth target with `withDepth`).
    void PrepareFBOForSampling(RenderFBO& fbo, bool withDepth);
    // A 2D texture into mip 0 of one layer of a layered one (copied for equal formats, else
    // blitted at equal extent). A destination without further mips ends ready for sampling;
    // one with mips stays in the transfer layout for the caller's mip generation.
    void CopyIntoLayer(GPUTexture& src, GPUTexture& dst, uint32_t layer);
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
    // The present pass, on the swapchain image's framebuffer.
    void BeginRenderPass(VkRenderPass pass, VkFramebuffer framebuffer, VkExtent2D extent);
    // A pass on a framebuffer object: every attachment is moved to the layout the render
    // pass expects, missing render passes and framebuffers are made, the bind cache is
    // emptied. False (nothing recorded) when the object cannot be made complete.
    bool BeginRenderPass(const FBOHelp& help);
    bool BeginRenderPass(RenderFBO* fbo, int32_t flags);
    // Ends the pass, forgets its FBO and empties the bind cache.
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

    void SetScissor(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t index);

    // --- shader selection and draws ---
    // Selects the shader asset `id` (loading it when `wait`), holding a counted reference
    // until another replaces it. False, with no shader selected, when the id does not
    // resolve or the shader is not ready.
    bool SelectShader(ZynLib::AssetID id, bool wait);
    // Selects a shader object directly (a counted reference is taken); null deselects.
    void SelectShader(ShaderD3D* shader);
    ShaderD3D* GetShader() const { return shader_; }
    // Whether the selected shader is compiled; with `wait` polls until it is, for at most
    // the pipeline wait limit. A shader flagged as an override is never ready.
    bool IsShaderReady(bool wait);
    // Whether the selected shader has a pipeline for the key (with the current FBO); with
    // `wait` polls every millisecond until it does, for at most the pipeline wait limit,
    // then logs one line and answers false.
    bool RequestPipeline(int32_t primitiveType, int32_t declaration, int32_t blendMode, int32_t stateBlock,
                         bool wait);
    // A draw without vertex buffers through the selected shader: the pipeline of the quad
    // key, bound when it differs from the bound one, then `vertexCount` vertices. False
    // (nothing recorded) while the pipeline does not exist; with `wait` as RequestPipeline.
    bool DrawQuad(int32_t blendMode, int32_t stateBlock, uint32_t vertexCount, bool wait);
    // The framebuffer object being recorded into; null for the present pass.
    RenderFBO* FBO = nullptr;

    // How long a waiting pipeline or shader request polls before it gives up and the
    // draw is skipped; never for ever, so a pipeline that cannot be made cannot hang a frame.
    static void SetPipelineWaitLimit(uint32_t milliseconds);
    static uint32_t GetPipelineWaitLimit();

    // --- object constants (set 3): one block of uniform pool B per call, bound at once ---
    // The mesh flags of the selected mesh; the no-mesh value until meshes are selected here.
    uint32_t GetMeshFlags() const;
    bool WriteTransformConstants(const Matrix4& world, const Matrix4& clip, const float vector[4], uint32_t flags,
                                 float scalar);
    bool SetConstantsVector(const float vector[4], float scalar);
    bool SetClipTransform(const Matrix4& clip, float scalar);
    bool SetClipTransformWithFlags(const Matrix4& clip, uint32_t flags, float scalar);
    bool SetTransforms(const Matrix4& world, const Matrix4& clip, float scalar);
    bool SetTransformsWithFlags(const Matrix4& world, const Matrix4& clip, uint32_t flags, float scalar);

    // Clear values handed to the last framebuffer-object begin.
    uint32_t GetLastClearCount() const { return lastClearCount_; }

    // Commands recorded since the last Begin (the bind cache's effect is measured by it).
    uint32_t GetRecordedCommands() const { return recorded_; }

private:
    void Barrier(const GPUTexture& texture, VkImageLayout oldLayout, VkAccessFlags oldAccess, VkImageLayout layout,
                 VkAccessFlags access, const VkImageSubresourceRange& range, VkPipelineStageFlags srcStages,
                 VkPipelineStageFlags dstStages);
    // Copy (false) or resolve (true) of mip 0, all layers.
    void CopyOrResolve(GPUTexture& src, GPUTexture& dst, bool resolve);

    // The pipeline of the key for the selected shader, polling as RequestPipeline does.
    VkPipeline FindPipeline(const PipelineKey& key, bool wait, const char* operation);

    VkCommandBuffer cb_ = VK_NULL_HANDLE;
    ShaderD3D* shader_ = nullptr;
    uint32_t lastClearCount_ = 0;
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
