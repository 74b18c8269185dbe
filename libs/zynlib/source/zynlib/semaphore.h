// zynlib/semaphore.h
#pragma once
#include <pthread.h>

#include <cstdint>

namespace ZynLib {

// Counting semaphore with an upper bound; timed waits run on the monotonic clock so
// changes of the wall clock neither shorten nor lengthen them.
class Semaphore {
public:
    Semaphore(uint32_t initialCount, uint32_t maximum);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds n units, clamped to the maximum; signals n times even when clamped.
    void Post(uint32_t n = 1);
    // Blocks until a unit is available and takes it.
    void Wait();
    // True when a unit was taken before the deadline; 0 ms on an empty semaphore fails at once.
    bool TimedWait(uint32_t milliseconds);
    // Units available now (for diagnostics and tests; stale as soon as it returns).
    uint32_t GetCount();

private:
    pthread_mutex_t Mutex;
    pthread_cond_t Cond;
    uint32_t count_;
    uint32_t maximum_;
};

}  // namespace ZynLib
