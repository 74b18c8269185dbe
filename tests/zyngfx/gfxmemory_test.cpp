// GPU memory: the heap's free list, the pool's heap creation and trimming, and the budget
// arithmetic, over heaps without device memory.
#include <gtest/gtest.h>

#include <random>

#include "zyngfx/be/gfxmemory.h"
#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/memorybudget.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vulkan.h"

namespace {

using ZynGfx::GfxMemoryAllocation;
using ZynGfx::GfxMemoryHeap;
using ZynGfx::GfxMemoryPool;
using ZynGfx::MemoryBudget;

constexpr uint64_t kMiB = 1024 * 1024;

VkMemoryRequirements Request(uint64_t size, uint64_t alignment = 1) { return {size, alignment, ~0u}; }

std::unique_ptr<GfxMemoryHeap> ListOnlyHeap(GfxMemoryPool& pool, size_t) {
    auto heap = std::make_unique<GfxMemoryHeap>();
    heap->InitBlocks(pool.TypeIndex, pool.HeapSize, 1);
    return heap;
}

TEST(GfxMemoryHeap, ExactAlignedBlockWinsAndPaddingMergesBack) {
    GfxMemoryHeap heap;
    heap.InitBlocks(0, 1024, 1);
    GfxMemoryAllocation a, b, c;
    ASSERT_TRUE(heap.Alloc(a, Request(100)));
    ASSERT_TRUE(heap.Alloc(b, Request(100)));
    ASSERT_TRUE(heap.Alloc(c, Request(100)));
    a.Free();   // a free block of exactly 100 at offset 0, before the larger tail
    GfxMemoryAllocation d;
    ASSERT_TRUE(heap.Alloc(d, Request(100)));
    EXPECT_EQ(d.GetAlignedOffset(), 0u);

    // Alignment padding is a free block of its own: freeing merges padding, allocation and tail.
    GfxMemoryAllocation e;
    ASSERT_TRUE(heap.Alloc(e, Request(64, 256)));
    EXPECT_EQ(e.GetAlignedOffset(), 512u);
    EXPECT_EQ(heap.GetAllocated(), 364u);
    e.Free();
    EXPECT_FALSE(e.IsValid());
    d.Free();
    b.Free();
    c.Free();
    EXPECT_EQ(heap.GetAllocated(), 0u);
    EXPECT_EQ(heap.CountFreeBlocks(), 1u);
    EXPECT_EQ(heap.GetFreeBytes(), 1024u);
}

TEST(GfxMemoryHeap, RandomUseKeepsTheHeapTiledAndEndsInOneBlock) {
    GfxMemoryHeap heap;
    heap.InitBlocks(0, 64 * kMiB, 256);
    std::mt19937 random(1234);
    std::vector<GfxMemoryAllocation> live;
    uint64_t expected = 0;
    for (int i = 0; i < 4000; ++i) {
        if (!live.empty() && random() % 3 == 0) {
            const size_t k = random() % live.size();
            expected -= heap.GetAllocBlock(live[k].Block).Size;
            live[k].Free();
            live[k] = live.back();
            live.pop_back();
            continue;
        }
        GfxMemoryAllocation a;
        const uint64_t size = 256 + random() % (64 * 1024);
        if (heap.Alloc(a, Request(size, uint64_t(1) << (random() % 10)))) {
            EXPECT_EQ(a.GetAlignedOffset() % 256, 0u);
            expected += size;
            live.push_back(a);
        }
        ASSERT_EQ(heap.GetAllocated(), expected);
        ASSERT_EQ(heap.GetFreeBytes() + heap.GetAllocated(), heap.GetSize());
    }
    for (GfxMemoryAllocation& a : live)
        a.Free();
    EXPECT_EQ(heap.CountFreeBlocks(), 1u);
}

TEST(GfxMemoryPool, LargeRequestsTakeFreshHeapsAndTrimReleasesEmptyOnes) {
    GfxMemoryPool pool;
    pool.TypeIndex = 0;
    pool.HeapSize = 100 * kMiB;
    GfxMemoryAllocation small, large, whole, tooLarge;
    ASSERT_TRUE(ZynGfx::AllocFromPool(pool, small, Request(10 * kMiB), ListOnlyHeap));
    // 80 % of a heap never passes the 1.25 pre-check of a heap in use: a second heap.
    ASSERT_TRUE(ZynGfx::AllocFromPool(pool, large, Request(80 * kMiB), ListOnlyHeap));
    EXPECT_NE(large.Heap, small.Heap);
    ASSERT_TRUE(ZynGfx::AllocFromPool(pool, whole, Request(100 * kMiB), ListOnlyHeap));
    EXPECT_FALSE(ZynGfx::AllocFromPool(pool, tooLarge, Request(100 * kMiB + 1), ListOnlyHeap));
    EXPECT_EQ(pool.CountHeaps(), 3u);
    EXPECT_EQ(pool.GetAllocatedSize(), 190 * kMiB);

    large.Free();
    pool.Trim();
    EXPECT_EQ(pool.CountHeaps(), 2u);
    EXPECT_EQ(pool.Heaps[1].get(), whole.Heap);   // live heaps move to the front
    small.Free();
    whole.Free();
    pool.Trim();
    EXPECT_EQ(pool.CountHeaps(), 0u);
}

TEST(GfxMemoryPool, HeapSizesFollowTheGpuMemory) {
    using ZynGfx::MemoryClass;
    using ZynGfx::Vulkan;
    EXPECT_EQ(Vulkan::ClassHeapSize(MemoryClass::MEMORY_CLASS_STATIC_MESH, 4096, false), 64 * kMiB);
    EXPECT_EQ(Vulkan::ClassHeapSize(MemoryClass::MEMORY_CLASS_STATIC_MESH, 12288, false), 128 * kMiB);
    EXPECT_EQ(Vulkan::ClassHeapSize(MemoryClass::MEMORY_CLASS_RT_COLOR, 12288, false), 512 * kMiB);
    EXPECT_EQ(Vulkan::ClassHeapSize(MemoryClass::MEMORY_CLASS_RT_COLOR, 12288, true), 256 * kMiB);
    EXPECT_EQ(Vulkan::ClassHeapSize(MemoryClass::MEMORY_CLASS_RT_DEPTH, 6144, false), 256 * kMiB);
    EXPECT_STREQ(ZynGfx::GetMemoryClassTable().FindName(MemoryClass::MEMORY_CLASS_RT_DEPTH16), "MEMORY_CLASS_RT_DEPTH16");
}

TEST(MemoryBudget, FallbackBudgetsAndLimits) {
    EXPECT_EQ(MemoryBudget::FallbackDeviceBudget(8 * 1024 * kMiB), 7 * 1024 * kMiB);
    EXPECT_EQ(MemoryBudget::FallbackDeviceBudget(4 * 1024 * kMiB), 3584 * kMiB);
    EXPECT_EQ(MemoryBudget::FallbackDeviceBudget(2 * 1024 * kMiB), 1792 * kMiB);
    EXPECT_EQ(MemoryBudget::FallbackDeviceBudget(100 * kMiB), 0u);   // never wraps

    MemoryBudget::Location l;
    l.Categories[0].StepSize = 512 * kMiB;
    l.Budget = 1331 * kMiB;   // 1.3 GiB allowed
    MemoryBudget::Finish(l, 0);
    EXPECT_EQ(l.Allowed, 1331 * kMiB);
    EXPECT_EQ(l.Categories[0].Cap, 1024 * kMiB);
    EXPECT_EQ(l.Categories[1].StepSize, 1u);

    // Usage above budget: nothing available, nothing wraps.
    MemoryBudget::Location over;
    over.Budget = 100;
    over.Usage = 500;
    over.OwnCommitted = 600;
    over.Categories[0].Committed = 600;
    MemoryBudget::Finish(over, 1000);
    EXPECT_TRUE(over.OverBudget);
    EXPECT_EQ(over.Available, 0u);
    EXPECT_EQ(over.OthersUsage, 0u);
    EXPECT_EQ(over.ForeignUsage, 0u);
    EXPECT_EQ(over.Allowed, 200u);
    EXPECT_EQ(over.Categories[0].Limit, 200u);

    MemoryBudget budget;
    budget.Locations[0].Available = 1000;
    EXPECT_TRUE(budget.Reserve(0, 600));
    EXPECT_FALSE(budget.Reserve(0, 400));   // would make Reserved equal Available
    EXPECT_FALSE(budget.Reserve(0, UINT64_MAX));
}

TEST(MemoryBudget, SmoothingKeepsTheLowestReportOfTheLastMinute) {
    MemoryBudget budget;
    const auto report = [&](VkDeviceSize value, double now, bool focus) {
        VkPhysicalDeviceMemoryBudgetPropertiesEXT props{};
        props.heapBudget[0] = value;
        budget.Smooth(props, now, focus);
        return props.heapBudget[0];
    };
    EXPECT_EQ(report(1000, 0.0, true), 1000u);
    EXPECT_EQ(report(600, 1.0, true), 600u);
    EXPECT_EQ(report(1000, 2.0, true), 600u);    // rest of its slot
    for (int slot = 1; slot <= 7; ++slot)        // the seven 7.5-second slots after it
        EXPECT_EQ(report(1000, 8.0 * slot, true), 600u) << slot;
    EXPECT_EQ(report(1000, 64.0, true), 1000u);  // then its slot is overwritten
    EXPECT_EQ(report(100, 65.0, false), 1000u);  // without focus a drop is ignored
}

TEST(PooledBuffers, SizeClassesAndSixtyFourBitSizes) {
    struct Case {
        uint64_t size;
        int32_t sizeClass;
    } cases[] = {{63, 0}, {64, 1}, {131071, 11}, {131072, -1}, {uint64_t(65536) * 65536, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ZynGfx::VideoBE::BufferSizeClass(c.size), c.sizeClass) << c.size;
    uint64_t size = 0;
    EXPECT_TRUE(ZynGfx::GfxBufferDesc(65536, 65536, 0).GetSize(size));
    EXPECT_EQ(size, uint64_t(1) << 32);
    EXPECT_FALSE(ZynGfx::GfxBufferDesc(uint64_t(1) << 33, uint64_t(1) << 33, 0).GetSize(size));
}

TEST(GPUTexture, ClassesViewsAndCreateInfo) {
    using ZynGfx::GPURenderTexture;
    using ZynGfx::GPUTextureDesc;
    using ZynGfx::MemoryClass;
    EXPECT_EQ(GPURenderTexture::ClassFor(116), MemoryClass::MEMORY_CLASS_RT_DEPTH16);   // D16_UNORM
    EXPECT_EQ(GPURenderTexture::ClassFor(121), MemoryClass::MEMORY_CLASS_RT_DEPTH);     // D24_UNORM_S8_UINT
    EXPECT_EQ(GPURenderTexture::ClassFor(89), MemoryClass::MEMORY_CLASS_RT_COLOR);
    EXPECT_EQ(GPUTextureDesc::ToVkFormat(139), VK_FORMAT_UNDEFINED);

    GPUTextureDesc layered;
    layered.Type = 1;
    layered.ArrayLayers = 4;
    EXPECT_EQ(ZynGfx::GPUTextureView::ViewType(layered), VK_IMAGE_VIEW_TYPE_2D_ARRAY);

    GPUTextureDesc cube;
    cube.Type = 3;
    cube.Flags = GPUTextureDesc::kMutableFormat;
    cube.Samples = 9;
    const VkImageCreateInfo info = ZynGfx::GPUTexture::MakeCreateInfo(cube, VK_IMAGE_LAYOUT_UNDEFINED);
    EXPECT_EQ(info.flags, VkImageCreateFlags(VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT | VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT));
    EXPECT_EQ(info.samples, VK_SAMPLE_COUNT_1_BIT);
    EXPECT_EQ(info.imageType, VK_IMAGE_TYPE_2D);
}

}  // namespace
