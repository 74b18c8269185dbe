// zynlib/core/usagecounter.h
#pragma once
#include <atomic>
#include <cstdint>

#include "zynlib/core/mutex.h"

namespace ZynLib {

// Lets many users work at once while one exclusive section waits for all of them to leave.
// Users bracket their work with Acquire/Release; an exclusive section is
// BeginExclusive ... EndExclusive followed by Release.
class UsageCounter {
public:
    UsageCounter();
    ~UsageCounter();

    // Joins freely while others are active; a first user waits while an exclusive section holds the gate.
    void Acquire();
    void Release();
    // Returns once no user is left. Any number of threads may wait at once.
    void WaitForZero();
    // Holds the gate so the count cannot rise from 0, then waits for zero.
    void BeginExclusive();
    // Takes one use for the section and opens the gate; the caller later releases that use.
    void EndExclusive();

    int32_t GetCount() const { return count_.load(); }
    // Threads asleep in WaitForZero now (for diagnostics and tests; stale as soon as it returns).
    uint32_t GetWaiterCount();

private:
    std::atomic<int32_t> count_;
    Mutex gate_;
    Mutex waitLock_;
    bool signalled_;
    ConditionVariable zero_;
    uint32_t waiters_ = 0;   // under waitLock_

};

}  // namespace ZynLib
