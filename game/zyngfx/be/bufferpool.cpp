// zyngfx/be/bufferpool.cpp
#include "zyngfx/be/bufferpool.h"

#include "zyngfx/be/gfxbuffer.h"
#include "zyngfx/be/vulkan.h"

namespace ZynGfx {

bool BufferPool::Create(uint64_t slotSize, uint32_t slotCount, MemoryClass memoryClass, uint32_t usage) {
    if (Vulkan::Get().CreateBuffer(allocation_, memoryClass, GfxBufferDesc(slotSize, slotCount, usage),
                                   "BufferPool buffer") == VK_NULL_HANDLE)
        return false;
    InitElements(slotSize, slotCount);
    return true;
}

void BufferPool::InitElements(uint64_t slotSize, uint32_t slotCount) {
    slotSize_ = slotSize;
    slotCount_ = slotCount;
    freeOffsets_.resize(slotCount);
    for (uint32_t i = 0; i < slotCount; ++i)
        freeOffsets_[i] = uint64_t(slotCount - 1 - i) * slotSize;
}

void BufferPool::Destroy() {
    allocation_.DestroyBuffer();
    freeOffsets_.clear();
    slotCount_ = 0;
}

bool BufferPool::Allocate(uint64_t& offset) {
    if (freeOffsets_.empty())
        return false;
    offset = freeOffsets_.back();
    freeOffsets_.pop_back();
    return true;
}

void BufferPool::Free(uint64_t offset) { freeOffsets_.push_back(offset); }

}  // namespace ZynGfx
