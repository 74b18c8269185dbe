// startup/moveworker.cpp
#include "startup/moveworker.h"

#include "startup/framesync.h"
#include "zynlib/clock.h"
#include "zynlib/vbiregistry.h"

namespace U {

MoveWorker::MoveWorker() : thread_(ZynLib::Thread::Create()) {}

void MoveWorker::Start() {
    running_.store(1, std::memory_order_release);
    if (thread_)
        thread_->Start(this);
}

void MoveWorker::Stop() {
    running_.store(0, std::memory_order_release);
    Vesk::GetFrameGoSemaphore().Post();
    if (thread_ && ZynLib::Thread::GetCurrent() != thread_.get())
        thread_->Wait(0);
}

int32_t MoveWorker::Run() {
    ZynLib::SetThreadName("Movement worker");
    while (running_.load(std::memory_order_acquire)) {
        Vesk::GetFrameGoSemaphore().Wait();
        if (!running_.load(std::memory_order_acquire))
            break;
        ZynLib::UpdateCurTime();
        if (ZynLib::VbiRegistry* registry = ZynLib::VbiRegistry::Get())
            registry->RunGameThread();
        Vesk::GetFrameDoneSemaphore().Post();
    }
    return 0;
}

}  // namespace U
