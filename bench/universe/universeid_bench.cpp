// Universe IDs and class identity beside the obvious alternatives:
// - FindComponentByID (lock-free) beside a std::unordered_map<uint64_t, Component*> behind a
//   std::mutex, from 1 and 4 reading threads, over 100,000 live components;
// - Component::IsClass on a class chain beside dynamic_cast over a C++ chain of the same depth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <random>
#include <unordered_map>
#include <vector>

#include "universe/component.h"

namespace {

constexpr size_t kCount = 100'000;

struct Population {
    std::vector<ZynLib::CountedPtr<U::Component>> components;
    std::vector<uint64_t> visitOrder;
    std::unordered_map<uint64_t, U::Component*> byId;
    std::mutex lock;

    Population() {
        for (size_t i = 0; i < kCount; ++i) {
            components.push_back(ZynLib::CountedPtr<U::Component>::Make(U::ComponentClassID::Zone, nullptr,
                                                                         U::ComponentState::Operational));
            byId.emplace(components.back()->GetID(), components.back().Get());
            visitOrder.push_back(components.back()->GetID());
        }
        std::shuffle(visitOrder.begin(), visitOrder.end(), std::mt19937_64(0x1D5EED));
    }
};

Population& Shared() {
    static Population population;
    return population;
}

void BM_FindComponentByID(benchmark::State& state) {
    Population& population = Shared();
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (const uint64_t id : population.visitOrder)
            sum += reinterpret_cast<uintptr_t>(U::FindComponentByID(id));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
BENCHMARK(BM_FindComponentByID)->Threads(1)->Threads(4)->UseRealTime();

void BM_MutexGuardedHashMap(benchmark::State& state) {
    Population& population = Shared();
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (const uint64_t id : population.visitOrder) {
            std::lock_guard<std::mutex> guard(population.lock);
            const auto found = population.byId.find(id);
            sum += reinterpret_cast<uintptr_t>(found == population.byId.end() ? nullptr : found->second);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
BENCHMARK(BM_MutexGuardedHashMap)->Threads(1)->Threads(4)->UseRealTime();

// A C++ chain as deep as the component chain of a small ship (component, positional,
// destructible, object, controllable, defensible, container, ship, ship_s).
struct Base {
    virtual ~Base() = default;
};
struct Positional : Base {};
struct Destructible : Positional {};
struct Object : Destructible {};
struct Controllable : Object {};
struct Defensible : Controllable {};
struct Container : Defensible {};
struct Ship : Container {};
struct ShipSmall : Ship {};
struct Zone : Positional {};

constexpr size_t kObjects = 4096;

void BM_IsClass(benchmark::State& state) {
    std::vector<ZynLib::CountedPtr<U::Component>> objects;
    for (size_t i = 0; i < kObjects; ++i)
        objects.push_back(ZynLib::CountedPtr<U::Component>::Make(
            i % 2 ? U::ComponentClassID::ShipS : U::ComponentClassID::Zone, nullptr, U::ComponentState::Operational));
    for (auto _ : state) {
        size_t hits = 0;
        for (const auto& object : objects)
            hits += object->IsClass(U::ComponentClassID::Container);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kObjects));
}
BENCHMARK(BM_IsClass);

void BM_DynamicCast(benchmark::State& state) {
    std::vector<std::unique_ptr<Base>> objects;
    for (size_t i = 0; i < kObjects; ++i) {
        if (i % 2)
            objects.push_back(std::make_unique<ShipSmall>());
        else
            objects.push_back(std::make_unique<Zone>());
    }
    for (auto _ : state) {
        size_t hits = 0;
        for (const auto& object : objects)
            hits += dynamic_cast<const Container*>(object.get()) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kObjects));
}
BENCHMARK(BM_DynamicCast);

}  // namespace

BENCHMARK_MAIN();
