// zyngfx/be/framebuffer.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZynGfx {

class GPURenderTexture;
struct RenderFBO;

// A request to begin a render pass on a framebuffer object.
struct FBOHelp {
    FBOHelp(RenderFBO* fbo, int32_t flags) : FBO(fbo), Flags(flags) {}
    RenderFBO* FBO = nullptr;
    // Bits 0-1 colour load: 1 clear, 2 don't care, 0 or 3 load. Bits 2-3 depth load: 4
    // clear, 8 don't care, 0 load, 12 load with the depth target read-only.
    int32_t Flags = 0;
    float ClearDepth = 0.0f;
    float ClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t MipLevel = 0;   // 0: the whole textures; n: mip level n
    bool GeneralLayouts = false;
    bool KeepLayouts = false;

    void SetClearDepth(float depth) { ClearDepth = depth, Flags = (Flags & ~12) | 4; }
    void SetClearColor(const float rgba[4]) {
        for (int i = 0; i < 4; ++i)
            ClearColor[i] = rgba[i];
        Flags = (Flags & ~3) | 1;
    }
    int32_t ColourBits() const { return Flags & 3; }
    int32_t DepthBits() const { return Flags & 12; }
};

// The textures a pass renders into, with one render pass and framebuffer per load
// behaviour, made on first use. Render passes of one object are compatible with each
// other, so pipelines are made against the one of flags 0.
struct RenderFBO {
    static constexpr int kSlots = 6;
    static constexpr int kFlagValues = 16;

    int32_t Kind = 1;
    bool SelfDependency = false;
    GPURenderTexture* DepthRT = nullptr;
    GPURenderTexture* ColorRT[kSlots] = {};
    GPURenderTexture* InputRT[kSlots] = {};
    VkFramebuffer FrameBuffers[kFlagValues] = {};
    VkRenderPass RenderPasses[kFlagValues] = {};
    std::vector<VkFramebuffer> MipFrameBuffers;

    // Forgets targets and Vulkan objects (without destroying them).
    void Reset();
    // Forgets the targets only.
    void ClearTargets();
    void SetColorRT(GPURenderTexture* texture, int slot) { ColorRT[slot] = texture; }
    void SetInputRT(GPURenderTexture* texture, int slot) { InputRT[slot] = texture; }
    void SetDepthRT(GPURenderTexture* texture) { DepthRT = texture; }
    bool HasAnyColorRT() const { return ColorRTCount() != 0; }
    bool HasColorRT(int slot) const { return ColorRT[slot] != nullptr; }
    GPURenderTexture* GetColorRT(int slot) const { return ColorRT[slot]; }
    bool HasDepthRT() const { return DepthRT != nullptr; }
    GPURenderTexture* GetDepthRT() const { return DepthRT; }
    // The last filled colour slot plus one.
    int ColorRTCount() const;
    // The depth target's size, else the first colour target's, at a mip level (at least 1).
    bool GetSize(uint32_t& width, uint32_t& height, int32_t mipLevel) const;
    int32_t GetSampleLevel() const;

    // The attachment layouts of the render pass (also where the begin moves the textures).
    VkImageLayout DepthLayout(const FBOHelp& help) const;
    VkImageLayout ColourLayout(const GPURenderTexture& texture, const FBOHelp& help) const;
    VkImageLayout InputLayout(const FBOHelp& help) const;

    VkRenderPass GetRenderPass(int32_t flags) const { return RenderPasses[flags & 15]; }
    VkRenderPass GetOrCreateRenderPass(const FBOHelp& help);
    // False (nothing made) when an attachment has no image or view.
    bool CreateRenderPass(const FBOHelp& help);
    bool CreateFramebuffer(const FBOHelp& help);
    VkFramebuffer GetFramebuffer(const FBOHelp& help);
    bool HasMipFrameBuffer(const FBOHelp& help) const;
    void DestroyVulkanObjects();
    std::string DebugText() const;
};

}  // namespace ZynGfx
