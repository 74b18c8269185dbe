// zyngfx/be/gfxbuffer.cpp
#include "zyngfx/be/gfxbuffer.h"

#include <algorithm>

#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"

namespace ZynGfx {

bool GfxBufferDesc::GetSize(uint64_t& size) const {
    return !__builtin_mul_overflow(ElementSize, Count, &size);
}

VkBuffer GfxBufferDesc::CreateBuffer(const char*) const {
    uint64_t size = 0;
    if (!GetSize(size) || size == 0)
        return VK_NULL_HANDLE;
    auto info = VkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = size;
    info.usage = Usage & 0x1FFu;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    if (vkCreateBuffer(Vulkan::GetDevice(), &info, nullptr, &buffer) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return buffer;
}

bool GfxBuffer::Create(const GfxBufferDesc& desc, MemoryClass memoryClass, const char* name) {
    Desc = desc;
    Buffer = Vulkan::Get().CreateBuffer(Allocation, memoryClass, desc, name);
    return Buffer != VK_NULL_HANDLE;
}

void GfxBuffer::Destroy() {
    Allocation.DestroyBuffer();
    Buffer = VK_NULL_HANDLE;
    Desc = GfxBufferDesc{};
}

bool BufferAccumulator::Init(uint64_t size, MemoryClass memoryClass, uint32_t usage) {
    *this = BufferAccumulator{};
    const VkBuffer buffer = Vulkan::Get().CreateBuffer(Allocation, memoryClass, GfxBufferDesc(size, 1, usage),
                                                       "BufferAccumulator buffer");
    if (buffer == VK_NULL_HANDLE)
        return false;
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(Vulkan::GetDevice(), buffer, &requirements);
    Capacity = size;
    // Pieces are aligned to at most 32 bytes whatever the device asks of whole buffers.
    AlignMask = std::min<uint64_t>(std::max<uint64_t>(requirements.alignment, 1), 32) - 1;
    return true;
}

void BufferAccumulator::Destroy() {
    Allocation.DestroyBuffer();
    *this = BufferAccumulator{};
}

}  // namespace ZynGfx
