// zynlib/core/thread.cpp
#include "zynlib/core/thread.h"

#include <SDL_thread.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/core/smem.h"

namespace ZynLib {
namespace {

std::atomic<ThreadHook> g_startHook{nullptr};
std::atomic<ThreadHook> g_endHook{nullptr};

thread_local Thread* t_current = nullptr;

// A record GetCurrent made for a thread the wrapper did not start; it goes with the thread.
struct AdoptedRecord {
    Thread::Owner record;
};
thread_local AdoptedRecord t_adopted;

}  // namespace

void Thread::Deleter::operator()(Thread* record) const { Thread::Destroy(record); }

Thread::Owner Thread::Create() {
    void* block = SMem::Allocate(sizeof(Thread), alignof(Thread));
    if (!block)
        return Owner();
    return Owner(new (block) Thread());
}

void Thread::Destroy(Thread* record) {
    if (!record)
        return;
    record->~Thread();
    SMem::Free(record);
}

int Thread::ThreadEntry(void* data) {
    auto* runnable = static_cast<Runnable*>(data);
    t_current = runnable->thread_;
    while (t_current->started_.load(std::memory_order_acquire) != 1) {
        sched_yield();
        t_current = runnable->thread_;
    }
    if (ThreadHook hook = g_startHook.load(std::memory_order_acquire))
        hook();
    const int32_t exitCode = runnable->Run();
    t_current->exitCode_.store(exitCode, std::memory_order_release);
    // From here on the owner may free the record (Wait with a count returns true), so the
    // rest of this function touches only locals.
    t_current->running_.store(0, std::memory_order_release);
    if (ThreadHook hook = g_endHook.load(std::memory_order_acquire))
        hook();
    return exitCode;
}

void Thread::Start(Runnable* runnable) {
    if (!runnable) {
        Debug::Error("Thread::Start() called without a runnable.");
        return;
    }
    if (handle_) {
        if (IsRunning())
            return;
        SDL_DetachThread(handle_);
        handle_ = nullptr;
    }
    // A record that ran before starts over; otherwise Wait would report the new body as
    // finished at once and the old exit code would stand.
    exitCode_.store(-1, std::memory_order_relaxed);
    running_.store(1, std::memory_order_relaxed);
    started_.store(0, std::memory_order_relaxed);

    runnable->thread_ = this;
    handle_ = SDL_CreateThread(&Thread::ThreadEntry, "", runnable);
    if (!handle_)
        FatalError("Unable to create a thread", 1078);
    started_.exchange(1, std::memory_order_acq_rel);
}

bool Thread::Wait(uint32_t count) {
    if (count == 0) {
        if (handle_) {
            SDL_WaitThread(handle_, nullptr);
            handle_ = nullptr;
        }
        return true;
    }
    for (uint32_t slept = 0; handle_ && IsRunning(); ++slept) {
        if (slept == count)
            return false;
        usleep(1000);
    }
    return true;
}

void Thread::Detach() {
    if (!handle_)
        return;
    SDL_DetachThread(handle_);
    handle_ = nullptr;
}

Thread* Thread::GetCurrent() {
    if (!t_current) {
        t_adopted.record = Create();
        t_current = t_adopted.record.get();
    }
    return t_current;
}

void SetThreadHooks(ThreadHook start, ThreadHook end) {
    g_startHook.store(start, std::memory_order_release);
    g_endHook.store(end, std::memory_order_release);
}

void SetThreadName(const char* name) {
    if (!name) {
        Debug::Error("SetThreadName() called without a name.");
        return;
    }
    if (pthread_setname_np(pthread_self(), name) != ERANGE)
        return;
    char shortened[16];
    std::strncpy(shortened, name, sizeof(shortened) - 1);
    shortened[sizeof(shortened) - 1] = '\0';
    pthread_setname_np(pthread_self(), shortened);
}

}  // namespace ZynLib
