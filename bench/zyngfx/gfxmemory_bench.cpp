// The engine's GPU heaps beside one vkAllocateMemory per request: 200,000 mixed requests of
// 256 B to 2 MiB, a window of live allocations freed in random order. Runs on whatever
// Vulkan device is first (the software device where no GPU is); no window is needed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "headlessdevice.h"
#include "zyngfx/be/gfxmemory.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vulkan.h"

namespace {

constexpr int kRequests = 200000;
constexpr size_t kLive = 1024;

struct Device {
    VkDevice device = VK_NULL_HANDLE;
    uint32_t hostType = 0;
};

// Null where no Vulkan device opens.
Device* GetDevice() {
    static Device device;
    static const bool open = [] {
        if (!BenchGfx::OpenHeadlessDevice())
            return false;
        device.device = ZynGfx::Vulkan::GetDevice();
        return ZynGfx::VideoBE::GetInstance()->FindMemoryType(~0u, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, device.hostType);
    }();
    return open ? &device : nullptr;
}

// Log-uniform sizes, 256 B to 2 MiB, with a pinned generator so both runs see the same list.
const std::vector<uint64_t>& Sizes() {
    static const std::vector<uint64_t> sizes = [] {
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> exponent(8.0, 21.0);
        std::vector<uint64_t> list(kRequests);
        for (uint64_t& size : list)
            size = uint64_t(std::exp2(exponent(random)));
        return list;
    }();
    return sizes;
}

std::unique_ptr<ZynGfx::GfxMemoryHeap> MakeHeap(ZynGfx::GfxMemoryPool& pool, size_t) {
    auto heap = std::make_unique<ZynGfx::GfxMemoryHeap>();
    return heap->Init(pool.TypeIndex, pool.HeapSize, pool.Priority) ? std::move(heap) : nullptr;
}

void BM_EngineHeaps(benchmark::State& state) {
    Device* open = GetDevice();
    if (!open) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    Device& device = *open;
    ZynGfx::GfxMemoryPool pool;
    pool.TypeIndex = int32_t(device.hostType);
    pool.HeapSize = 128ull << 20;
    std::vector<ZynGfx::GfxMemoryAllocation> live(kLive);
    size_t freeBlocksAfter = 0;
    for (auto _ : state) {
        std::mt19937 order(7);
        for (int i = 0; i < kRequests; ++i) {
            ZynGfx::GfxMemoryAllocation& slot = live[order() % kLive];
            slot.Free();
            if (!ZynGfx::AllocFromPool(pool, slot, {Sizes()[i], 256, ~0u}, MakeHeap))
                state.SkipWithError("out of memory");
        }
        for (ZynGfx::GfxMemoryAllocation& slot : live)
            slot.Free();
        freeBlocksAfter = 0;
        for (const auto& heap : pool.Heaps)
            if (heap)
                freeBlocksAfter += heap->CountFreeBlocks();
        state.counters["heaps"] = double(pool.CountHeaps());
        pool.Trim();
    }
    // One free block per heap once everything is back: nothing leaked, everything merged.
    state.counters["free_blocks_per_heap"] = state.counters["heaps"] ? freeBlocksAfter / state.counters["heaps"] : 0;
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_OneAllocationPerRequest(benchmark::State& state) {
    Device* open = GetDevice();
    if (!open) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    Device& device = *open;
    std::vector<VkDeviceMemory> live(kLive, VK_NULL_HANDLE);
    for (auto _ : state) {
        std::mt19937 order(7);
        for (int i = 0; i < kRequests; ++i) {
            VkDeviceMemory& slot = live[order() % kLive];
            vkFreeMemory(device.device, slot, nullptr);
            auto info = ZynGfx::VkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
            info.allocationSize = Sizes()[i];
            info.memoryTypeIndex = device.hostType;
            if (vkAllocateMemory(device.device, &info, nullptr, &slot) != VK_SUCCESS)
                state.SkipWithError("out of memory");
        }
        for (VkDeviceMemory& slot : live) {
            vkFreeMemory(device.device, slot, nullptr);
            slot = VK_NULL_HANDLE;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}

BENCHMARK(BM_EngineHeaps)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneAllocationPerRequest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
