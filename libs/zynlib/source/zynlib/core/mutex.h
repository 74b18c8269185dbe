// zynlib/core/mutex.h
#pragma once
#include <pthread.h>

#include <cstdint>

namespace ZynLib {

// What a mutex allows and how it waits.
enum class MutexKind {
    Recursive,  // the owning thread may lock it again and unlocks it as often
    Adaptive,   // locked once at a time; spins briefly before sleeping, for sections of a few instructions under contention
};

// Mutex, recursive unless made adaptive. Any failing call is fatal with exit code 1112,
// except the destruction of a static one at process exit, which never ends the process.
class Mutex {
public:
    Mutex() : Mutex(MutexKind::Recursive) {}
    explicit Mutex(MutexKind kind);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();

    pthread_mutexattr_t MA;
    pthread_mutex_t SM;
};

// Scoped lock of a Mutex.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~MutexLock() { mutex_.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

// Condition variable that waits with a Mutex. Waiters re-check their predicate on waking.
class ConditionVariable {
public:
    ConditionVariable();
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    // The caller holds `mutex`, locked exactly once.
    void Wait(Mutex& mutex);
    void Signal();
    void Broadcast();

    pthread_cond_t Cond;
};

// Sleeps the calling thread.
void Sleep(uint32_t milliseconds);

// Ends the process through the fatal path with exit code 1112 when a POSIX call failed.
// `call` is the text of the failed call, which becomes the fatal message.
void CheckSyncCall(int result, const char* call);

}  // namespace ZynLib
