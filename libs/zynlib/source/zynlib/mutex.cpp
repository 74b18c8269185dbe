// zynlib/mutex.cpp
#include "zynlib/mutex.h"

#include <unistd.h>

#include "zynlib/fatalerror.h"

namespace ZynLib {

void CheckSyncCall(int result, const char* call) {
    if (result != 0) [[unlikely]]
        FatalError(call, 1112);
}

Mutex::Mutex() {
    CheckSyncCall(pthread_mutexattr_init(&MA), "pthread_mutexattr_init(&MA)");
    CheckSyncCall(pthread_mutexattr_settype(&MA, PTHREAD_MUTEX_RECURSIVE),
                  "pthread_mutexattr_settype(&MA, PTHREAD_MUTEX_RECURSIVE)");
    CheckSyncCall(pthread_mutex_init(&SM, &MA), "pthread_mutex_init(&SM, &MA)");
}

Mutex::~Mutex() {
    CheckSyncCall(pthread_mutex_destroy(&SM), "pthread_mutex_destroy(&SM)");
    CheckSyncCall(pthread_mutexattr_destroy(&MA), "pthread_mutexattr_destroy(&MA)");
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
