// input/mouse.cpp
#include "input/mouse.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "input/inputbase.h"
#include "zynlib/core/clock.h"

namespace ZynIn {

bool Mouse::SetButton(uint32_t button, bool down) {
    if (button >= ButtonCount)
        return false;
    const uint32_t bit = 1u << button;
    const uint32_t before = down ? buttons_.fetch_or(bit, std::memory_order_acq_rel)
                                 : buttons_.fetch_and(~bit, std::memory_order_acq_rel);
    if (((before & bit) != 0) == down)
        return false;
    if (down) {
        lastPressX = x;
        lastPressY = y;
    }
    const Base* input = Base::GetInstance();
    const ButtonChange change{button, down, ZynLib::CurTime, input ? input->GetModifierBits() : 0};
    ZynLib::MutexLock lock(queueLock_);
    if (queueCount_ == QueueSize) {
        queueHead_ = (queueHead_ + 1) % QueueSize;
        --queueCount_;
    }
    queue_[(queueHead_ + queueCount_) % QueueSize] = change;
    ++queueCount_;
    return true;
}

bool Mouse::HasButtonChanges() const {
    ZynLib::MutexLock lock(const_cast<ZynLib::Mutex&>(queueLock_));
    return queueCount_ != 0;
}

void Mouse::AddWheel(int32_t amount) {
    wheelDelta = amount;
    // Saturating add: a stalled game thread must not let the sum wrap.
    int32_t current = wheelAccumulated_.load(std::memory_order_relaxed);
    int64_t sum = 0;
    do {
        sum = std::clamp<int64_t>(int64_t(current) + amount, INT32_MIN, INT32_MAX);
    } while (!wheelAccumulated_.compare_exchange_weak(current, int32_t(sum), std::memory_order_acq_rel));
}

int32_t Mouse::TakeWheel() {
    const int32_t taken = wheelAccumulated_.exchange(0, std::memory_order_acq_rel);
    return std::clamp<int32_t>(taken, INT16_MIN, INT16_MAX);
}

bool Mouse::PopButtonChange(ButtonChange& change) {
    ZynLib::MutexLock lock(queueLock_);
    if (queueCount_ == 0)
        return false;
    change = queue_[queueHead_];
    queueHead_ = (queueHead_ + 1) % QueueSize;
    --queueCount_;
    return true;
}

}  // namespace ZynIn
