// zyngfx/be/commandbuffer.cpp
#include "zyngfx/be/commandbuffer.h"

#include <cstring>

#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkanreport.h"

namespace ZynGfx {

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

void CommandBuffer::ResetBindCache() { viewportValid_ = false; }

}  // namespace ZynGfx
