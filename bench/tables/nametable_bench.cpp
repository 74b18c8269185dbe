// The savegame name table (1,338 names): the reader's and the writer's lookups (binary
// searches over the rows sorted once at start-up) beside a plain scan of the rows, and
// whether a clean name (no blanks, no ";") costs an allocation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "allocationcounter.h"
#include "tables/savexmltable.h"

namespace {

using BenchSupport::CountsAllocations;

// Every name of the table in a pinned random order, as a saved game meets them.
const std::vector<const char*>& Names() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> all;
        for (const ZynLib::LookupKeyEntry& row : U::GetSaveXMLTable().GetRows())
            if (row.length != 0)
                all.push_back(row.name);
        std::shuffle(all.begin(), all.end(), std::mt19937(20261218));
        return all;
    }();
    return names;
}

const std::vector<int32_t>& Ids() {
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> all;
        for (const char* name : Names())
            all.push_back(U::SaveXMLTable::LookupName(name));
        return all;
    }();
    return ids;
}

// The obvious alternative: the rows in list order, compared one by one.
int32_t ScanForName(const char* name) {
    const size_t length = std::strlen(name);
    for (const ZynLib::LookupKeyEntry& row : U::GetSaveXMLTable().GetRows())
        if (row.length == length && std::memcmp(row.name, name, length) == 0)
            return int32_t(row.id);
    return 0;
}

const char* ScanForId(int32_t id) {
    for (const ZynLib::LookupKeyEntry& row : U::GetSaveXMLTable().GetRows())
        if (row.id == id)
            return row.name;
    return "";
}

void ReportAllocations(benchmark::State& state, long allocated, size_t lookupsPerIteration) {
    if (CountsAllocations)
        state.counters["allocations_per_lookup"] =
            double(allocated) / (double(state.iterations()) * double(lookupsPerIteration));
}

// What the savegame reader calls for every element and attribute name.
void NameToIdThroughTheTable(benchmark::State& state) {
    const std::vector<const char*>& names = Names();
    long allocated = 0;
    for (auto _ : state) {
        const long before = BenchSupport::Allocations();
        for (const char* name : names)
            benchmark::DoNotOptimize(U::SaveXMLTable::LookupName(name, "bench.xml"));
        allocated += BenchSupport::Allocations() - before;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
    ReportAllocations(state, allocated, names.size());
}
BENCHMARK(NameToIdThroughTheTable);

void NameToIdByLinearScan(benchmark::State& state) {
    const std::vector<const char*>& names = Names();
    for (auto _ : state)
        for (const char* name : names)
            benchmark::DoNotOptimize(ScanForName(name));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(NameToIdByLinearScan);

// What the savegame writer calls for every element and attribute it writes.
void IdToNameThroughTheTable(benchmark::State& state) {
    const std::vector<int32_t>& ids = Ids();
    long allocated = 0;
    for (auto _ : state) {
        const long before = BenchSupport::Allocations();
        for (const int32_t id : ids)
            benchmark::DoNotOptimize(U::SaveXMLTable::FormatXMLName(id));
        allocated += BenchSupport::Allocations() - before;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
    ReportAllocations(state, allocated, ids.size());
}
BENCHMARK(IdToNameThroughTheTable);

void IdToNameByLinearScan(benchmark::State& state) {
    const std::vector<int32_t>& ids = Ids();
    for (auto _ : state)
        for (const int32_t id : ids)
            benchmark::DoNotOptimize(ScanForId(id));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}
BENCHMARK(IdToNameByLinearScan);

}  // namespace

BENCHMARK_MAIN();
