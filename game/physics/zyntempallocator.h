// physics/zyntempallocator.h
#pragma once
#include <cstdint>

namespace ZynPhys {

// A world's per-step scratch memory: blocks are stacked in one buffer and freed in reverse
// order. What does not fit comes from the heap, and the buffer grows the next time it is
// empty, so it never moves while a block in it is in use.
class ZynTempAllocator {
public:
    static constexpr uint32_t InitialSize = 262144;    // 256 KiB
    static constexpr int32_t DefaultGrowthStep = 4194304;  // 4 MiB

    explicit ZynTempAllocator(uint32_t size = InitialSize, int32_t growthStep = DefaultGrowthStep);
    ~ZynTempAllocator();
    ZynTempAllocator(const ZynTempAllocator&) = delete;
    ZynTempAllocator& operator=(const ZynTempAllocator&) = delete;

    // Null for 0 bytes. Sizes are rounded up to 16. While a heap block is outstanding every
    // block comes from the heap, so that frees in reverse order always find the right place.
    void* Allocate(uint32_t size);
    // `size` as passed to Allocate.
    void Free(void* block, uint32_t size);

    int32_t GetGrowthStep() const { return growthStep_; }
    uint32_t GetSize() const { return size_; }
    uint32_t GetUsed() const { return top_; }
    uint32_t GetHighWaterMark() const { return highWater_; }
    uint32_t GetOverflow() const { return overflow_; }

private:
    int32_t growthStep_;
    uint8_t* buffer_;
    uint32_t size_;
    uint32_t top_ = 0;
    uint32_t highWater_ = 0;
    uint32_t overflow_ = 0;
};

}  // namespace ZynPhys
