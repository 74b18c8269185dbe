// startup/app/moveworker.h
#pragma once
#include <atomic>
#include <cstdint>

#include "zynlib/core/thread.h"

namespace U {

// The game thread ("Movement worker"): runs one game frame each time the main thread's tick
// releases it, while the main thread presents the previous one. Exactly one game frame is
// in flight: the thread never starts a frame without a go signal, and the main thread
// starts no new one before it has seen the frame-done signal.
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
    // handlers of the per-frame registry in slot order, advance the asset clock, signal
    // frame done.
    int32_t Run() override;

    // One frame after the go signal, on the calling thread; Run's body. Returns nothing
    // because every failure on this path is fatal inside the semaphore and lock classes.
    void RunFrame();

    // Frames the thread has finished since Start.
    uint64_t GetFrameCount() const { return frames_.load(std::memory_order_acquire); }

private:
    std::atomic<uint8_t> running_{1};
    std::atomic<uint64_t> frames_{0};
    // The game time the asset clock last saw; game thread only.
    double assetClockTime_ = 0.0;
    ZynLib::Thread::Owner thread_;
};

}  // namespace U
