// What one empty game frame (no universe) costs the main and the game thread together: the
// main loop's pass and tick, the hand-over to the game thread and back, and the game
// thread's per-frame handlers (the ticker and the game client). Frame pacing is off, so no
// time goes into pacing waits. Beside it, the same frame run on one thread without a
// hand-over: the difference is what the second thread costs per frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gamelib/framesync.h"
#include "startup/app/gameclient.h"
#include "startup/app/mainloop.h"
#include "startup/app/moveworker.h"
#include "zyngfx/videobase.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/ticker.h"
#include "zynlib/core/vbiregistry.h"

namespace {

// The per-frame handlers of an idle client: the ticker and the client itself.
class EmptyGame {
public:
    EmptyGame() {
        registry_ = ZynLib::VbiRegistry::Create();
        ZynLib::Ticker* ticker = ZynLib::Ticker::Create();
        registry_->SetSlot(ZynLib::VbiTable::GameThread, ZynLib::VbiSlot::Ticker, ticker);
        client_ = Vesk::GameClient::Create();
        registry_->SetSlot(ZynLib::VbiTable::GameThread, ZynLib::VbiSlot::GameClient, client_);
        video_ = VideoBase::Create();
        video_->GetParameters().frameRateLimit = false;
    }
    ~EmptyGame() {
        VideoBase::Destroy();
        registry_->Remove(client_);
        Vesk::GameClient::Destroy();
        ZynLib::Ticker::Destroy();
        ZynLib::VbiRegistry::Destroy();
    }

private:
    ZynLib::VbiRegistry* registry_ = nullptr;
    Vesk::GameClient* client_ = nullptr;
    VideoBase* video_ = nullptr;
};

void BM_LockStepFrame(benchmark::State& state) {
    EmptyGame game;
    U::MoveWorker worker;
    worker.Start();
    VideoBase* video = VideoBase::GetInstance();
    for (auto _ : state) {
        // Passes until the main thread has released one more game frame.
        const uint64_t ticks = video->GetTickCount();
        while (video->GetTickCount() == ticks)
            Vesk::RunMainLoopPass();
    }
    Vesk::GetFrameDoneSemaphore().Wait();
    worker.Stop();
    // The loop expects the end of its frame in flight to be signalled.
    Vesk::GetFrameDoneSemaphore().Post();
    state.counters["frames"] = double(worker.GetFrameCount());
}
BENCHMARK(BM_LockStepFrame)->MinTime(10.0)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same handlers on the calling thread: no hand-over, no second thread.
void BM_SingleThreadFrame(benchmark::State& state) {
    EmptyGame game;
    U::MoveWorker worker;   // not started
    for (auto _ : state) {
        ZynLib::GameClock::Instance().Advance(1.0 / 60.0);
        worker.RunFrame();
        // The worker signals the frame done; take the signal so the next frame can post it.
        (void)Vesk::GetFrameDoneSemaphore().TimedWait(0);
    }
}
BENCHMARK(BM_SingleThreadFrame)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return 1;
    if (!Debug::GetLogger())
        Debug::CreateLogger();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
