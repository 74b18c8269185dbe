// ZynTL::poolmap beside std::map: insertion, lookup and erasure of 100,000 random 64-bit keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "zynlib/containers/poolmap.h"

namespace {

using PoolMap = ZynTL::poolmap<uint64_t, uint64_t>;
using StdMap = std::map<uint64_t, uint64_t>;

constexpr size_t kKeyCount = 100'000;

// The keys in insertion order, pinned so every run measures the same trees.
const std::vector<uint64_t>& InsertOrder() {
    static const std::vector<uint64_t> keys = [] {
        std::mt19937_64 random(0x5EED'0149);
        std::vector<uint64_t> result(kKeyCount);
        for (auto& key : result)
            key = random();
        return result;
    }();
    return keys;
}

// The same keys shuffled, so lookups and erasures do not follow the allocation order.
const std::vector<uint64_t>& VisitOrder() {
    static const std::vector<uint64_t> keys = [] {
        std::vector<uint64_t> result = InsertOrder();
        std::shuffle(result.begin(), result.end(), std::mt19937_64(1149));
        return result;
    }();
    return keys;
}

template <class Map>
void Fill(Map& map) {
    for (uint64_t key : InsertOrder())
        map.try_emplace(key, key);
}

// A fresh map per iteration, so the pool's block allocations are counted; destruction is not.
template <class Map>
void BM_Insert(benchmark::State& state) {
    for (auto _ : state) {
        Map map;
        Fill(map);
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        map = Map();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kKeyCount));
}

template <class Map>
void BM_Find(benchmark::State& state) {
    Map map;
    Fill(map);
    const auto& keys = VisitOrder();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint64_t key : keys)
            sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kKeyCount));
}

template <class Map>
void BM_Erase(benchmark::State& state) {
    const auto& keys = VisitOrder();
    for (auto _ : state) {
        state.PauseTiming();
        Map map;
        Fill(map);
        state.ResumeTiming();
        for (uint64_t key : keys)
            map.erase(key);
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        map = Map();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kKeyCount));
}

// Build, use and destroy: what a short-lived owner pays in total.
template <class Map>
void BM_InsertFindDestroy(benchmark::State& state) {
    const auto& keys = VisitOrder();
    for (auto _ : state) {
        Map map;
        Fill(map);
        uint64_t sum = 0;
        for (uint64_t key : keys)
            sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kKeyCount));
}

BENCHMARK_TEMPLATE(BM_Insert, PoolMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Insert, StdMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Find, PoolMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Find, StdMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Erase, PoolMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Erase, StdMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertFindDestroy, PoolMap)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertFindDestroy, StdMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
