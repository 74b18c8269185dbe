// zynlib/core/workerthread.h
#pragma once
#include <atomic>
#include <cstdint>

#include "zynlib/core/semaphore.h"
#include "zynlib/core/thread.h"

namespace ZynLib {

// Starts and stops the one thread of a worker body that sleeps on a semaphore and ends
// once it sees the stop word: the shared start and stop of the engine's service threads.
class WorkerThread {
public:
    // `wake` is the semaphore the body sleeps on; it outlives this record.
    // The owner stops the thread before its body goes away; destroying a running
    // record does not join it.
    explicit WorkerThread(Semaphore& wake) : wake_(wake) {}
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Clears the stop word and starts `body` on a new thread; nothing while one runs.
    void Start(Runnable* body);
    // Sets the stop word, wakes the thread and joins it; nothing when none runs. The body
    // decides what it still finishes before it returns.
    void Stop();
    bool IsRunning() const { return thread_ != nullptr; }
    // Read by the body after each wake.
    bool IsStopping() const { return stop_.load(std::memory_order_acquire) != 0; }

private:
    Semaphore& wake_;
    std::atomic<uint32_t> stop_{0};
    Thread::Owner thread_;
};

}  // namespace ZynLib
