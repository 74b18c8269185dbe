// zyngfx/be/bufferpool.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "zyngfx/be/gfxmemory.h"

namespace ZynGfx {

// One buffer divided into equal slots, handed out lowest offset first.
class BufferPool {
public:
    // Creates the buffer of slotSize x slotCount bytes in the class; false (nothing held)
    // when it or its memory cannot be made.
    [[nodiscard]] bool Create(uint64_t slotSize, uint32_t slotCount, MemoryClass memoryClass, uint32_t usage);
    // The list alone, for a buffer made elsewhere (tests).
    void InitElements(uint64_t slotSize, uint32_t slotCount);
    void Destroy();

    // The offset of a free slot; false when all are taken.
    [[nodiscard]] bool Allocate(uint64_t& offset);
    void Free(uint64_t offset);
    bool IsEmpty() const { return freeOffsets_.size() == slotCount_; }
    VkBuffer GetBuffer() const { return allocation_.Buffer; }

private:
    uint64_t slotSize_ = 0;
    uint32_t slotCount_ = 0;
    std::vector<uint64_t> freeOffsets_;   // highest first, so the back is the lowest
    GfxMemoryAllocation allocation_;
};

}  // namespace ZynGfx
