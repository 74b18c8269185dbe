// The UI runtime's hot paths beside their obvious alternatives: pool allocation beside the
// program allocator, logic matching with many clones beside none, subtree cloning beside single
// clones, and loading a large presentation beside reading its bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "presentationsource.h"
#include "uiruntime/Framework/bgfdeserializer.h"
#include "uiruntime/Framework/bytereader.h"
#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memorymanager.h"
#include "uiruntime/Kernel/presentation.h"

namespace {
using namespace Praxa;

void Quiet(int32_t, const char*) {}

constexpr size_t kSizes[AK_MEMORY_POOLCOUNT] = {8, 16, 32, 48, 64, 96, 128, 160, 256, 384};
constexpr size_t kCounts[AK_MEMORY_POOLCOUNT] = {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096};
constexpr int kBatch = 256;

void BM_KernelPoolAllocFree(benchmark::State& state) {
    CMemoryManager manager;
    if (!manager.Initialize("Bench", kSizes, kCounts)) state.SkipWithError("pools");
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) blocks[i] = manager.Allocate(48, "bench", __FILE__, __LINE__);
        for (int i = 0; i < kBatch; ++i) manager.Free(blocks[i], 48);
        benchmark::DoNotOptimize(blocks);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_KernelPoolAllocFree);

void BM_ProgramMallocFree(benchmark::State& state) {
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) blocks[i] = std::malloc(48);
        for (int i = 0; i < kBatch; ++i) std::free(blocks[i]);
        benchmark::DoNotOptimize(blocks);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ProgramMallocFree);

// root > list > item, with one rule owned by the item; range(0) clones of the item.
struct LogicScene {
    CPresentation presentation{"bench", 1};
    SElement* item = nullptr;
    uint32_t press = HashEventName("onPress");

    explicit LogicScene(int clones) {
        CElementBuilder& builder = presentation.GetElementBuilder();
        if (!builder.Reserve(3, 0, 1)) return;
        SElement* root = builder.AddElement(nullptr, HashName("root"), 0, true, ELEMENTTYPE_NODE);
        SElement* list = builder.AddElement(root, HashName("list"), 0, true, ELEMENTTYPE_NODE);
        item = builder.AddElement(list, HashName("item"), 0, true, ELEMENTTYPE_NODE);
        CLogicBuilder& logic = presentation.GetLogicBuilder();
        if (!logic.Reserve(1, 1, 1) || !logic.AddTriggerElement(item) || !logic.AddTriggerEvent(press)) return;
        (void)logic.AddAction(item, item, CommandHash::Pause, 0, 0, true);
        CArray<SElement*> sources("sources");
        (void)sources.Push(item);
        for (int i = 0; i < clones; ++i) {
            CArray<SElement*> copies("copies");
            if (!builder.CloneElements(sources, copies, 0, nullptr) || !logic.CloneLogic(sources, copies)) return;
        }
        presentation.Update(0);
    }
};

void BM_LogicMatch(benchmark::State& state) {
    LogicScene scene(int(state.range(0)));
    CLogicManager& logic = scene.presentation.GetLogicManager();
    for (auto _ : state) {
        logic.ProcessEvent(scene.press, scene.item);
        // The matched command only queues; drop it so the queue never fills.
        scene.presentation.ClearEventCommandQueue();
    }
}
BENCHMARK(BM_LogicMatch)->Arg(0)->Arg(1000);

// A panel with 499 children, cloned as one subtree or as 500 single elements.
struct CloneScene {
    CPresentation presentation{"bench", 1};
    SElement* panel = nullptr;
    CArray<SElement*> subtree{"subtree"};

    CloneScene() {
        CElementBuilder& builder = presentation.GetElementBuilder();
        if (!builder.Reserve(501, 0, 1000)) return;
        SElement* root = builder.AddElement(nullptr, HashName("root"), 0, true, ELEMENTTYPE_NODE);
        panel = builder.AddElement(root, HashName("panel"), 0, true, ELEMENTTYPE_NODE);
        (void)subtree.Push(panel);
        for (int i = 0; i < 499; ++i) {
            SElement* e = builder.AddElement(panel, HashName("cell"), 0, true, ELEMENTTYPE_NODE);
            SAttributeKey key{};
            key.m_Hash = AttributeHash::Opacity;
            key.m_Type = ATTRIBUTETYPE_FLOAT;
            (void)builder.AddAttribute(key, UAttributeValue{0});
            key.m_Hash = AttributeHash::PositionX;
            (void)builder.AddAttribute(key, UAttributeValue{0});
            (void)subtree.Push(e);
        }
    }
};

void BM_CloneSubtree500(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<CloneScene>();
        CArray<SElement*> copies("copies");
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->presentation.GetElementBuilder().CloneElements(scene->subtree, copies, 0, nullptr));
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloneSubtree500)->Unit(benchmark::kMicrosecond);

void BM_CloneSingle500(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<CloneScene>();
        CArray<SElement*> one("one");
        CArray<SElement*> copies("copies");
        state.ResumeTiming();
        for (size_t i = 1; i < scene->subtree.GetCount(); ++i) {
            one.Clear();
            (void)one.Push(scene->subtree[i]);
            benchmark::DoNotOptimize(scene->presentation.GetElementBuilder().CloneElements(one, copies, 0, nullptr));
        }
        one.Clear();
        (void)one.Push(scene->subtree[1]);
        benchmark::DoNotOptimize(scene->presentation.GetElementBuilder().CloneElements(one, copies, 0, nullptr));
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloneSingle500)->Unit(benchmark::kMicrosecond);

// A 20,000-element presentation written once to a temporary file.
const std::string& LargePresentationFile() {
    static const std::string path = [] {
        UIExport::Presentation model;
        model.width = 1920;
        model.height = 1080;
        for (int i = 0; i < 20000; ++i) {
            UIExport::Presentation::Element e;
            std::string name = "e";
            name += std::to_string(i);
            e.nameHash = HashName(name.c_str());
            e.parent = i == 0 ? -1 : (i - 1) / 8;
            e.type = ELEMENTTYPE_NODE;
            for (uint32_t hash : {AttributeHash::Opacity, AttributeHash::PositionX, AttributeHash::PositionY}) {
                UIExport::Presentation::Attribute a;
                a.key = hash | (uint32_t(ATTRIBUTETYPE_FLOAT) << 27);
                e.attributes.push_back(a);
            }
            model.elements.push_back(std::move(e));
        }
        const std::vector<uint8_t> bytes = UIExport::WritePresentation(model, false);
        const char* directory = std::getenv("TMPDIR");
        std::string file(directory ? directory : "/tmp");
        file.append("/vesk_bench_20000.bgf");
        if (FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return file;
    }();
    return path;
}

void BM_LoadPresentation20000(benchmark::State& state) {
    const std::string& path = LargePresentationFile();
    for (auto _ : state) {
        CPresentation presentation("large", 1);
        CBGFDeserializer reader;
        if (!reader.Import(path.c_str(), presentation)) state.SkipWithError("load");
    }
}
BENCHMARK(BM_LoadPresentation20000)->Unit(benchmark::kMicrosecond);

void BM_ReadPresentationBytes20000(benchmark::State& state) {
    const std::string& path = LargePresentationFile();
    for (auto _ : state) {
        CFileBytes bytes;
        if (!bytes.Load(path.c_str())) state.SkipWithError("read");
        benchmark::DoNotOptimize(bytes.GetData());
    }
}
BENCHMARK(BM_ReadPresentationBytes20000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    SetLogHook(&Quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
