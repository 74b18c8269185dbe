#include <gtest/gtest.h>

#include "physics/zyntempallocator.h"

namespace ZynPhys {
namespace {

TEST(ZynTempAllocator, StacksRoundedBlocksInTheBuffer) {
    ZynTempAllocator allocator;
    EXPECT_EQ(allocator.GetSize(), 262144u);
    EXPECT_EQ(allocator.GetGrowthStep(), 4194304);
    EXPECT_EQ(allocator.Allocate(0), nullptr);
    EXPECT_EQ(allocator.GetUsed(), 0u);
    void* block = allocator.Allocate(20);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(allocator.GetUsed(), 32u);
    allocator.Free(block, 20);
    EXPECT_EQ(allocator.GetUsed(), 0u);
    EXPECT_EQ(allocator.GetSize(), 262144u);
}

TEST(ZynTempAllocator, OverflowGoesToTheHeapAndGrowsTheBufferOnceEmpty) {
    ZynTempAllocator allocator;
    void* inBuffer = allocator.Allocate(262144);
    void* overflow = allocator.Allocate(37856);
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(allocator.GetOverflow(), 37856u);
    EXPECT_EQ(allocator.GetHighWaterMark(), 300000u);
    allocator.Free(overflow, 37856);
    EXPECT_EQ(allocator.GetSize(), 262144u);  // not empty yet: the buffer must not move
    allocator.Free(inBuffer, 262144);
    EXPECT_EQ(allocator.GetSize(), 300000u + 37856u);
}

TEST(ZynTempAllocator, WhileOverflowIsOutstandingSmallBlocksOverflowToo) {
    ZynTempAllocator allocator;
    void* first = allocator.Allocate(262144 - 16);
    void* big = allocator.Allocate(64);
    void* small = allocator.Allocate(16);  // would fit the buffer
    EXPECT_EQ(allocator.GetUsed(), 262144u - 16u);
    EXPECT_EQ(allocator.GetOverflow(), 80u);
    allocator.Free(small, 16);
    allocator.Free(big, 64);
    allocator.Free(first, 262144 - 16);
    EXPECT_EQ(allocator.GetOverflow(), 0u);
    EXPECT_EQ(allocator.GetUsed(), 0u);
    EXPECT_EQ(allocator.GetSize(), 262208u + 64u);  // the high-water mark plus its excess
}

}  // namespace
}  // namespace ZynPhys
