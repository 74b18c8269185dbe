// zynlib/core/thread.h
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

struct SDL_Thread;

namespace ZynLib {

class Thread;

// A body of work that runs on a thread of the program's own, started by Thread::Start.
class Runnable {
public:
    virtual ~Runnable() = default;
    // The thread's body; its result becomes the record's exit code.
    virtual int32_t Run() = 0;

    // The record that runs this body, or null before the first start.
    Thread* GetThread() const { return thread_; }

private:
    friend class Thread;
    Thread* thread_ = nullptr;
};

// The record of one thread of the program's own: its SDL handle, whether its body still
// runs and what the body returned. Records live in the engine allocator (Create/Destroy).
class Thread {
public:
    struct Deleter {
        void operator()(Thread* record) const;
    };
    using Owner = std::unique_ptr<Thread, Deleter>;

    // A fresh record: exit code -1, no handle, running. Null only when the allocator
    // refuses outside the game client.
    static Owner Create();
    // Frees a record from Create(). The caller has joined or detached its thread.
    static void Destroy(Thread* record);

    // Starts `runnable` on a new SDL thread. Does nothing while this record's previous
    // thread still runs; a finished one is detached and the record reused. Failing to
    // create the thread is fatal (1078).
    void Start(Runnable* runnable);
    // count 0: joins the thread (when there is one) and forgets it; returns true.
    // count n: polls in 1 ms sleeps, at most n of them, without joining; false when the
    // body still runs after the n-th sleep.
    bool Wait(uint32_t count);
    // Lets the thread end on its own; the record forgets it.
    void Detach();

    // The calling thread's record. A thread not started by Start gets one on first call,
    // freed when that thread ends. Null only when the allocator refuses outside the game client.
    static Thread* GetCurrent();

    int32_t GetExitCode() const { return exitCode_.load(std::memory_order_acquire); }
    bool IsRunning() const { return running_.load(std::memory_order_acquire) != 0; }
    bool HasHandle() const { return handle_ != nullptr; }

private:
    Thread() = default;
    ~Thread() = default;
    static int ThreadEntry(void* data);

    std::atomic<int32_t> exitCode_{-1};
    SDL_Thread* handle_ = nullptr;
    std::atomic<uint8_t> running_{1};
    // The new thread spins on this until Start has stored the handle, so the body never
    // sees a record without one.
    std::atomic<uint32_t> started_{0};
};

// Called in every thread started by Thread::Start: the start hook before the body, the
// end hook after it. Either may be null.
using ThreadHook = void (*)();
// Set by the application before it starts any thread.
void SetThreadHooks(ThreadHook start, ThreadHook end);

// Names the calling thread. The system allows 15 characters; a longer name is cut to
// its first 15. A null name is logged and ignored.
void SetThreadName(const char* name);

}  // namespace ZynLib
