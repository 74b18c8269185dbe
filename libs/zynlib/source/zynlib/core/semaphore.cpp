// zynlib/core/semaphore.cpp
#include "zynlib/core/semaphore.h"

#include <ctime>

#include "zynlib/core/mutex.h"

namespace ZynLib {

Semaphore::Semaphore(uint32_t initialCount, uint32_t maximum) : count_(initialCount), maximum_(maximum) {
    CheckSyncCall(pthread_mutex_init(&Mutex, nullptr), "pthread_mutex_init(&Mutex, NULL)");
    pthread_condattr_t attr;
    CheckSyncCall(pthread_condattr_init(&attr), "pthread_condattr_init(&attr)");
    CheckSyncCall(pthread_condattr_setclock(&attr, CLOCK_MONOTONIC), "pthread_condattr_setclock(&attr, CLOCK_MONOTONIC)");
    CheckSyncCall(pthread_cond_init(&Cond, &attr), "pthread_cond_init(&Cond, &attr)");
    CheckSyncCall(pthread_condattr_destroy(&attr), "pthread_condattr_destroy(&attr)");
}

Semaphore::~Semaphore() {
    CheckSyncCall(pthread_mutex_destroy(&Mutex), "pthread_mutex_destroy(&Mutex)");
    CheckSyncCall(pthread_cond_destroy(&Cond), "pthread_cond_destroy(&Cond)");
}

bool Semaphore::TryTake() {
    uint32_t count = count_.load(std::memory_order_relaxed);
    while (count > 0) {
        if (count_.compare_exchange_weak(count, count - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void Semaphore::Post(uint32_t n) {
    if (n == 0)
        return;
    CheckSyncCall(pthread_mutex_lock(&Mutex), "pthread_mutex_lock(&Mutex)");
    uint32_t count = count_.load(std::memory_order_relaxed);
    uint32_t raised;
    do {
        // Summed in 64 bits so a large n cannot wrap past the maximum.
        const uint64_t sum = uint64_t(count) + n;
        raised = sum < maximum_ ? uint32_t(sum) : maximum_;
    } while (!count_.compare_exchange_weak(count, raised, std::memory_order_release, std::memory_order_relaxed));
    const uint32_t wake = sleepers_ < n ? sleepers_ : n;
    CheckSyncCall(pthread_mutex_unlock(&Mutex), "pthread_mutex_unlock(&Mutex)");
    // Signalled after the unlock, so a woken waiter does not at once block on our lock.
    for (uint32_t i = 0; i < wake; ++i)
        CheckSyncCall(pthread_cond_signal(&Cond), "pthread_cond_signal(&Cond)");
}

void Semaphore::Wait() {
    if (TryTake())
        return;
    CheckSyncCall(pthread_mutex_lock(&Mutex), "pthread_mutex_lock(&Mutex)");
    while (!TryTake()) {
        ++sleepers_;
        CheckSyncCall(pthread_cond_wait(&Cond, &Mutex), "pthread_cond_wait(&Cond, &Mutex)");
        --sleepers_;
    }
    CheckSyncCall(pthread_mutex_unlock(&Mutex), "pthread_mutex_unlock(&Mutex)");
}

bool Semaphore::TimedWait(uint32_t milliseconds) {
    if (TryTake())
        return true;
    timespec timeout;
    CheckSyncCall(clock_gettime(CLOCK_MONOTONIC, &timeout), "clock_gettime(CLOCK_MONOTONIC, &timeout)");
    timeout.tv_sec += milliseconds / 1000;
    timeout.tv_nsec += long(milliseconds % 1000) * 1000000L;
    if (timeout.tv_nsec >= 1000000000L) {
        timeout.tv_sec += 1;
        timeout.tv_nsec -= 1000000000L;
    }
    CheckSyncCall(pthread_mutex_lock(&Mutex), "pthread_mutex_lock(&Mutex)");
    bool taken = true;
    while (!TryTake()) {
        ++sleepers_;
        const int result = pthread_cond_timedwait(&Cond, &Mutex, &timeout);
        --sleepers_;
        if (result != 0) {
            // A unit posted just as the deadline passed is still ours to take.
            taken = TryTake();
            break;
        }
    }
    CheckSyncCall(pthread_mutex_unlock(&Mutex), "pthread_mutex_unlock(&Mutex)");
    return taken;
}

}  // namespace ZynLib
