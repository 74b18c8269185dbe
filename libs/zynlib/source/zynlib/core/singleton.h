// zynlib/core/singleton.h
#pragma once
#include <atomic>
#include <memory>

#include "zynlib/core/fatalerror.h"
#include "zynlib/core/mutex.h"

namespace ZynLib {

// The one process-wide instance of a manager, database or map type T (T derives from
// Singleton<T>). It is made on first request or explicitly at start-up and destroyed
// explicitly at shutdown, never as a static object whose order of destruction is unknown.
template <class T>
class Singleton {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The registered instance, or null. Lock-free, so hot paths may ask every time.
    static T* GetInstance() { return static_cast<T*>(s_instance.load(std::memory_order_acquire)); }

    // The registered instance, made and registered when there is none. Racing first callers
    // get the same instance.
    static T* Create() {
        if (T* instance = GetInstance())
            return instance;
        MutexLock lock(CreationLock());
        if (T* instance = GetInstance())
            return instance;
        std::unique_ptr<T> made = std::make_unique<T>();
        // Published only once fully built: lock-free readers never see a half-made instance.
        s_instance.store(made.get(), std::memory_order_release);
        return made.release();
    }

    // Unregisters and destroys the registered instance; nothing when there is none. The
    // caller makes sure no other thread still uses it.
    static void Destroy() {
        MutexLock lock(CreationLock());
        // Unregistered before destruction, so that GetInstance() never answers a dying instance.
        std::unique_ptr<T> owned(static_cast<T*>(s_instance.exchange(nullptr, std::memory_order_acq_rel)));
    }

protected:
    Singleton() = default;
    // Clears the registration when it names this instance. Destroying one instance while
    // another is registered is a programming error: the debugger trap is raised and the
    // registration stays.
    ~Singleton() {
        Singleton* expected = this;
        if (!s_instance.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel) && expected)
            DebugBreak();
    }

private:
    // A function-local static, so that a Create() during static initialisation finds it built.
    static Mutex& CreationLock() {
        static Mutex lock;
        return lock;
    }

    static inline std::atomic<Singleton*> s_instance{nullptr};
};

}  // namespace ZynLib
