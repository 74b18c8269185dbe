// Macro and connection lookups by key (a HashString: the key computed once, the text
// compared on a hit) beside maps keyed by name strings:
// - MacroDB::FindRegistered over 2,000 macros beside std::unordered_map<std::string, Macro*>;
// - TemplateComponent::FindConnection over a template of 64 connections beside
//   std::unordered_map<std::string, const TemplateConnection*>.
// The keys of the string maps are prebuilt strings, so neither side allocates on a hit; the
// allocation counter shows that ours does not (in the release build).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "allocationcounter.h"
#include "universe/macro.h"
#include "universe/macrodb.h"
#include "universe/templatecomponent.h"
#include "zynlib/containers/hashstring.h"

namespace {

constexpr size_t kMacros = 2000;
constexpr size_t kConnections = 64;

struct Data {
    std::vector<std::string> macroNames;
    std::vector<ZynLib::HashString> macroKeys;
    std::unordered_map<std::string, U::Macro*> macrosByName;
    std::vector<std::string> connectionNames;
    std::vector<ZynLib::HashString> connectionKeys;
    std::unordered_map<std::string, const U::TemplateConnection*> connectionsByName;
    U::TemplateComponent* component = nullptr;

    Data() {
        U::TemplateDB* templates = U::TemplateDB::Create();
        U::MacroDB* macros = U::MacroDB::Create();
        U::ComponentXMLNode element(0, U::ComponentKey::Component);
        U::ComponentXMLNode& list = element.AddChild(U::ComponentKey::Connections);
        for (size_t i = 0; i < kConnections; ++i) {
            connectionNames.push_back("con_" + std::to_string(i * 7919) + "_slot");
            list.AddChild(U::ComponentKey::Connection).SetAttribute(U::ComponentKey::Name, connectionNames.back());
        }
        auto made = std::make_unique<U::TemplateComponent>("bench_zone", int32_t(U::ComponentClassID::Zone), 0);
        (void)made->Read(element);
        component = made.get();
        (void)templates->Register(std::move(made));
        for (const std::string& name : connectionNames) {
            connectionsByName.emplace(name, component->FindConnection(std::string_view(name)));
            connectionKeys.emplace_back(name);
        }

        for (size_t i = 0; i < kMacros; ++i) {
            macroNames.push_back("bench_zone_" + std::to_string(i * 104729) + "_macro");
            U::ComponentXMLNode macro(0, U::ComponentKey::Macro);
            macro.SetAttribute(U::ComponentKey::Name, macroNames.back());
            macro.SetAttribute(U::ComponentKey::Class, "zone");
            macro.AddChild(U::ComponentKey::Component).SetAttribute(U::ComponentKey::Ref, "bench_zone");
            std::unique_ptr<U::Macro> created = U::Macro::Create(*macros, macro, nullptr, 0, true);
            U::Macro* kept = created.get();
            (void)macros->Register(std::move(created));
            macrosByName.emplace(macroNames.back(), kept);
            macroKeys.emplace_back(macroNames.back());
        }
    }
};

Data& Shared() {
    static Data data;
    return data;
}

void BM_MacroFindRegistered(benchmark::State& state) {
    Data& data = Shared();
    const long before = BenchSupport::Allocations();
    for (auto _ : state)
        for (const ZynLib::HashString& key : data.macroKeys)
            benchmark::DoNotOptimize(U::MacroDB::GetInstance()->FindRegistered(key));
    state.counters["allocations"] = double(BenchSupport::Allocations() - before);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMacros));
}
BENCHMARK(BM_MacroFindRegistered);

void BM_MacroStringMap(benchmark::State& state) {
    Data& data = Shared();
    for (auto _ : state)
        for (const std::string& name : data.macroNames)
            benchmark::DoNotOptimize(data.macrosByName.find(name)->second);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMacros));
}
BENCHMARK(BM_MacroStringMap);

void BM_ConnectionFindByName(benchmark::State& state) {
    Data& data = Shared();
    const long before = BenchSupport::Allocations();
    for (auto _ : state)
        for (const ZynLib::HashString& key : data.connectionKeys)
            benchmark::DoNotOptimize(data.component->FindConnection(key));
    state.counters["allocations"] = double(BenchSupport::Allocations() - before);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kConnections));
}
BENCHMARK(BM_ConnectionFindByName);

void BM_ConnectionStringMap(benchmark::State& state) {
    Data& data = Shared();
    for (auto _ : state)
        for (const std::string& name : data.connectionNames)
            benchmark::DoNotOptimize(data.connectionsByName.find(name)->second);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kConnections));
}
BENCHMARK(BM_ConnectionStringMap);

}  // namespace

BENCHMARK_MAIN();
