// zynlib/core/usagecounter.cpp
#include "zynlib/core/usagecounter.h"

namespace ZynLib {

UsageCounter::UsageCounter() : count_(0), signalled_(true) {}

UsageCounter::~UsageCounter() = default;

void UsageCounter::Acquire() {
    int32_t count = count_.load();
    while (count > 0) {
        if (count_.compare_exchange_weak(count, count + 1))
            return;
    }
    MutexLock lock(gate_);
    count_.fetch_add(1);
}

void UsageCounter::Release() {
    if (count_.fetch_sub(1) == 1) {
        MutexLock lock(waitLock_);
        if (!signalled_) {
            signalled_ = true;
            // Every waiter, not one: an exclusive section and a plain WaitForZero may both
            // be asleep, and the signalled byte stays set, so no later release would wake the rest.
            zero_.Broadcast();
        }
    }
}

void UsageCounter::WaitForZero() {
    MutexLock lock(waitLock_);
    while (count_.load() != 0) {
        signalled_ = false;
        ++waiters_;
        zero_.Wait(waitLock_);
        --waiters_;
    }
}

uint32_t UsageCounter::GetWaiterCount() {
    MutexLock lock(waitLock_);
    return waiters_;
}

void UsageCounter::BeginExclusive() {
    gate_.Lock();
    WaitForZero();
}

void UsageCounter::EndExclusive() {
    count_.fetch_add(1);
    gate_.Unlock();
}

}  // namespace ZynLib
