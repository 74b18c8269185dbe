// The command buffer's bind cache beside resetting it before every draw: 20,000 draws in
// runs of 50 that share their descriptor sets. Counts the recorded commands and the time
// to record them. Runs on whatever Vulkan device is first; no window is needed.
#include <benchmark/benchmark.h>

#include "headlessdevice.h"
#include "zyngfx/be/commandbuffer.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"

namespace {

constexpr int kDraws = 20000;
constexpr int kRun = 50;
constexpr int kStates = 4;   // distinct sets per bound index, cycled run by run

struct Device {
    VkDescriptorSet sets[kStates][3] = {};
};

Device* GetDevice() {
    static Device device;
    static const bool open = [] {
        if (!BenchGfx::OpenHeadlessDevice())
            return false;
        ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();
        auto pool = ZynGfx::VkStruct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
        pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        if (vkCreateCommandPool(vk.Device, &pool, nullptr, &vk.CommandPools[0]) != VK_SUCCESS)
            return false;
        // Without descriptor indexing this builds the small frame table, which is all this needs.
        if (vk.CreatePipelineLayouts() != 0)
            return false;
        vk.CreateDescriptorPools();
        for (auto& state : device.sets)
            for (int i = 0; i < 3; ++i)
                state[i] = vk.AllocateDescriptorSet(0, 1 + i);
        return true;
    }();
    return open ? &device : nullptr;
}

void RecordDraws(benchmark::State& state, bool resetEveryDraw) {
    Device* device = GetDevice();
    if (!device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    ZynGfx::CommandBuffer cb;
    cb.Allocate(0);
    uint32_t commands = 0;
    for (auto _ : state) {
        cb.Begin();
        for (int draw = 0; draw < kDraws; ++draw) {
            if (resetEveryDraw)
                cb.ResetBindCache();
            const auto& sets = device->sets[(draw / kRun) % kStates];
            for (uint32_t i = 0; i < 3; ++i)
                cb.BindSet(1 + i, sets[i]);
        }
        commands = cb.GetRecordedCommands();
        cb.End();
    }
    cb.Free();
    state.counters["commands"] = commands;
    state.SetItemsProcessed(state.iterations() * kDraws);
}

void BM_BindCache(benchmark::State& state) { RecordDraws(state, false); }
void BM_ResetBeforeEveryDraw(benchmark::State& state) { RecordDraws(state, true); }

BENCHMARK(BM_BindCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResetBeforeEveryDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
