// The input system's hot paths beside their plain alternatives, on a mapping the size of a
// full game's: 76 contexts, about 700 context bindings, 20 contexts active.
//  - Binding lookup: 100k key resolutions through the per-key context index, beside a
//    linear scan of every binding of the active contexts.
//  - The idle per-frame update with eight controllers open and nothing moving, beside the
//    same update that feeds every axis of every controller again each frame.
//  - The profile merge's conflict guard through the function-to-context index, beside the
//    plain scan of every context's declared functions; and the whole load of contexts and
//    profile.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <bitset>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "input/inputbase.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

namespace fs = std::filesystem;
using namespace ZynIn;

constexpr uint32_t kActionsPerContext = 12;
// Requested: contexts 5, 9, ... 73 (18), with BASE and DEBUG_BASE of the start 20 of 76.
constexpr uint32_t kFirstRequested = 5;
constexpr uint32_t kRequestEvery = 4;
constexpr int kLookups = 100000;

// The action a context's k-th declaration names: each action lands in about two contexts.
uint32_t DeclaredAction(uint32_t context, uint32_t k) { return (context * 5 + k * 41) % (ActionCount - 1) + 1; }
// Each action's own key: a keyboard code with shift or control on some.
uint32_t KeyOf(uint32_t action) { return (action % 200 + 1) | ((action / 200) << 8); }

// A throwaway game folder holding the generated contexts file and profile, with the file
// layer and the XML manager.
class InputWorld {
public:
    InputWorld() {
        char pattern[] = "/tmp/vesk-inputbench-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "game" / "libraries");
        fs::current_path(root_ / "game");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        WriteFiles();
        CryptoSession::Create();
        ZynLib::FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);
        XMLManager::Create();
        SDL_Init(SDL_INIT_JOYSTICK);
        input_ = ZynIn::Base::Create();
        if (!input_->StartMapping("inputmap"))
            std::fprintf(stderr, "the generated mapping did not load\n");
        for (uint32_t context = kFirstRequested; context <= LastMappedContext; context += kRequestEvery)
            static_cast<void>(input_->GetMapping().AddContextRequest(context, 5, 0, true, true));
        input_->Update(1.0);
    }
    ~InputWorld() {
        ZynIn::Base::Destroy();
        SDL_Quit();
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    ZynIn::Base& Input() { return *input_; }

private:
    void WriteFiles() {
        std::string contexts = "<inputcontexts>\n";
        std::string profile = "<inputmap version=\"1\">\n";
        for (uint32_t context = FirstMappedContext; context <= LastMappedContext; ++context) {
            const std::string name = ContextTable().ToName(context);
            if (name.empty())
                continue;
            contexts += "<context id=\"" + name + "\">";
            for (uint32_t k = 0; k < kActionsPerContext; ++k) {
                const std::string action = ActionTable().ToName(DeclaredAction(context, k));
                if (!action.empty())
                    contexts += "<action id=\"" + action + "\"/>";
            }
            contexts += "</context>\n";
        }
        for (uint32_t action = 1; action < ActionCount; ++action) {
            const std::string name = ActionTable().ToName(action);
            if (!name.empty())
                profile += "<action id=\"" + name + "\" source=\"INPUT_SOURCE_KEYBOARD\" code=\"" +
                           std::to_string(KeyOf(action)) + "\"/>\n";
        }
        std::ofstream(root_ / "game/libraries/contexts.xml") << contexts << "</inputcontexts>\n";
        std::ofstream(root_ / "game/libraries/inputmap.xml") << profile << "</inputmap>\n";
    }

    fs::path root_;
    ZynIn::Base* input_ = nullptr;
};

InputWorld& World() {
    static InputWorld world;
    return world;
}

// 100k keys: most bound somewhere, a few bound nowhere.
std::vector<InputKey> LookupKeys() {
    std::mt19937 random(1234);
    std::vector<InputKey> keys(kLookups);
    for (InputKey& key : keys)
        key = {1, KeyOf(random() % (ActionCount + 20) + 1), 0};
    return keys;
}

void BindingLookupThroughTheKeyIndex(benchmark::State& state) {
    const InputMapping& mapping = World().Input().GetMapping();
    const std::vector<InputKey> keys = LookupKeys();
    for (auto _ : state) {
        uint32_t found = 0;
        for (const InputKey& key : keys) {
            ResolvedBinding primary, alternative;
            found += mapping.ResolveBindings(key, 0, primary, alternative) ? primary.id : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BindingLookupThroughTheKeyIndex)->Unit(benchmark::kMillisecond);

void BindingLookupByLinearScan(benchmark::State& state) {
    const InputMapping& mapping = World().Input().GetMapping();
    // Every binding in one list, highest context first, as a plain implementation keeps it.
    struct Entry {
        uint32_t context;
        InputKey key;
        uint32_t action;
    };
    std::vector<Entry> all;
    std::bitset<ContextCount> active;
    for (uint32_t context = LastMappedContext; context >= FirstMappedContext; --context) {
        active.set(context, mapping.IsContextActive(context));
        for (const auto& [key, action] : mapping.GetTables().maps[context].actions)
            all.push_back({context, key, action.action});
    }
    state.counters["bindings"] = double(all.size());
    state.counters["active"] = double(active.count());
    const std::vector<InputKey> keys = LookupKeys();
    for (auto _ : state) {
        uint32_t found = 0;
        for (const InputKey& key : keys) {
            for (const Entry& entry : all) {
                if (active.test(entry.context) && entry.key == key) {
                    found += entry.action;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BindingLookupByLinearScan)->Unit(benchmark::kMillisecond);

// Eight virtual controllers of 16 axes and 32 buttons, opened once.
void OpenControllers() {
    static bool opened = false;
    if (opened)
        return;
    opened = true;
    for (int i = 0; i < 8; ++i) {
        // Each its own button count, so that each has its own GUID and is opened.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 16, 24 + i, 1);
        if (index >= 0)
            World().Input().AddDevice(index);
    }
}

void IdleUpdate(benchmark::State& state) {
    ZynIn::Base& input = World().Input();
    OpenControllers();
    state.counters["devices"] = double(input.GetOpenDeviceCount());
    double now = 2.0;
    for (auto _ : state)
        input.Update(now += 1.0 / 60.0);
}
BENCHMARK(IdleUpdate)->Unit(benchmark::kMicrosecond);

void UpdateRefeedingEveryAxis(benchmark::State& state) {
    ZynIn::Base& input = World().Input();
    OpenControllers();
    double now = 1000.0;
    for (auto _ : state) {
        for (uint32_t slot = 0; slot < DeviceSlotCount; ++slot) {
            for (uint32_t axis = 1; axis < AxisCount; ++axis)
                input.GetMapping().HandleInputEvent({slot + 2, axis, 0}, 0, 0.0f);
        }
        input.Update(now += 1.0 / 60.0);
    }
}
BENCHMARK(UpdateRefeedingEveryAxis)->Unit(benchmark::kMicrosecond);

// The merge asks, for every binding of the shipped profile, whether the player's profile
// already uses its input in a clashing context.
void ConflictGuardThroughTheIndex(benchmark::State& state) {
    const MappingTables& tables = World().Input().GetMapping().GetTables();
    InputProfile profile;
    static_cast<void>(profile.LoadFile("inputmap", false, false));
    std::vector<std::pair<InputBinding, std::string>> bindings;
    for (const auto& [action, binding] : profile.actions)
        bindings.emplace_back(binding, ActionTable().ToName(action));
    profile.BeginConflictGuard(tables.index);
    for (auto _ : state) {
        uint32_t conflicts = 0;
        for (const auto& [binding, name] : bindings)
            conflicts += profile.HasConflictingBinding(binding, name.c_str(), tables.index) ? 1 : 0;
        benchmark::DoNotOptimize(conflicts);
    }
    profile.EndConflictGuard();
    state.counters["bindings"] = double(bindings.size());
}
BENCHMARK(ConflictGuardThroughTheIndex)->Unit(benchmark::kMillisecond);

void ConflictGuardByPlainScan(benchmark::State& state) {
    const MappingTables& tables = World().Input().GetMapping().GetTables();
    InputProfile profile;
    static_cast<void>(profile.LoadFile("inputmap", false, false));
    auto declares = [&](uint32_t context, uint32_t action) {
        for (uint32_t declared : tables.functions[context].actions) {
            if (declared == action)
                return true;
        }
        return false;
    };
    auto excludes = [&](uint32_t context, uint32_t other) {
        for (uint32_t excluded : tables.excluded[context]) {
            if (excluded == other)
                return true;
        }
        return false;
    };
    for (auto _ : state) {
        uint32_t conflicts = 0;
        for (const auto& [action, binding] : profile.actions) {
            // The contexts where the input is already used...
            std::vector<uint32_t> used;
            for (const auto& [otherAction, other] : profile.actions) {
                if (!other.SameInput(binding))
                    continue;
                for (uint32_t context = FirstMappedContext; context <= LastMappedContext; ++context) {
                    if (context != 3 && context != 75 && declares(context, otherAction))
                        used.push_back(context);
                }
            }
            // ... clash with a context of the new function that does not exclude them.
            bool conflict = false;
            for (uint32_t context = FirstMappedContext; context <= LastMappedContext && !conflict; ++context) {
                if (context == 3 || context == 75 || !declares(context, action))
                    continue;
                for (uint32_t other : used)
                    conflict = conflict || !excludes(context, other);
            }
            conflicts += conflict ? 1 : 0;
        }
        benchmark::DoNotOptimize(conflicts);
    }
    state.counters["bindings"] = double(profile.actions.size());
}
BENCHMARK(ConflictGuardByPlainScan)->Unit(benchmark::kMillisecond);

void WholeLoadOfContextsAndProfile(benchmark::State& state) {
    InputMapping& mapping = World().Input().GetMapping();
    for (auto _ : state)
        benchmark::DoNotOptimize(mapping.LoadContextsAndProfile("inputmap"));
}
BENCHMARK(WholeLoadOfContextsAndProfile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
