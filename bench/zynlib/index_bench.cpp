// Building an index of 30,000 entries given in shuffled file order: the import's one sort
// and merge beside inserting each entry at its place in the sorted array as it is read.
// Both must give the same index; the target is at least 10x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "zynlib/containers/hashstring.h"
#include "zynlib/xml/index.h"

namespace {

constexpr int kEntries = 30000;

// Every tenth name written twice, as extension patches do: the later path wins.
std::vector<Index::Entry> ShuffledEntries() {
    std::vector<Index::Entry> entries;
    for (int i = 0; i < kEntries; ++i) {
        std::string name = "ship_gen_s_fighter_" + std::to_string(i) + "_macro";
        const uint64_t hash = ZynLib::FNV1Hash32(std::string_view(name));
        entries.push_back({hash, name, "assets\\units\\size_s\\macros\\" + name, 0});
        if (i % 10 == 0)
            entries.push_back({hash, name, "extensions\\more_ships\\assets\\" + name, 1});
    }
    std::mt19937 random(30000);
    std::shuffle(entries.begin(), entries.end(), random);
    return entries;
}

// The obvious way: find each entry's place and insert it there (or replace the path).
std::vector<Index::Entry> InsertOneByOne(const std::vector<Index::Entry>& input) {
    std::vector<Index::Entry> sorted;
    sorted.reserve(input.size());
    for (const Index::Entry& e : input) {
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), e.hash,
                                         [](const Index::Entry& a, uint64_t h) { return a.hash < h; });
        if (at != sorted.end() && at->hash == e.hash) {
            at->value = e.value;
            at->extension = e.extension;
        } else {
            sorted.insert(at, e);
        }
    }
    return sorted;
}

const std::vector<Index::Entry>& Input() {
    static const std::vector<Index::Entry> input = [] {
        std::vector<Index::Entry> entries = ShuffledEntries();
        // Both ways must build the same index, or the comparison means nothing.
        Index index;
        index.Assign(entries, "bench");
        const std::vector<Index::Entry> expected = InsertOneByOne(entries);
        const auto same = [](const Index::Entry& a, const Index::Entry& b) {
            return a.hash == b.hash && a.name == b.name && a.value == b.value && a.extension == b.extension;
        };
        if (index.GetEntries().size() != expected.size() ||
            !std::equal(expected.begin(), expected.end(), index.GetEntries().begin(), same)) {
            std::fprintf(stderr, "index_bench: the two builds differ\n");
            std::abort();
        }
        return entries;
    }();
    return input;
}

void IndexSortAndMerge(benchmark::State& state) {
    const std::vector<Index::Entry>& input = Input();
    Index index;
    for (auto _ : state) {
        index.Assign(input, "bench");
        benchmark::DoNotOptimize(index.GetEntries().data());
    }
    state.counters["entries"] = double(index.GetEntries().size());
}
BENCHMARK(IndexSortAndMerge)->Unit(benchmark::kMillisecond);

void IndexOneByOneInsertion(benchmark::State& state) {
    const std::vector<Index::Entry>& input = Input();
    size_t size = 0;
    for (auto _ : state) {
        std::vector<Index::Entry> sorted = InsertOneByOne(input);
        size = sorted.size();
        benchmark::DoNotOptimize(sorted.data());
    }
    state.counters["entries"] = double(size);
}
BENCHMARK(IndexOneByOneInsertion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
