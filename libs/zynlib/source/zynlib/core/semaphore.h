// zynlib/core/semaphore.h
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace ZynLib {

// Counting semaphore with an upper bound; timed waits run on the monotonic clock so
// changes of the wall clock neither shorten nor lengthen them. Taking an available unit
// and posting with nobody asleep need no system call.
class Semaphore {
public:
    Semaphore(uint32_t initialCount, uint32_t maximum);
    // No thread may still be inside Post or a wait.
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds n units, clamped to the maximum, and wakes up to n sleeping waiters.
    void Post(uint32_t n = 1);
    // Blocks until a unit is available and takes it.
    void Wait();
    // True when a unit was taken before the deadline; 0 ms on an empty semaphore fails at once.
    [[nodiscard]] bool TimedWait(uint32_t milliseconds);
    // Units available now (for diagnostics and tests; stale as soon as it returns).
    uint32_t GetCount() const { return count_.load(std::memory_order_relaxed); }

private:
    [[nodiscard]] bool TryTake();

    pthread_mutex_t Mutex;
    pthread_cond_t Cond;
    // Changed by compare-and-swap: takers need no lock, and a post raises it under the
    // mutex so a waiter checking it under the mutex cannot miss the raise.
    std::atomic<uint32_t> count_;
    uint32_t maximum_;
    uint32_t sleepers_ = 0;   // waiters inside the condition wait, under Mutex
};

}  // namespace ZynLib
