// startup/app/moveworker.cpp
#include "startup/app/moveworker.h"

#include "gamelib/framesync.h"
#include "startup/app/gameclient.h"
#include "zynlib/assets/assetmanager.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/vbiregistry.h"

namespace U {

MoveWorker::MoveWorker() : thread_(ZynLib::Thread::Create()) {}

void MoveWorker::Start() {
    running_.store(1, std::memory_order_release);
    frames_.store(0, std::memory_order_release);
    if (thread_)
        thread_->Start(this);
}

void MoveWorker::Stop() {
    running_.store(0, std::memory_order_release);
    Vesk::GetFrameGoSemaphore().Post();
    if (thread_ && ZynLib::Thread::GetCurrent() != thread_.get())
        thread_->Wait(0);
}

void MoveWorker::RunFrame() {
    ZynLib::UpdateCurTime();
    if (ZynLib::VbiRegistry* registry = ZynLib::VbiRegistry::Get())
        registry->RunGameThread();

    // Only game time that passed moves the asset clock: while the game is paused nothing
    // ages and the clean-up thread is not woken. AdvanceClock caps the step.
    const double now = ZynLib::CurTime;
    if (now > assetClockTime_) {
        if (AssetManager* assets = AssetManager::GetInstance())
            assets->AdvanceClock(now - assetClockTime_);
    }
    assetClockTime_ = now;

    frames_.fetch_add(1, std::memory_order_acq_rel);
    Vesk::GetFrameDoneSemaphore().Post();
}

int32_t MoveWorker::Run() {
    ZynLib::SetThreadName("Movement worker");
    // The game clock restarts at each module start; the asset clock follows game time from
    // wherever the thread first finds it.
    assetClockTime_ = ZynLib::GameClock::Instance().GetTime();
    while (running_.load(std::memory_order_acquire)) {
        Vesk::GetFrameGoSemaphore().Wait();
        // Stop posts the go semaphore once: the thread ends without running the handlers.
        if (!running_.load(std::memory_order_acquire))
            break;
        RunFrame();
    }
    if (Vesk::GameClient* client = Vesk::GameClient::GetInstance())
        client->OnGameThreadEnd();
    return 0;
}

}  // namespace U
