// zyngfx/be/framebuffer.cpp
#include "zyngfx/be/framebuffer.h"

#include <algorithm>

#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vulkanreport.h"
#include "zyngfx/textformat.h"

namespace ZynGfx {

namespace {

// Runs a creation whose failure is fatal, reported under this file's name.
#define ZYN_VK_CHECK_FBO(call)                                                          \
    do {                                                                                \
        const VkResult fboResult_ = (call);                                             \
        if (fboResult_ != VK_SUCCESS)                                                   \
            ReportVulkanFailure(#call, fboResult_, "zyngfx/be/framebuffer", __LINE__);   \
    } while (false)

bool IsGeneralTexture(const GPURenderTexture& texture) {
    return texture.Texture && texture.Texture->LayoutFor(VK_IMAGE_LAYOUT_UNDEFINED) == VK_IMAGE_LAYOUT_GENERAL;
}

bool HasImage(const GPURenderTexture* texture) { return texture && texture->Texture && texture->Texture->Handle; }

}  // namespace

void RenderFBO::Reset() {
    ClearTargets();
    std::fill(std::begin(FrameBuffers), std::end(FrameBuffers), VkFramebuffer(VK_NULL_HANDLE));
    std::fill(std::begin(RenderPasses), std::end(RenderPasses), VkRenderPass(VK_NULL_HANDLE));
    MipFrameBuffers.clear();
}

void RenderFBO::ClearTargets() {
    Kind = 1;
    SelfDependency = false;
    DepthRT = nullptr;
    std::fill(std::begin(ColorRT), std::end(ColorRT), nullptr);
    std::fill(std::begin(InputRT), std::end(InputRT), nullptr);
}

int RenderFBO::ColorRTCount() const {
    for (int slot = kSlots; slot > 0; --slot)
        if (ColorRT[slot - 1])
            return slot;
    return 0;
}

bool RenderFBO::GetSize(uint32_t& width, uint32_t& height, int32_t mipLevel) const {
    const GPURenderTexture* source = DepthRT;
    for (int slot = 0; !source && slot < kSlots; ++slot)
        source = ColorRT[slot];
    if (!source || !source->Texture)
        return false;
    const GPUTextureDesc& desc = source->Texture->Desc;
    width = std::max(uint32_t(desc.Width) >> mipLevel, 1u);
    height = std::max(uint32_t(desc.Height) >> mipLevel, 1u);
    return true;
}

int32_t RenderFBO::GetSampleLevel() const {
    const GPURenderTexture* source = DepthRT;
    for (int slot = 0; !source && slot < kSlots; ++slot)
        source = ColorRT[slot];
    return source && source->Texture ? source->Texture->Desc.Samples : 0;
}

VkImageLayout RenderFBO::DepthLayout(const FBOHelp& help) const {
    if (SelfDependency || help.GeneralLayouts || (DepthRT && IsGeneralTexture(*DepthRT)))
        return VK_IMAGE_LAYOUT_GENERAL;
    return help.DepthBits() == 12 ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                                  : VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
}

VkImageLayout RenderFBO::ColourLayout(const GPURenderTexture& texture, const FBOHelp& help) const {
    return SelfDependency || help.GeneralLayouts || IsGeneralTexture(texture) ? VK_IMAGE_LAYOUT_GENERAL
                                                                              : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
}

VkImageLayout RenderFBO::InputLayout(const FBOHelp& help) const {
    return SelfDependency || help.GeneralLayouts ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
}

VkRenderPass RenderFBO::GetOrCreateRenderPass(const FBOHelp& help) {
    if (RenderPasses[help.Flags & 15] == VK_NULL_HANDLE)
        (void)CreateRenderPass(help);
    return RenderPasses[help.Flags & 15];
}

bool RenderFBO::CreateRenderPass(const FBOHelp& help) {
    const auto loadOp = [](int32_t bits, int32_t clear, int32_t dontCare) {
        return bits == clear ? VK_ATTACHMENT_LOAD_OP_CLEAR
                             : bits == dontCare ? VK_ATTACHMENT_LOAD_OP_DONT_CARE : VK_ATTACHMENT_LOAD_OP_LOAD;
    };
    const VkSampleCountFlagBits samples = [&] {
        GPUTextureDesc desc;
        desc.Samples = GetSampleLevel();
        return desc.GetSamples();
    }();
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> colours, inputs;
    VkAttachmentReference depth{};
    const auto add = [&](const GPURenderTexture& texture, VkAttachmentLoadOp load, VkImageLayout layout) {
        VkAttachmentDescription attachment{};
        attachment.format = GPUTextureDesc::ToVkFormat(texture.Texture->Desc.Format);
        attachment.samples = samples;
        attachment.loadOp = load;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        attachment.initialLayout = attachment.finalLayout = layout;
        attachments.push_back(attachment);
        return VkAttachmentReference{uint32_t(attachments.size() - 1), layout};
    };
    if (DepthRT) {
        if (!HasImage(DepthRT))
            return false;
        depth = add(*DepthRT, loadOp(help.DepthBits(), 4, 8), DepthLayout(help));
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        if (ColorRT[slot]) {
            if (!HasImage(ColorRT[slot]))
                return false;
            colours.push_back(add(*ColorRT[slot], loadOp(help.ColourBits(), 1, 2), ColourLayout(*ColorRT[slot], help)));
        } else if (InputRT[slot]) {
            if (!HasImage(InputRT[slot]))
                return false;
            inputs.push_back(add(*InputRT[slot], VK_ATTACHMENT_LOAD_OP_LOAD, InputLayout(help)));
        }
    }
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = uint32_t(colours.size());
    subpass.pColorAttachments = colours.data();
    subpass.inputAttachmentCount = uint32_t(inputs.size());
    subpass.pInputAttachments = inputs.data();
    subpass.pDepthStencilAttachment = DepthRT ? &depth : nullptr;
    VkSubpassDependency self{};
    self.srcSubpass = self.dstSubpass = 0;
    self.srcStageMask = VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    self.dstStageMask = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    self.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    self.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    self.dependencyFlags = VK_DEPENDENCY_BY_REGION_BIT;
    auto info = VkStruct<VkRenderPassCreateInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO);
    info.attachmentCount = uint32_t(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = SelfDependency ? 1 : 0;
    info.pDependencies = &self;
    const VkDevice dev = Vulkan::GetDevice();
    ZYN_VK_CHECK_FBO(vkCreateRenderPass(dev, &info, NULL, &RenderPasses[help.Flags]));
    return true;
}

bool RenderFBO::CreateFramebuffer(const FBOHelp& help) {
    std::vector<VkImageView> views;
    const auto view = [&](const GPURenderTexture* texture) -> VkImageView {
        if (!HasImage(texture))
            return VK_NULL_HANDLE;
        if (texture->Texture->Desc.MipLevels <= 1 || help.MipLevel == 0)
            return texture->View ? texture->View->Handle : VK_NULL_HANDLE;
        const size_t index = size_t(help.MipLevel) * size_t(texture->Texture->Desc.ArrayLayers);
        return index < texture->SubresourceViews.size() ? texture->SubresourceViews[index] : VK_NULL_HANDLE;
    };
    if (DepthRT)
        views.push_back(view(DepthRT));
    for (int slot = 0; slot < kSlots; ++slot)
        if (ColorRT[slot] || InputRT[slot])
            views.push_back(view(ColorRT[slot] ? ColorRT[slot] : InputRT[slot]));
    if (views.empty() || std::find(views.begin(), views.end(), VkImageView(VK_NULL_HANDLE)) != views.end())
        return false;
    uint32_t width = 1, height = 1;
    if (!GetSize(width, height, help.MipLevel) || GetOrCreateRenderPass(help) == VK_NULL_HANDLE)
        return false;
    auto info = VkStruct<VkFramebufferCreateInfo>(VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO);
    info.renderPass = RenderPasses[help.Flags];
    info.attachmentCount = uint32_t(views.size());
    info.pAttachments = views.data();
    info.width = width;
    info.height = height;
    info.layers = 1;
    const VkDevice dev = Vulkan::GetDevice();
    if (help.MipLevel >= 1) {
        const size_t aidx = size_t(help.MipLevel - 1);
        if (MipFrameBuffers.size() <= aidx)
            MipFrameBuffers.resize(aidx + 1, VK_NULL_HANDLE);
        ZYN_VK_CHECK_FBO(vkCreateFramebuffer(dev, &info, NULL, &MipFrameBuffers[aidx]));
    } else {
        ZYN_VK_CHECK_FBO(vkCreateFramebuffer(dev, &info, NULL, &FrameBuffers[help.Flags]));
    }
    return true;
}

VkFramebuffer RenderFBO::GetFramebuffer(const FBOHelp& help) {
    if (help.MipLevel >= 1) {
        if (!HasMipFrameBuffer(help))
            (void)CreateFramebuffer(help);
        const size_t aidx = size_t(help.MipLevel - 1);
        return aidx < MipFrameBuffers.size() ? MipFrameBuffers[aidx] : VK_NULL_HANDLE;
    }
    if (FrameBuffers[help.Flags & 15] == VK_NULL_HANDLE)
        (void)CreateFramebuffer(help);
    return FrameBuffers[help.Flags & 15];
}

bool RenderFBO::HasMipFrameBuffer(const FBOHelp& help) const {
    const size_t index = help.MipLevel >= 1 ? size_t(help.MipLevel - 1) : 0;
    return index < MipFrameBuffers.size() && MipFrameBuffers[index] != VK_NULL_HANDLE;
}

void RenderFBO::DestroyVulkanObjects() {
    const VkDevice dev = Vulkan::GetDevice();
    for (VkFramebuffer framebuffer : MipFrameBuffers)
        if (framebuffer != VK_NULL_HANDLE && dev != VK_NULL_HANDLE)
            vkDestroyFramebuffer(dev, framebuffer, nullptr);
    MipFrameBuffers.clear();
    for (VkFramebuffer& framebuffer : FrameBuffers) {
        if (framebuffer != VK_NULL_HANDLE && dev != VK_NULL_HANDLE)
            vkDestroyFramebuffer(dev, framebuffer, nullptr);
        framebuffer = VK_NULL_HANDLE;
    }
    for (VkRenderPass& pass : RenderPasses) {
        if (pass != VK_NULL_HANDLE && dev != VK_NULL_HANDLE)
            vkDestroyRenderPass(dev, pass, nullptr);
        pass = VK_NULL_HANDLE;
    }
}

std::string RenderFBO::DebugText() const {
    if (ColorRT[0])
        return Format("%p ColorRT[0] = %s", static_cast<const void*>(this), ColorRT[0]->Name.c_str());
    if (DepthRT)
        return Format("%p DepthRT = %s", static_cast<const void*>(this), DepthRT->Name.c_str());
    return Format("%p Empty FBO!", static_cast<const void*>(this));
}

}  // namespace ZynGfx
