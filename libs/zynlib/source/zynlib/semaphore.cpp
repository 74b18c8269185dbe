// zynlib/semaphore.cpp
#include "zynlib/semaphore.h"

#include <ctime>

#include "zynlib/mutex.h"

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

void Semaphore::Post(uint32_t n) {
    CheckSyncCall(pthread_mutex_lock(&Mutex), "pthread_mutex_lock(&Mutex)");
    // Compared in 64 bits so a large n cannot wrap past the maximum.
    const uint64_t sum = uint64_t(count_) + n;
    count_ = sum < maximum_ ? uint32_t(sum) : maximum_;
    CheckSyncCall(pthread_mutex_unlock(&Mutex), "pthread_mutex_unlock(&Mutex)");
    // Signalled after the unlock, so a woken waiter does not at once block on our lock.
    for (uint32_t i = 0; i < n; ++i)
        CheckSyncCall(pthread_cond_signal(&Cond), "pthread_cond_signal(&Cond)");
}

void Semaphore::Wait() {
    CheckSyncCall(pthread_mutex_lock(&Mutex), "pthread_mutex_lock(&Mutex)");
    while (count_ == 0)
        CheckSyncCall(pthread_cond_wait(&Cond, &Mutex), "pthread_cond_wait(&Cond, &Mutex)");
    --count_;
    CheckSyncCall(pthread_mutex_unlock(&Mutex), "pthread_mutex_unlock(&Mutex)");
}

bool Semaphore::TimedWait(uint32_t milliseconds) {
    timespec timeout;
    CheckSyncCall(clock_gettime(CLOCK_MONOTONIC, &timeout), "clock_gettime(CLOCK_MONOTONIC, &timeout)");
    timeout.tv_sec += milliseconds / 1000;
    timeout.tv_nsec += long(milliseconds % 1000) * 1000000L;
    if (timeout.tv_nsec >= 1000000000L) {
        timeout.tv_sec += 1;
        timeout.tv_nsec -= 1000000000L;
    }
    CheckSyncCall(pthread_mutex_lock(&Mutex), "pthread_mutex_lock(&Mutex)");
    while (count_ == 0) {
        if (pthread_cond_timedwait(&Cond, &Mutex, &timeout) != 0) {
            CheckSyncCall(pthread_mutex_unlock(&Mutex), "pthread_mutex_unlock(&Mutex)");
            return false;
        }
    }
    --count_;
    CheckSyncCall(pthread_mutex_unlock(&Mutex), "pthread_mutex_unlock(&Mutex)");
    return true;
}

uint32_t Semaphore::GetCount() {
    CheckSyncCall(pthread_mutex_lock(&Mutex), "pthread_mutex_lock(&Mutex)");
    const uint32_t count = count_;
    CheckSyncCall(pthread_mutex_unlock(&Mutex), "pthread_mutex_unlock(&Mutex)");
    return count;
}

}  // namespace ZynLib
