// One million text lookups over a database of 150,000 texts (150 pages of 1,000), each
// returning a view into the stored text, beside the same lookups copying the text into a
// string of their own, as a caller that keeps no view would. Neither reads the text
// afterwards: what is measured is what the lookup hands over. Texts are 20 to 1,000 bytes,
// from names to descriptions; the lookups walk a page in order and move to the next page
// every 1,000, as the interface reads the texts of one menu after another.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gamelib/textconversion.h"
#include "gamelib/textdb.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/math/random.h"

namespace {

constexpr uint32_t kPages = 150;
constexpr uint32_t kTextsPerPage = 1000;
constexpr size_t kLookups = 1000000;

struct Lookup {
    uint32_t page, text;
};

class TextWorld {
public:
    TextWorld() {
        Debug::CreateLogger();
        db = TextDB::Create();
        ZynLib::Random random(20261218);
        for (uint32_t p = 0; p < kPages; ++p) {
            TextPageTable& page = db->pages[1000 + p];
            page.pageId = 1000 + p;
            for (uint32_t t = 1; t <= kTextsPerPage; ++t) {
                std::string raw(20 + random.NextBelow(981), 'a');
                for (char& c : raw)
                    c = char('a' + random.NextBelow(26));
                ConvertVariantString(page.texts[t], page.pageId, t, raw, false, false);
            }
        }
        for (size_t i = 0; i < kLookups; ++i)
            lookups.push_back({uint32_t(1000 + (i / kTextsPerPage) % kPages), uint32_t(1 + i % kTextsPerPage)});
    }
    TextDB* db = nullptr;
    std::vector<Lookup> lookups;
};

TextWorld& World() {
    static TextWorld world;
    return world;
}

void LookupsReturningViews(benchmark::State& state) {
    const TextWorld& world = World();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const Lookup& lookup : world.lookups) {
            const std::string_view text = world.db->GetTextView(lookup.page, lookup.text);
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kLookups));
}
BENCHMARK(LookupsReturningViews)->Unit(benchmark::kMillisecond);

void LookupsCopyingTheText(benchmark::State& state) {
    const TextWorld& world = World();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const Lookup& lookup : world.lookups) {
            const std::string text(world.db->GetTextView(lookup.page, lookup.text));
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kLookups));
}
BENCHMARK(LookupsCopyingTheText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
