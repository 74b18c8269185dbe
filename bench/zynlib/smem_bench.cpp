// The engine allocator beside raw mimalloc and glibc's malloc, one thread and across threads.
#include <benchmark/benchmark.h>

#include <barrier>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "zynlib/core/smem.h"

#ifndef VESK_SANITIZE
#include <mimalloc.h>
#endif

// glibc's own entry points: mimalloc may stand in for plain malloc in this process.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* p);

namespace {

struct EngineAllocator {
    static void* Alloc(size_t size) { return SMem::Allocate(size, 16); }
    static void Free(void* p) { SMem::Free(p); }
};
#ifndef VESK_SANITIZE
struct RawMimalloc {
    static void* Alloc(size_t size) { return mi_malloc_aligned(size, 16); }
    static void Free(void* p) { mi_free(p); }
};
// Raw mimalloc at the size and alignment SMem's rule picks: the wrapper's own cost.
struct RawMimallocSameLayout {
    static void* Alloc(size_t size) {
        const SMem::Layout layout = SMem::ComputeLayout(size, 16);
        return mi_malloc_aligned(layout.size, layout.alignment);
    }
    static void Free(void* p) { mi_free(p); }
};
#endif
struct Glibc {
    static void* Alloc(size_t size) { return __libc_malloc(size); }
    static void Free(void* p) { __libc_free(p); }
};

// Sizes from 16 B to 4 KiB, weighted towards the small ones as containers and strings are.
const std::vector<uint32_t>& Sizes() {
    static const std::vector<uint32_t> sizes = [] {
        std::mt19937 random(1234);
        std::vector<uint32_t> out(4096);
        for (auto& s : out) {
            const uint32_t shift = random() % 9;  // 16 << 0..8 covers 16 B .. 4 KiB
            s = (16u << shift) + random() % (16u << shift);
            if (s > 4096)
                s = 4096;
        }
        return out;
    }();
    return sizes;
}

template <class A>
void SingleThread(benchmark::State& state) {
    const auto& sizes = Sizes();
    std::vector<void*> blocks(sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); ++i)
            blocks[i] = A::Alloc(sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks)
            A::Free(p);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sizes.size()));
}

// 8 threads, each allocating a batch and then freeing its neighbour's batch, so every
// free is a free of another thread's block. The barriers cost microseconds against
// milliseconds of allocation work.
template <class A>
void CrossThread(benchmark::State& state) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 16;
    const auto& sizes = Sizes();
    for (auto _ : state) {
        std::vector<std::vector<void*>> batches(kThreads, std::vector<void*>(sizes.size()));
        std::barrier sync(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < kRounds; ++round) {
                    auto& mine = batches[t];
                    for (size_t i = 0; i < sizes.size(); ++i)
                        mine[i] = A::Alloc(sizes[(i + size_t(t) * 97) % sizes.size()]);
                    sync.arrive_and_wait();
                    for (void* p : batches[(t + 1) % kThreads])
                        A::Free(p);
                    sync.arrive_and_wait();
                }
            });
        }
        for (auto& t : threads)
            t.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kThreads * kRounds * int64_t(sizes.size()));
}

}  // namespace

BENCHMARK(SingleThread<EngineAllocator>)->Name("SingleThread/SMem");
#ifndef VESK_SANITIZE
BENCHMARK(SingleThread<RawMimalloc>)->Name("SingleThread/mimalloc");
BENCHMARK(SingleThread<RawMimallocSameLayout>)->Name("SingleThread/mimalloc_smem_layout");
#endif
BENCHMARK(SingleThread<Glibc>)->Name("SingleThread/glibc");
BENCHMARK(CrossThread<EngineAllocator>)->Name("CrossThread8/SMem")->UseRealTime()->Unit(benchmark::kMillisecond);
#ifndef VESK_SANITIZE
BENCHMARK(CrossThread<RawMimalloc>)->Name("CrossThread8/mimalloc")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CrossThread<RawMimallocSameLayout>)
    ->Name("CrossThread8/mimalloc_smem_layout")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(CrossThread<Glibc>)->Name("CrossThread8/glibc")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
