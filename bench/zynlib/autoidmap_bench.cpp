// ZynLib::AutoIDMap beside std::unordered_map<uint64_t, T*>: lookups of 100,000 live ids
// from 1 and 8 threads, and inserting 100,000 objects into an empty map.
//
// Baselines for reading from 8 threads: the unordered_map is read both read-only after
// filling (no lock: the best it can do, but it cannot take inserts meanwhile) and under a
// std::shared_mutex shared lock (what it needs when other threads insert, as ours allows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "zynlib/containers/autoidmap.h"

namespace {

struct Item : ZynLib::IDBase<Item, MemCategory(9), unsigned int> {
    explicit Item(bool assign) {
        if (assign)
            AssignNewID();
    }
};

using StdMap = std::unordered_map<uint64_t, Item*>;

constexpr size_t kItemCount = 100'000;

// Items with ids, the same ids in both maps, and a pinned shuffled visiting order.
struct Population {
    std::vector<std::unique_ptr<Item>> items;
    std::vector<uint64_t> visitOrder;
    StdMap stdMap;
    std::shared_mutex stdLock;

    Population() {
        ZynLib::AutoIDMap<Item>::Create();
        for (size_t i = 0; i < kItemCount; ++i) {
            items.push_back(std::make_unique<Item>(true));
            stdMap.emplace(items.back()->GetID(), items.back().get());
            visitOrder.push_back(items.back()->GetID());
        }
        std::shuffle(visitOrder.begin(), visitOrder.end(), std::mt19937_64(0x5EED'0128));
    }
};

Population& Shared() {
    static Population population;
    return population;
}

void BM_AutoIDMapLookup(benchmark::State& state) {
    Population& population = Shared();
    const ZynLib::AutoIDMap<Item>* map = ZynLib::AutoIDMap<Item>::GetInstance();
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (uint64_t id : population.visitOrder)
            sum += reinterpret_cast<uintptr_t>(map->GetSmall(id));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItemCount));
}

void BM_UnorderedMapLookup_ReadOnly(benchmark::State& state) {
    Population& population = Shared();
    const StdMap& map = population.stdMap;
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (uint64_t id : population.visitOrder)
            sum += reinterpret_cast<uintptr_t>(map.find(id)->second);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItemCount));
}

void BM_UnorderedMapLookup_SharedLock(benchmark::State& state) {
    Population& population = Shared();
    const StdMap& map = population.stdMap;
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (uint64_t id : population.visitOrder) {
            std::shared_lock lock(population.stdLock);
            sum += reinterpret_cast<uintptr_t>(map.find(id)->second);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItemCount));
}

// Objects made beforehand; only the registration is timed. The map is emptied between
// iterations without timing, so later iterations reuse its pages and slots as a running game does.
void BM_AutoIDMapInsert(benchmark::State& state) {
    std::vector<std::unique_ptr<Item>> items;
    for (size_t i = 0; i < kItemCount; ++i)
        items.push_back(std::make_unique<Item>(false));
    std::vector<uint64_t> ids(kItemCount);
    ZynLib::AutoIDMap<Item>* map = ZynLib::AutoIDMap<Item>::Create();
    for (auto _ : state) {
        for (size_t i = 0; i < kItemCount; ++i)
            ids[i] = map->Insert(items[i].get());
        state.PauseTiming();
        for (uint64_t id : ids)
            map->Remove(id);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItemCount));
}

// The obvious alternative: a counter for the ids and a hash map behind a mutex.
void BM_UnorderedMapInsert(benchmark::State& state) {
    std::vector<std::unique_ptr<Item>> items;
    for (size_t i = 0; i < kItemCount; ++i)
        items.push_back(std::make_unique<Item>(false));
    StdMap map;
    std::mutex lock;
    uint64_t nextId = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kItemCount; ++i) {
            std::lock_guard guard(lock);
            map.emplace(++nextId, items[i].get());
        }
        state.PauseTiming();
        map.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItemCount));
}

BENCHMARK(BM_AutoIDMapLookup)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_UnorderedMapLookup_ReadOnly)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_UnorderedMapLookup_SharedLock)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_AutoIDMapInsert);
BENCHMARK(BM_UnorderedMapInsert);

}  // namespace

BENCHMARK_MAIN();
