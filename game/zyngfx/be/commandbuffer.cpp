// zyngfx/be/commandbuffer.cpp
#include "zyngfx/be/commandbuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "zyngfx/be/framebuffer.h"
#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/objectconstants.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkanreport.h"
#include "zyngfx/shaderd3d.h"
#include "zynlib/assets/assetmanager.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/debuglog.h"

namespace ZynGfx {

namespace {

std::atomic<uint32_t> g_pipelineWaitLimitMs{5000};
// The quad of a full-screen pass: no vertex declaration (VERTEXTYPE_EMPTY), a triangle strip.
constexpr int32_t kEmptyDeclaration = 0;
constexpr int32_t kTriangleStrip = 5;

// Polls `ready` every millisecond for at most the wait limit; true as soon as it holds.
template <typename Ready>
bool PollBounded(Ready ready) {
    const int64_t limitNs = int64_t(g_pipelineWaitLimitMs.load(std::memory_order_relaxed)) * 1000000;
    const int64_t start = ZynLib::GetMonotonicTimeNs();
    while (!ready()) {
        if (ZynLib::GetMonotonicTimeNs() - start >= limitNs)
            return false;
        ZynLib::Sleep(1);
    }
    return true;
}

Matrix4 ZeroMatrix() {
    Matrix4 zero;
    for (auto& row : zero.m)
        for (float& value : row)
            value = 0.0f;
    return zero;
}

}  // namespace

void CommandBuffer::SetPipelineWaitLimit(uint32_t milliseconds) { g_pipelineWaitLimitMs.store(milliseconds); }
uint32_t CommandBuffer::GetPipelineWaitLimit() { return g_pipelineWaitLimitMs.load(); }

void CommandBuffer::Allocate(uint32_t pool) {
    Vulkan& vk = Vulkan::Get();
    auto info = VkStruct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    info.commandPool = vk.CommandPools[pool];
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    ZYN_VK_CHECK(vkAllocateCommandBuffers(vk.Device, &info, &cb_));
    pool_ = pool;
}

void CommandBuffer::Free() {
    if (cb_ == VK_NULL_HANDLE)
        return;
    Vulkan& vk = Vulkan::Get();
    vkFreeCommandBuffers(vk.Device, vk.CommandPools[pool_], 1, &cb_);
    cb_ = VK_NULL_HANDLE;
}

void CommandBuffer::Begin() {
    ZYN_VK_CHECK(vkResetCommandBuffer(cb_, 0));
    auto info = VkStruct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    ZYN_VK_CHECK(vkBeginCommandBuffer(cb_, &info));
    recorded_ = 0;
    ResetBindCache();
}

void CommandBuffer::End() { ZYN_VK_CHECK(vkEndCommandBuffer(cb_)); }

void CommandBuffer::ImageBarrier(VkImage image, VkImageLayout oldLayout, VkImageLayout newLayout,
                                 VkAccessFlags srcAccess, VkAccessFlags dstAccess) {
    auto barrier = VkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
    barrier.srcAccessMask = srcAccess;
    barrier.dstAccessMask = dstAccess;
    barrier.oldLayout = oldLayout;
    barrier.newLayout = newLayout;
    barrier.srcQueueFamilyIndex = 0;
    barrier.dstQueueFamilyIndex = 0;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(cb_, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
    ++recorded_;
}

void CommandBuffer::Barrier(const GPUTexture& texture, VkImageLayout oldLayout, VkAccessFlags oldAccess,
                            VkImageLayout layout, VkAccessFlags access, const VkImageSubresourceRange& range,
                            VkPipelineStageFlags srcStages, VkPipelineStageFlags dstStages) {
    // Storage images are read and written by shaders around every barrier.
    const VkAccessFlags storage = texture.IsStorage() ? VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT : 0;
    auto barrier = VkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
    barrier.srcAccessMask = oldAccess | storage;
    barrier.dstAccessMask = access | storage;
    barrier.oldLayout = oldLayout;
    barrier.newLayout = layout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture.Handle;
    barrier.subresourceRange = range;
    vkCmdPipelineBarrier(cb_, srcStages, dstStages, 0, 0, nullptr, 0, nullptr, 1, &barrier);
    ++recorded_;
}

void CommandBuffer::TransitionImage(GPUTexture& texture, VkImageLayout layout, VkAccessFlags access,
                                    VkPipelineStageFlags srcStages, VkPipelineStageFlags dstStages) {
    if (texture.Handle == VK_NULL_HANDLE)
        return;
    const bool always = texture.LayoutFor(VK_IMAGE_LAYOUT_UNDEFINED) == VK_IMAGE_LAYOUT_GENERAL;
    if (!always && texture.Layout == layout && texture.Access == access)
        return;
    Barrier(texture, texture.Layout, texture.Access, layout, access,
            {texture.GetAspect(), 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS}, srcStages, dstStages);
    texture.Layout = layout;
    texture.Access = access;
}

void CommandBuffer::TransitionSubresource(GPUTexture& texture, uint32_t mip, uint32_t layer, VkImageLayout layout,
                                          VkAccessFlags access, VkPipelineStageFlags srcStages,
                                          VkPipelineStageFlags dstStages) {
    if (texture.Handle == VK_NULL_HANDLE)
        return;
    const uint32_t layers = uint32_t(std::max(texture.Desc.ArrayLayers, 1));
    const size_t count = size_t(std::max(texture.Desc.MipLevels, 1)) * layers;
    if (texture.Layout != GPUTexture::kPerSubresource) {
        texture.Subresources.assign(count, {texture.Layout, texture.Access});
        texture.Layout = GPUTexture::kPerSubresource;
        texture.Access = VkAccessFlags(0x7FFFFFFF);
    }
    const size_t index = size_t(mip) * layers + layer;
    if (index >= texture.Subresources.size())
        return;
    auto& entry = texture.Subresources[index];
    if (entry.first == layout && entry.second == access)
        return;
    Barrier(texture, entry.first, entry.second, layout, access, {texture.GetAspect(), mip, 1, layer, 1}, srcStages,
            dstStages);
    entry = {layout, access};
}

void CommandBuffer::PrepareForSampling(GPUTexture& texture) {
    TransitionImage(texture, texture.LayoutFor(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL), VK_ACCESS_SHADER_READ_BIT);
}

void CommandBuffer::BlitImage(GPUTexture& src, GPUTexture& dst, const Rect& srcRect, const Rect& dstRect) {
    if (src.Handle == VK_NULL_HANDLE || dst.Handle == VK_NULL_HANDLE)
        return;
    TransitionImage(src, src.LayoutFor(VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL), VK_ACCESS_TRANSFER_READ_BIT);
    TransitionImage(dst, dst.LayoutFor(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL), VK_ACCESS_TRANSFER_WRITE_BIT);
    VkImageBlit blit{};
    blit.srcSubresource = {src.GetAspect(), 0, 0, uint32_t(std::max(src.Desc.ArrayLayers, 1))};
    blit.srcOffsets[0] = {srcRect.x, srcRect.y, 0};
    blit.srcOffsets[1] = {srcRect.x + srcRect.width, srcRect.y + srcRect.height, 1};
    blit.dstSubresource = blit.srcSubresource;
    blit.dstOffsets[0] = {dstRect.x, dstRect.y, 0};
    blit.dstOffsets[1] = {dstRect.x + dstRect.width, dstRect.y + dstRect.height, 1};
    vkCmdBlitImage(cb_, src.Handle, src.Layout, dst.Handle, dst.Layout, 1, &blit, VK_FILTER_LINEAR);
    ++recorded_;
}

void CommandBuffer::BlitImageToRect(GPUTexture& src, GPUTexture& dst, const Rect& dstRect) {
    BlitImage(src, dst, {0, 0, src.Desc.Width, src.Desc.Height}, dstRect);
}

void CommandBuffer::CopyOrResolve(GPUTexture& src, GPUTexture& dst, bool resolve) {
    if (src.Handle == VK_NULL_HANDLE || dst.Handle == VK_NULL_HANDLE)
        return;
    TransitionImage(src, src.LayoutFor(VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL), VK_ACCESS_TRANSFER_READ_BIT);
    TransitionImage(dst, dst.LayoutFor(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL), VK_ACCESS_TRANSFER_WRITE_BIT);
    const VkImageSubresourceLayers layers{src.GetAspect(), 0, 0, uint32_t(std::max(src.Desc.ArrayLayers, 1))};
    const VkExtent3D extent{uint32_t(dst.Desc.Width), uint32_t(dst.Desc.Height), 1};
    if (resolve) {
        const VkImageResolve region{layers, {0, 0, 0}, layers, {0, 0, 0}, extent};
        vkCmdResolveImage(cb_, src.Handle, src.Layout, dst.Handle, dst.Layout, 1, &region);
    } else {
        const VkImageCopy region{layers, {0, 0, 0}, layers, {0, 0, 0}, extent};
        vkCmdCopyImage(cb_, src.Handle, src.Layout, dst.Handle, dst.Layout, 1, &region);
    }
    ++recorded_;
}

void CommandBuffer::ResolveImage(GPUTexture& src, GPUTexture& dst) { CopyOrResolve(src, dst, true); }
void CommandBuffer::CopyImage(GPUTexture& src, GPUTexture& dst) { CopyOrResolve(src, dst, false); }

void CommandBuffer::CopyOrResolveImage(GPUTexture& src, GPUTexture& dst) {
    const bool multisampled = src.Desc.GetSamples() != VK_SAMPLE_COUNT_1_BIT;
    CopyOrResolve(src, dst, multisampled && src.Desc.GetSamples() != dst.Desc.GetSamples());
}

void CommandBuffer::ClearDepthStencilImage(GPUTexture& texture, uint32_t stencil, float depth) {
    if (texture.Handle == VK_NULL_HANDLE)
        return;
    const VkImageLayout layout = texture.LayoutFor(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    TransitionImage(texture, layout, VK_ACCESS_TRANSFER_WRITE_BIT);
    const VkClearDepthStencilValue value{depth, stencil};
    const VkImageSubresourceRange range{texture.GetAspect(), 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
    vkCmdClearDepthStencilImage(cb_, texture.Handle, layout, &value, 1, &range);
    ++recorded_;
}

void CommandBuffer::ClearColorImage(GPUTexture& texture, const VkClearColorValue& value) {
    if (texture.Handle == VK_NULL_HANDLE)
        return;
    const VkImageLayout layout = texture.LayoutFor(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    TransitionImage(texture, layout, VK_ACCESS_TRANSFER_WRITE_BIT);
    const VkImageSubresourceRange range{texture.GetAspect(), 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
    vkCmdClearColorImage(cb_, texture.Handle, layout, &value, 1, &range);
    ++recorded_;
}

void CommandBuffer::CopyBufferToImage(VkBuffer buffer, VkImage image, const VkBufferImageCopy& region) {
    vkCmdCopyBufferToImage(cb_, buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    ++recorded_;
}

void CommandBuffer::BeginRenderPass(VkRenderPass pass, VkFramebuffer framebuffer, VkExtent2D extent) {
    auto info = VkStruct<VkRenderPassBeginInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO);
    info.renderPass = pass;
    info.framebuffer = framebuffer;
    info.renderArea = {{0, 0}, extent};
    vkCmdBeginRenderPass(cb_, &info, VK_SUBPASS_CONTENTS_INLINE);
    ++recorded_;
}

void CommandBuffer::EndRenderPass() {
    vkCmdEndRenderPass(cb_);
    ++recorded_;
    FBO = nullptr;
    ResetBindCache();
}

bool CommandBuffer::BeginRenderPass(RenderFBO* fbo, int32_t flags) { return BeginRenderPass(FBOHelp(fbo, flags)); }

bool CommandBuffer::BeginRenderPass(const FBOHelp& help) {
    RenderFBO* fbo = help.FBO;
    if (!fbo)
        return false;
    FBOHelp base(fbo, 0);
    base.GeneralLayouts = help.GeneralLayouts;
    if (fbo->GetOrCreateRenderPass(base) == VK_NULL_HANDLE || fbo->GetOrCreateRenderPass(help) == VK_NULL_HANDLE)
        return false;
    const VkFramebuffer framebuffer = fbo->GetFramebuffer(help);
    if (framebuffer == VK_NULL_HANDLE)
        return false;

    const bool general = help.GeneralLayouts || fbo->SelfDependency;
    const GPUTexture* last = nullptr;
    if (GPURenderTexture* depth = fbo->DepthRT) {
        GPUTexture& texture = *depth->Texture;
        if (general)
            TransitionImage(texture, VK_IMAGE_LAYOUT_GENERAL, VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT);
        else if (help.DepthBits() != 12)
            TransitionImage(texture, texture.LayoutFor(VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL),
                            VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT);
        else
            TransitionImage(texture, texture.LayoutFor(VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL),
                            VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT);
        last = &texture;
    }
    for (int slot = 0; slot < RenderFBO::kSlots; ++slot) {
        if (GPURenderTexture* colour = fbo->ColorRT[slot]) {
            GPUTexture& texture = *colour->Texture;
            if (!help.KeepLayouts)
                TransitionImage(texture,
                                general ? VK_IMAGE_LAYOUT_GENERAL
                                        : texture.LayoutFor(VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL),
                                VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
            last = &texture;
        } else if (GPURenderTexture* input = fbo->InputRT[slot]) {
            GPUTexture& texture = *input->Texture;
            if (!help.KeepLayouts)
                TransitionImage(texture, general ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                VK_ACCESS_COLOR_ATTACHMENT_READ_BIT);
            last = &texture;
        }
    }

    VkClearValue clears[1 + RenderFBO::kSlots] = {};
    uint32_t clearCount = 0;
    const uint32_t first = fbo->DepthRT ? 1 : 0;
    if (fbo->DepthRT)
        clears[0].depthStencil = {help.ClearDepth, 0};
    for (uint32_t i = first; i < std::size(clears); ++i)
        for (int c = 0; c < 4; ++c)
            clears[i].color.float32[c] = help.ClearColor[c];
    if (help.ColourBits() == 1)
        clearCount = uint32_t(fbo->ColorRTCount()) + first;
    else if (fbo->DepthRT && help.DepthBits() == 4)
        clearCount = 1;

    VkExtent2D extent{1, 1};
    if (last) {
        extent.width = std::max(uint32_t(last->Desc.Width) >> help.MipLevel, 1u);
        extent.height = std::max(uint32_t(last->Desc.Height) >> help.MipLevel, 1u);
    }
    auto info = VkStruct<VkRenderPassBeginInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO);
    info.renderPass = fbo->GetRenderPass(help.Flags);
    info.framebuffer = framebuffer;
    info.renderArea = {{0, 0}, extent};
    info.clearValueCount = clearCount;
    info.pClearValues = clears;
    vkCmdBeginRenderPass(cb_, &info, VK_SUBPASS_CONTENTS_INLINE);
    ++recorded_;
    FBO = fbo;
    ResetBindCache();
    lastClearCount_ = clearCount;
    return true;
}

void CommandBuffer::SetViewport(float x, float y, float width, float height, float minDepth, float maxDepth) {
    const VkViewport viewport{x, y, width, height, minDepth, maxDepth};
    if (viewportValid_ && std::memcmp(&viewport, &viewport_, sizeof viewport) == 0)
        return;
    vkCmdSetViewport(cb_, 0, 1, &viewport);
    viewport_ = viewport;
    viewportValid_ = true;
    ++recorded_;
}

void CommandBuffer::ClearColourAttachment(const float rgba[4], VkExtent2D extent) {
    VkClearAttachment attachment{};
    attachment.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    attachment.colorAttachment = 0;
    std::memcpy(attachment.clearValue.color.float32, rgba, sizeof(float) * 4);
    const VkClearRect rect{{{0, 0}, extent}, 0, 1};
    vkCmdClearAttachments(cb_, 1, &attachment, 1, &rect);
    ++recorded_;
}

void CommandBuffer::ResetBindCache() {
    viewportValid_ = false;
    std::fill(std::begin(boundSet_), std::end(boundSet_), VkDescriptorSet(VK_NULL_HANDLE));
    std::fill(std::begin(setOwner_), std::end(setOwner_), nullptr);
    boundGraphicsPipeline_ = VK_NULL_HANDLE;
}

uint32_t CommandBuffer::BindSet(uint32_t setIndex, VkDescriptorSet set, const void* owner) {
    if (setIndex >= kSetCount)
        return setIndex;
    setProvided_[setIndex] = true;
    if (owner)
        setOwner_[setIndex] = owner;
    if (set == boundSet_[setIndex])
        return setIndex;
    boundSet_[setIndex] = set;
    const VkPipelineLayout layout = Vulkan::Get().PipelineLayouts[Vulkan::PIPELINE_LAYOUT_DIRECT];
    vkCmdBindDescriptorSets(cb_, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, setIndex, 1, &set, 0, nullptr);
    vkCmdBindDescriptorSets(cb_, VK_PIPELINE_BIND_POINT_COMPUTE, layout, setIndex, 1, &set, 0, nullptr);
    recorded_ += 2;
    return setIndex;
}

void CommandBuffer::BindGraphicsPipeline(VkPipeline pipeline) {
    if (pipeline == boundGraphicsPipeline_)
        return;
    boundGraphicsPipeline_ = pipeline;
    vkCmdBindPipeline(cb_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    ++recorded_;
}

void CommandBuffer::BindVertexBuffer(VkBuffer buffer, uint32_t binding, VkDeviceSize offset) {
    vkCmdBindVertexBuffers(cb_, binding, 1, &buffer, &offset);
    ++recorded_;
}

void CommandBuffer::BindIndexBuffer(VkBuffer buffer, int32_t indexKind, VkDeviceSize offset) {
    vkCmdBindIndexBuffer(cb_, buffer, offset, indexKind == 1 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    ++recorded_;
}

}  // namespace ZynGfx

namespace ZynGfx {

void CommandBuffer::SetScissor(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t index) {
    const VkRect2D rect{{x, y}, {width, height}};
    vkCmdSetScissor(cb_, index, 1, &rect);
    ++recorded_;
}

void CommandBuffer::SelectShader(ShaderD3D* shader) {
    if (shader)
        shader->AddRef();
    if (shader_)
        shader_->Release();
    shader_ = shader;
    std::fill(std::begin(setProvided_) + 2, std::end(setProvided_), false);
}

bool CommandBuffer::SelectShader(ZynLib::AssetID id, bool wait) {
    AssetManager* manager = AssetManager::GetInstance();
    ZynLib::Asset* asset = manager ? manager->GetAssetIntern(id, wait, 0) : nullptr;
    SelectShader(dynamic_cast<ShaderD3D*>(asset));
    if (shader_ && IsShaderReady(wait))
        return true;
    SelectShader(nullptr);
    return false;
}

bool CommandBuffer::IsShaderReady(bool wait) {
    ShaderD3D* shader = shader_;
    if (!shader || shader->HasFlag(ShaderFlags::SHADERFLAG_OVERRIDE))
        return false;
    if (shader->IsCompiled())
        return true;
    if (!wait)
        return false;
    if (PollBounded([shader] { return shader->IsCompiled() || shader->GetErrorBits() != 0; }) && shader->IsCompiled())
        return true;
    Debug::Error("CommandBuffer::IsShaderReady(): shader '%s' not compiled after %u ms", shader->GetLoadName().c_str(),
                 GetPipelineWaitLimit());
    return false;
}

VkPipeline CommandBuffer::FindPipeline(const PipelineKey& key, bool wait, const char* operation) {
    ShaderD3D* shader = shader_;
    if (!shader)
        return VK_NULL_HANDLE;
    VkPipeline pipeline = shader->GetPipeline(key);
    if (pipeline != VK_NULL_HANDLE || !wait)
        return pipeline;
    if (PollBounded([&] { return (pipeline = shader->GetPipeline(key)) != VK_NULL_HANDLE; }))
        return pipeline;
    Debug::Error("CommandBuffer::%s(): no pipeline of shader '%s' after %u ms, draw skipped", operation,
                 shader->GetLoadName().c_str(), GetPipelineWaitLimit());
    return VK_NULL_HANDLE;
}

bool CommandBuffer::RequestPipeline(int32_t primitiveType, int32_t declaration, int32_t blendMode,
                                    int32_t stateBlock, bool wait) {
    PipelineKey key;
    key.PrimitiveType = primitiveType;
    key.VertexDeclaration = declaration;
    key.BlendMode = blendMode;
    key.StateBlock = stateBlock;
    key.Framebuffer = FBO;
    return FindPipeline(key, wait, "RequestPipeline") != VK_NULL_HANDLE;
}

bool CommandBuffer::DrawQuad(int32_t blendMode, int32_t stateBlock, uint32_t vertexCount, bool wait) {
    PipelineKey key;
    key.PrimitiveType = kTriangleStrip;
    key.VertexDeclaration = kEmptyDeclaration;
    key.BlendMode = blendMode;
    key.StateBlock = stateBlock;
    key.Framebuffer = FBO;
    const VkPipeline pipeline = FindPipeline(key, wait, "DrawQuad");
    if (pipeline == VK_NULL_HANDLE)
        return false;
    BindGraphicsPipeline(pipeline);
    vkCmdDraw(cb_, vertexCount, 1, 0, 0);
    ++recorded_;
    return true;
}

}  // namespace ZynGfx

namespace ZynGfx {

uint32_t CommandBuffer::GetMeshFlags() const { return ObjectConstants::kNoMeshFlags; }

bool CommandBuffer::WriteTransformConstants(const Matrix4& world, const Matrix4& clip, const float vector[4],
                                            uint32_t flags, float scalar) {
    const ObjectConstants block = ObjectConstants::FromTransforms(world, clip, vector, flags, scalar);
    UBOPool& pool = VideoBE::GetInstance()->UBOPools[1];
    const uint32_t slot = pool.NextSlot();
    pool.Write(slot, &block, sizeof block);
    BindSet(3, pool.SetOf(slot));
    return true;
}

bool CommandBuffer::SetConstantsVector(const float vector[4], float scalar) {
    const Matrix4 zero = ZeroMatrix();
    return WriteTransformConstants(zero, zero, vector, GetMeshFlags(), scalar);
}

bool CommandBuffer::SetClipTransform(const Matrix4& clip, float scalar) {
    return WriteTransformConstants(ZeroMatrix(), clip, nullptr, GetMeshFlags(), scalar);
}

bool CommandBuffer::SetClipTransformWithFlags(const Matrix4& clip, uint32_t flags, float scalar) {
    return WriteTransformConstants(ZeroMatrix(), clip, nullptr, flags, scalar);
}

bool CommandBuffer::SetTransforms(const Matrix4& world, const Matrix4& clip, float scalar) {
    return WriteTransformConstants(world, clip, nullptr, GetMeshFlags(), scalar);
}

bool CommandBuffer::SetTransformsWithFlags(const Matrix4& world, const Matrix4& clip, uint32_t flags, float scalar) {
    return WriteTransformConstants(world, clip, nullptr, flags, scalar);
}

}  // namespace ZynGfx

namespace ZynGfx {

void CommandBuffer::PrepareFBOForSampling(RenderFBO& fbo, bool withDepth) {
    if (withDepth && fbo.DepthRT && fbo.DepthRT->Texture)
        PrepareForSampling(*fbo.DepthRT->Texture);
    for (int slot = 0; slot < fbo.ColorRTCount(); ++slot)
        if (fbo.ColorRT[slot] && fbo.ColorRT[slot]->Texture)
            PrepareForSampling(*fbo.ColorRT[slot]->Texture);
}

void CommandBuffer::CopyIntoLayer(GPUTexture& src, GPUTexture& dst, uint32_t layer) {
    if (src.Handle == VK_NULL_HANDLE || dst.Handle == VK_NULL_HANDLE)
        return;
    TransitionImage(src, src.LayoutFor(VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL), VK_ACCESS_TRANSFER_READ_BIT);
    const VkImageSubresourceRange layerRange{VK_IMAGE_ASPECT_COLOR_BIT, 0, VK_REMAINING_MIP_LEVELS, layer, 1};
    VkImageLayout layout = dst.Layout;
    if (!((layout == VK_IMAGE_LAYOUT_GENERAL || layout == VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL) &&
          dst.Access == VK_ACCESS_TRANSFER_WRITE_BIT)) {
        // Only this layer moves; the tracked state of the whole image stays as it was.
        Barrier(dst, dst.Layout, dst.Access, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                layerRange, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);
        layout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    }
    const VkImageSubresourceLayers from{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    const VkImageSubresourceLayers to{VK_IMAGE_ASPECT_COLOR_BIT, 0, layer, 1};
    const VkExtent3D extent{uint32_t(dst.Desc.Width), uint32_t(dst.Desc.Height), 1};
    if (src.Desc.Format == dst.Desc.Format) {
        const VkImageCopy region{from, {0, 0, 0}, to, {0, 0, 0}, extent};
        vkCmdCopyImage(cb_, src.Handle, src.Layout, dst.Handle, layout, 1, &region);
    } else {
        VkImageBlit blit{};
        blit.srcSubresource = from;
        blit.dstSubresource = to;
        blit.srcOffsets[1] = blit.dstOffsets[1] = {int32_t(extent.width), int32_t(extent.height), 1};
        vkCmdBlitImage(cb_, src.Handle, src.Layout, dst.Handle, layout, 1, &blit, VK_FILTER_NEAREST);
    }
    ++recorded_;
    if (dst.Desc.MipLevels <= 1) {
        Barrier(dst, layout, VK_ACCESS_TRANSFER_WRITE_BIT, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                VK_ACCESS_SHADER_READ_BIT, layerRange, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);
        dst.Layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        dst.Access = VK_ACCESS_SHADER_READ_BIT;
    }
}

}  // namespace ZynGfx
