#include <gtest/gtest.h>

#include <vector>

#include "hookcapture.h"
#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/circulararray.h"
#include "uiruntime/Kernel/memoryfilter.h"
#include "uiruntime/Kernel/memoryheap.h"
#include "uiruntime/Kernel/memorymanager.h"

using namespace Praxa;
using PraxaTest::HookCapture;

namespace {
constexpr size_t kSizes[AK_MEMORY_POOLCOUNT] = {8, 16, 32, 48, 64, 96, 128, 160, 256, 384};
constexpr size_t kCounts[AK_MEMORY_POOLCOUNT] = {4, 2, 4, 4, 4, 4, 4, 4, 4, 4};

// A manager of its own per test, with tiny pools so exhaustion is cheap to reach.
struct SmallManager {
    CMemoryManager manager;
    SmallManager() { EXPECT_TRUE(manager.Initialize("Test", kSizes, kCounts)); }
    uint64_t Hits(uint32_t pool) const {
        return manager.GetPoolData(pool)->m_Hits.GetCalls(MEMSCOPE_GLOBAL, MEMVALUE_CURRENT);
    }
    uint64_t Misses(uint32_t pool) const {
        return manager.GetPoolData(pool)->m_Misses.GetCalls(MEMSCOPE_GLOBAL, MEMVALUE_CURRENT);
    }
};
}  // namespace

TEST(KernelMemory, ExhaustedPoolSendsToHeapAsItsMissNotToTheNextPool) {
    HookCapture capture;
    SmallManager m;
    void* a = m.manager.Allocate(9, "t", __FILE__, __LINE__);
    void* b = m.manager.Allocate(9, "t", __FILE__, __LINE__);
    void* c = m.manager.Allocate(9, "t", __FILE__, __LINE__);
    EXPECT_TRUE(m.manager.GetPool(1)->OwnsChunk(a));
    EXPECT_TRUE(m.manager.GetPool(1)->OwnsChunk(b));
    EXPECT_FALSE(m.manager.GetPool(2)->OwnsChunk(c));
    EXPECT_EQ(m.Hits(1), 2u);
    EXPECT_EQ(m.Misses(1), 1u);
    EXPECT_EQ(m.Misses(2), 0u);
    EXPECT_NE(CMemoryHeap::FindReport(c), nullptr);

    void* big = m.manager.Allocate(385, "t", __FILE__, __LINE__);
    uint64_t poolMisses = 0;
    for (uint32_t i = 0; i < AK_MEMORY_POOLCOUNT; ++i) poolMisses += m.Misses(i);
    EXPECT_EQ(poolMisses, 1u);
    EXPECT_EQ(m.manager.GetMissProbe().GetCalls(MEMSCOPE_GLOBAL, MEMVALUE_CURRENT), 2u);

    for (void* p : {a, b, c}) m.manager.Free(p, 9);
    m.manager.Free(big, 385);
    EXPECT_EQ(m.Misses(1), 0u);
    EXPECT_EQ(m.manager.GetMissProbe().GetBytes(MEMSCOPE_GLOBAL, MEMVALUE_CURRENT), 0u);
    EXPECT_TRUE(capture.checks.empty());
}

TEST(KernelMemory, FreedChunksAreReusedLastInFirstOut) {
    SmallManager m;
    void* a = m.manager.Allocate(32, "t", __FILE__, __LINE__);
    void* b = m.manager.Allocate(32, "t", __FILE__, __LINE__);
    m.manager.Free(a, 32);
    m.manager.Free(b, 32);
    EXPECT_EQ(m.manager.Allocate(32, "t", __FILE__, __LINE__), b);
    EXPECT_EQ(m.manager.Allocate(32, "t", __FILE__, __LINE__), a);
    m.manager.Free(a, 32);
    m.manager.Free(b, 32);
}

TEST(KernelMemory, FreeWithTooLargeSizeIsReportedAndCountersStayAtZero) {
    HookCapture capture;
    SmallManager m;
    void* a = m.manager.Allocate(20, "t", __FILE__, __LINE__);
    m.manager.Free(a, 30);
    EXPECT_EQ(capture.CountChecks("size mismatch"), 1);
    EXPECT_EQ(m.manager.GetHitProbe().GetBytes(MEMSCOPE_GLOBAL, MEMVALUE_CURRENT), 0u);
}

// The reset scope counts from the reset on; frees of older blocks clamp its current at zero
// while the global scope keeps the whole story, also in a sum of probes.
TEST(KernelMemory, ResetScopeCountsFromTheResetAndSumsStayConsistent) {
    HookCapture capture;
    CMemoryProbe probe;
    probe.Allocate(40);
    probe.Allocate(24);
    probe.Reset();
    probe.Free(40);
    probe.Allocate(8);
    probe.Free(8);
    probe.Allocate(16);
    struct Row {
        EMemoryScope scope;
        EMemoryValue value;
        uint64_t calls, bytes;
    };
    const Row rows[] = {
        {MEMSCOPE_RESET, MEMVALUE_ALLOC, 2, 24},    {MEMSCOPE_RESET, MEMVALUE_FREE, 2, 48},
        {MEMSCOPE_RESET, MEMVALUE_CURRENT, 1, 16},  {MEMSCOPE_RESET, MEMVALUE_PEAK, 1, 16},
        {MEMSCOPE_GLOBAL, MEMVALUE_ALLOC, 4, 88},   {MEMSCOPE_GLOBAL, MEMVALUE_FREE, 2, 48},
        {MEMSCOPE_GLOBAL, MEMVALUE_CURRENT, 2, 40}, {MEMSCOPE_GLOBAL, MEMVALUE_PEAK, 2, 64},
    };
    CMemoryProbe sum;
    sum += probe;
    sum += probe;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.scope << "/" << row.value);
        EXPECT_EQ(probe.GetCalls(row.scope, row.value), row.calls);
        EXPECT_EQ(probe.GetBytes(row.scope, row.value), row.bytes);
        EXPECT_EQ(sum.GetCalls(row.scope, row.value), 2 * row.calls);
        EXPECT_EQ(sum.GetBytes(row.scope, row.value), 2 * row.bytes);
    }
    probe.Reset();
    EXPECT_EQ(probe.GetCalls(MEMSCOPE_RESET, MEMVALUE_ALLOC), 0u);
    EXPECT_EQ(probe.GetBytes(MEMSCOPE_RESET, MEMVALUE_FREE), 0u);
    EXPECT_EQ(probe.GetCalls(MEMSCOPE_GLOBAL, MEMVALUE_ALLOC), 4u);
    EXPECT_EQ(capture.CountChecks("mismatch"), 0);
}

TEST(KernelMemory, PoolRefusesForeignAndMisalignedChunksBeforeTouchingThem) {
    HookCapture capture;
    CMemoryPool pool;
    ASSERT_TRUE(pool.Initialize("Test", 16, 4));
    auto* a = static_cast<uint8_t*>(pool.Allocate());
    auto* b = static_cast<uint8_t*>(pool.Allocate());
    pool.Free(a + 4);                 // inside the pool, off a chunk boundary
    pool.Free(a + 16 * 3);            // never handed out (beyond the cursor)
    uint64_t outside = 0;
    pool.Free(&outside);
    EXPECT_EQ(capture.checks.size(), 3u);
    // The free list is intact: the next allocation is the cursor's chunk, not a bad address.
    EXPECT_EQ(pool.Allocate(), b + 16);
    pool.Free(a);
    EXPECT_EQ(pool.Allocate(), a);
}

TEST(KernelMemory, HeapTrackerKeeps512RecordsAndWarnsOnceWhenFull) {
    HookCapture capture;
    SmallManager m;  // sets the largest chunk size, so small heap requests earn the warning
    const int before = CMemoryHeap::GetRecordCount();
    std::vector<void*> blocks;
    for (int i = before; i < AK_MEMORY_HEAPTRACKINGSIZE + 2; ++i)
        blocks.push_back(CMemoryHeap::Allocate(100, "t", __FILE__, __LINE__));
    EXPECT_EQ(CMemoryHeap::GetRecordCount(), AK_MEMORY_HEAPTRACKINGSIZE);
    EXPECT_EQ(capture.CountLogs("HeapTracker full"), 1);
    for (void* b : blocks) CMemoryHeap::Free(b, 100);
    EXPECT_EQ(CMemoryHeap::GetRecordCount(), before);
}

TEST(KernelMemory, ManagerInitialisesOnceAndRefusesBadSizes) {
    HookCapture capture;
    SmallManager m;
    EXPECT_FALSE(m.manager.Initialize("Again", kSizes, kCounts));
    CMemoryManager other;
    size_t bad[AK_MEMORY_POOLCOUNT] = {8, 16, 24, 48, 64, 96, 128, 160, 256, 384};
    EXPECT_FALSE(other.Initialize("Bad", bad, kCounts));
    EXPECT_EQ(other.GetPool(2)->GetChunkCount(), 0u);
    EXPECT_EQ(other.GetPool(10), nullptr);
}

TEST(KernelArray, GrowsByOnePointTwoAndChecksIndicesAgainstCount) {
    HookCapture capture;
    CArray<int> array("Test");
    std::vector<size_t> capacities;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(array.Push(i));
        if (capacities.empty() || capacities.back() != array.GetCapacity()) capacities.push_back(array.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 3, 4, 5, 7, 9, 11}));
    EXPECT_EQ(array[9], 9);
    EXPECT_EQ(array[10], 0);  // within capacity, past the count: refused
    array[10] = 77;           // the write lands in scratch, not in the array
    EXPECT_EQ(array.GetCount(), 10u);
    array.Remove(0);
    EXPECT_EQ(array[0], 1);
    EXPECT_EQ(capture.checks.size(), 1u);  // one place, reported once
}

TEST(KernelCircularArray, FullRingRefusesInsertsAtEitherEnd) {
    HookCapture capture;
    CCircularArray<int> ring;
    ASSERT_TRUE(ring.Initialize(2, "EventCommandQueue"));
    *ring.NewEntry() = 1;
    *ring.NewFrontEntry() = 0;
    EXPECT_EQ(ring.NewEntry(), nullptr);
    EXPECT_EQ(ring.NewFrontEntry(), nullptr);
    ASSERT_EQ(ring.GetCount(), 2u);
    EXPECT_EQ(*ring.Front(), 0);
    ASSERT_TRUE(ring.PopFront());
    EXPECT_EQ(*ring.Front(), 1);  // the newest entry survived the refused inserts
}

TEST(KernelMemoryFilter, BlocksKeepTheirSizeAndForeignBlocksAreRefused) {
    HookCapture capture;
    void* block = CMemoryFilter::Allocate(40, "t", __FILE__, __LINE__, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(block)[39], 0);
    block = CMemoryFilter::Reallocate(block, 400, "t", __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    static_cast<uint8_t*>(block)[399] = 1;
    CMemoryFilter::Free(block);
    EXPECT_TRUE(capture.checks.empty());
    uint64_t foreign[4] = {};
    CMemoryFilter::Free(foreign + 2);
    EXPECT_EQ(CMemoryFilter::Reallocate(foreign + 2, 8, "t", __FILE__, __LINE__), nullptr);
    EXPECT_EQ(capture.checks.size(), 2u);
}
