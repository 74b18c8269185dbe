// zynlib/core/mutex.cpp
#include "zynlib/core/mutex.h"

#include <unistd.h>

#include "zynlib/core/fatalerror.h"

// Bounds of the program image's data (end(3)): from the end of the code to the end of the
// zero-initialised data. Objects between them have static storage duration.
extern "C" char etext, end;

namespace ZynLib {

namespace {

// Static objects are destroyed only at process exit, by the exiting thread, while threads
// that never ended (a detached worker, one stuck in a box) may still hold their locks.
bool IsDestroyedAtExit(const void* object) {
    const char* address = static_cast<const char*>(object);
    return address >= &etext && address < &end;
}

}  // namespace

void CheckSyncCall(int result, const char* call) {
    if (result != 0) [[unlikely]]
        FatalError(call, 1112);
}

Mutex::Mutex(MutexKind kind) {
    CheckSyncCall(pthread_mutexattr_init(&MA), "pthread_mutexattr_init(&MA)");
    if (kind == MutexKind::Adaptive)
        CheckSyncCall(pthread_mutexattr_settype(&MA, PTHREAD_MUTEX_ADAPTIVE_NP),
                      "pthread_mutexattr_settype(&MA, PTHREAD_MUTEX_ADAPTIVE_NP)");
    else
        CheckSyncCall(pthread_mutexattr_settype(&MA, PTHREAD_MUTEX_RECURSIVE),
                      "pthread_mutexattr_settype(&MA, PTHREAD_MUTEX_RECURSIVE)");
    CheckSyncCall(pthread_mutex_init(&SM, &MA), "pthread_mutex_init(&SM, &MA)");
}

Mutex::~Mutex() {
    const int destroyed = pthread_mutex_destroy(&SM);
    const int attributeDestroyed = pthread_mutexattr_destroy(&MA);
    // A process-wide mutex still held at exit would turn a clean end into exit code 1112,
    // and the fatal path would lock the message-box mutex being destroyed. The process is
    // ending either way, so the refusal is left alone there.
    if (IsDestroyedAtExit(this))
        return;
    CheckSyncCall(destroyed, "pthread_mutex_destroy(&SM)");
    CheckSyncCall(attributeDestroyed, "pthread_mutexattr_destroy(&MA)");
}

void Mutex::Lock() { CheckSyncCall(pthread_mutex_lock(&SM), "pthread_mutex_lock (&SM)"); }
void Mutex::Unlock() { CheckSyncCall(pthread_mutex_unlock(&SM), "pthread_mutex_unlock (&SM)"); }

ConditionVariable::ConditionVariable() {
    CheckSyncCall(pthread_cond_init(&Cond, nullptr), "pthread_cond_init(&Cond, NULL)");
}

ConditionVariable::~ConditionVariable() { CheckSyncCall(pthread_cond_destroy(&Cond), "pthread_cond_destroy(&Cond)"); }

void ConditionVariable::Wait(Mutex& mutex) {
    CheckSyncCall(pthread_cond_wait(&Cond, &mutex.SM), "pthread_cond_wait(&Cond, &mutex.SM)");
}

void ConditionVariable::Signal() { CheckSyncCall(pthread_cond_signal(&Cond), "pthread_cond_signal(&Cond)"); }
void ConditionVariable::Broadcast() { CheckSyncCall(pthread_cond_broadcast(&Cond), "pthread_cond_broadcast(&Cond)"); }

void Sleep(uint32_t milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }

}  // namespace ZynLib
