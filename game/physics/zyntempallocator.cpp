// physics/zyntempallocator.cpp
#include "physics/zyntempallocator.h"

#include <algorithm>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/smem.h"

namespace ZynPhys {

namespace {

constexpr MemType TempAllocatorCategory = MemCategory(18);
constexpr uint32_t BlockAlignment = 16;

uint32_t RoundUp(uint32_t size) { return (size + BlockAlignment - 1) & ~(BlockAlignment - 1); }

}  // namespace

ZynTempAllocator::ZynTempAllocator(uint32_t size, int32_t growthStep)
    : growthStep_(growthStep),
      buffer_(static_cast<uint8_t*>(
          SMem::Allocate(size, TempAllocatorCategory, "Jolt Temp Allocator", 1, 0, BlockAlignment))),
      size_(buffer_ ? size : 0) {}

ZynTempAllocator::~ZynTempAllocator() { SMem::Free(buffer_, TempAllocatorCategory); }

void* ZynTempAllocator::Allocate(uint32_t size) {
    if (size == 0)
        return nullptr;
    const uint32_t rounded = RoundUp(size);
    if (overflow_ == 0 && rounded <= size_ - top_) {
        void* block = buffer_ + top_;
        top_ += rounded;
        highWater_ = std::max(highWater_, top_);
        return block;
    }
    void* block = SMem::Allocate(size, TempAllocatorCategory, "Jolt temporary overflow allocation", 1, 0,
                                 BlockAlignment);
    if (!block) {
        Debug::Error("ZynPhys::ZynTempAllocator::Allocate(): out of memory for %u bytes of scratch", size);
        return nullptr;
    }
    overflow_ += rounded;
    highWater_ = std::max(highWater_, top_ + overflow_);
    return block;
}

void ZynTempAllocator::Free(void* block, uint32_t size) {
    if (block) {
        const uint32_t rounded = RoundUp(size);
        if (overflow_ > 0) {
            SMem::Free(block, TempAllocatorCategory);
            overflow_ -= std::min(overflow_, rounded);
        } else {
            top_ -= std::min(top_, rounded);
        }
    }
    if (top_ != 0 || highWater_ <= size_)
        return;
    // Grown only while empty, so no block of the buffer is in use when it moves.
    const uint32_t grown = highWater_ + std::min(static_cast<uint32_t>(std::max(growthStep_, 0)), highWater_ - size_);
    void* moved = SMem::Reallocate(buffer_, grown, TempAllocatorCategory, "Jolt Temp Allocator", 1, BlockAlignment);
    if (!moved)
        return;  // the old buffer is still ours; the next emptying tries again
    buffer_ = static_cast<uint8_t*>(moved);
    size_ = grown;
}

}  // namespace ZynPhys
