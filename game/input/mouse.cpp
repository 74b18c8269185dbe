// input/mouse.cpp
#include "input/mouse.h"

#include "input/inputbase.h"
#include "zynlib/clock.h"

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
