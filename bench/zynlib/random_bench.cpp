// ZynLib::Random beside std::mt19937_64: integer draws below a bound and float draws in [0, x].
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "zynlib/math/random.h"

namespace {

constexpr int kDrawsPerIteration = 1024;
constexpr uint64_t kSeed = 0x5EED0140;

// Bounds come from data at run time (candidate counts, table sizes), so the compiler must
// not turn the remainder into a multiplication by a known constant.
template <class T>
T Opaque(T value) {
    benchmark::DoNotOptimize(value);
    return value;
}

void BM_RandomNextBelow(benchmark::State& state) {
    ZynLib::Random random(kSeed);
    const size_t bound = Opaque<size_t>(1000);
    for (auto _ : state) {
        size_t sum = 0;
        for (int i = 0; i < kDrawsPerIteration; ++i)
            sum += random.NextBelow(bound);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawsPerIteration);
}

// The same remainder rule on the standard generator, so only the generators differ.
void BM_Mt19937NextBelow(benchmark::State& state) {
    std::mt19937_64 random(kSeed);
    const size_t bound = Opaque<size_t>(1000);
    for (auto _ : state) {
        size_t sum = 0;
        for (int i = 0; i < kDrawsPerIteration; ++i)
            sum += random() % bound;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawsPerIteration);
}

// What a caller would write with the standard library: an unbiased distribution.
void BM_Mt19937UniformInt(benchmark::State& state) {
    std::mt19937_64 random(kSeed);
    std::uniform_int_distribution<size_t> below(0, Opaque<size_t>(1000) - 1);
    for (auto _ : state) {
        size_t sum = 0;
        for (int i = 0; i < kDrawsPerIteration; ++i)
            sum += below(random);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawsPerIteration);
}

void BM_RandomNextFloat(benchmark::State& state) {
    ZynLib::Random random(kSeed);
    const float bound = Opaque(0.5f);
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kDrawsPerIteration; ++i)
            sum += random.NextFloat(bound);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawsPerIteration);
}

void BM_Mt19937UniformFloat(benchmark::State& state) {
    std::mt19937_64 random(kSeed);
    std::uniform_real_distribution<float> unit(0.0f, Opaque(0.5f));
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kDrawsPerIteration; ++i)
            sum += unit(random);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawsPerIteration);
}

BENCHMARK(BM_RandomNextBelow);
BENCHMARK(BM_Mt19937NextBelow);
BENCHMARK(BM_Mt19937UniformInt);
BENCHMARK(BM_RandomNextFloat);
BENCHMARK(BM_Mt19937UniformFloat);

}  // namespace

BENCHMARK_MAIN();
