// How long the game takes from process start to its first main-loop pass, and from a quit
// event to process exit, beside the bare cost of starting and ending a process. Runs the
// built game on the bundled content, with the display the environment offers (SDL's dummy
// driver when there is none) and a throwaway personal folder.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "spawnedgame.h"

namespace {

using Clock = std::chrono::steady_clock;

// The personal folder doubles as the runtime folder: its own single-instance lock, so that
// a game the user runs does not turn the measured start into a refused one.
std::vector<std::string> GameEnvironment(const TestProcess::TempFolder& personal) {
    std::vector<std::string> environment{"XDG_CONFIG_HOME=" + personal.path, "XDG_RUNTIME_DIR=" + personal.path};
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        environment.push_back("SDL_VIDEODRIVER=dummy");
    return environment;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Process start to the main loop's first pass.
void BM_GameStartToMainLoop(benchmark::State& state) {
    const TestProcess::TempFolder personal;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        TestProcess::SpawnedGame game(VESK_EXECUTABLE, {}, VESK_CONTENT_DIR, GameEnvironment(personal));
        if (!game.WaitFor("ZynMainLoop() entered")) {
            state.SkipWithError("the game did not reach its main loop");
            break;
        }
        state.SetIterationTime(Seconds(start, Clock::now()));
        game.Signal(SIGTERM);
        game.Wait();
    }
}

// A quit event (SIGTERM, which SDL turns into one) to process exit.
void BM_GameQuitToExit(benchmark::State& state) {
    const TestProcess::TempFolder personal;
    for (auto _ : state) {
        TestProcess::SpawnedGame game(VESK_EXECUTABLE, {}, VESK_CONTENT_DIR, GameEnvironment(personal));
        if (!game.WaitFor("ZynMainLoop() entered")) {
            state.SkipWithError("the game did not reach its main loop");
            break;
        }
        const Clock::time_point quit = Clock::now();
        game.Signal(SIGTERM);
        if (game.Wait() != 0) {
            state.SkipWithError("the game did not end cleanly");
            break;
        }
        state.SetIterationTime(Seconds(quit, Clock::now()));
    }
}

// The floor under both: starting a process that does nothing and waiting for its end.
void BM_BareProcessStartAndExit(benchmark::State& state) {
    const TestProcess::TempFolder personal;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        TestProcess::SpawnedGame process("/bin/true", {}, personal.path, {});
        process.Wait();
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
}

double Max(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// Twenty runs each, one process per run, with the median and the worst run reported.
#define VESK_PROCESS_BENCHMARK(name)                                                                    \
    BENCHMARK(name)->Iterations(1)->Repetitions(20)->UseManualTime()->Unit(benchmark::kMillisecond)    \
        ->ReportAggregatesOnly(true)->ComputeStatistics("max", Max)

VESK_PROCESS_BENCHMARK(BM_GameStartToMainLoop);
VESK_PROCESS_BENCHMARK(BM_GameQuitToExit);
VESK_PROCESS_BENCHMARK(BM_BareProcessStartAndExit);

}  // namespace

BENCHMARK_MAIN();
