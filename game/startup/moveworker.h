// startup/moveworker.h
#pragma once
#include <atomic>

#include "zynlib/thread.h"

namespace U {

// The game thread ("Movement worker"): runs one game frame each time the main thread's tick
// releases it, while the main thread presents the previous one.
class MoveWorker : public ZynLib::Runnable {
public:
    MoveWorker();
    MoveWorker(const MoveWorker&) = delete;
    MoveWorker& operator=(const MoveWorker&) = delete;
    // The thread must have ended (Stop).
    ~MoveWorker() override = default;

    // Starts the thread.
    void Start();
    // Clears the run flag and releases the thread from its wait for the next frame, then
    // joins it unless called on the game thread itself. The frame the thread may be in is
    // finished first; no further one is run.
    void Stop();

    // Each frame: wait for the go signal, take the new game time, run the game-thread
    // handlers of the per-frame registry in slot order, signal frame done.
    int32_t Run() override;

private:
    std::atomic<uint8_t> running_{1};
    ZynLib::Thread::Owner thread_;
};

}  // namespace U
