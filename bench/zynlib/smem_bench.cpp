// The engine allocator beside raw mimalloc and glibc's malloc, one thread and across threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "zynlib/smem.h"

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

// A single-producer single-consumer ring that hands blocks from one thread to another.
struct Handoff {
    static constexpr size_t kCapacity = 1024;
    alignas(64) std::atomic<size_t> head{0};
    alignas(64) std::atomic<size_t> tail{0};
    void* slots[kCapacity];

    void Push(void* p) {
        const size_t h = head.load(std::memory_order_relaxed);
        while (h - tail.load(std::memory_order_acquire) >= kCapacity)
            std::this_thread::yield();
        slots[h % kCapacity] = p;
        head.store(h + 1, std::memory_order_release);
    }
    void* Pop() {
        const size_t t = tail.load(std::memory_order_relaxed);
        while (head.load(std::memory_order_acquire) == t)
            std::this_thread::yield();
        void* p = slots[t % kCapacity];
        tail.store(t + 1, std::memory_order_release);
        return p;
    }
};

// 8 threads in 4 pairs: each producer allocates, its partner frees, so every free is a
// free of another thread's block.
template <class A>
void CrossThread(benchmark::State& state) {
    constexpr int kPairs = 4;
    constexpr size_t kBlocksPerPair = 100000;
    const auto& sizes = Sizes();
    for (auto _ : state) {
        std::vector<Handoff> rings(kPairs);
        std::vector<std::thread> threads;
        for (int pair = 0; pair < kPairs; ++pair) {
            threads.emplace_back([&, pair] {
                for (size_t i = 0; i < kBlocksPerPair; ++i)
                    rings[pair].Push(A::Alloc(sizes[(i + pair * 97) % sizes.size()]));
            });
            threads.emplace_back([&, pair] {
                for (size_t i = 0; i < kBlocksPerPair; ++i)
                    A::Free(rings[pair].Pop());
            });
        }
        for (auto& t : threads)
            t.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs * int64_t(kBlocksPerPair));
}

}  // namespace

BENCHMARK(SingleThread<EngineAllocator>)->Name("SingleThread/SMem");
#ifndef VESK_SANITIZE
BENCHMARK(SingleThread<RawMimalloc>)->Name("SingleThread/mimalloc");
#endif
BENCHMARK(SingleThread<Glibc>)->Name("SingleThread/glibc");
BENCHMARK(CrossThread<EngineAllocator>)->Name("CrossThread8/SMem")->UseRealTime()->Unit(benchmark::kMillisecond);
#ifndef VESK_SANITIZE
BENCHMARK(CrossThread<RawMimalloc>)->Name("CrossThread8/mimalloc")->UseRealTime()->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(CrossThread<Glibc>)->Name("CrossThread8/glibc")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
