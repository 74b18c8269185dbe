// zynlib/core/refcountable.cpp
#include "zynlib/core/refcountable.h"

#include "zynlib/core/assert.h"

namespace ZynLib {

void RefCountableInterlockedMutable::Release() const {
    const int32_t before = count_.fetch_sub(1, std::memory_order_acq_rel);
    ZYN_ASSERT(before > 0, "RefCountableInterlockedMutable::Release(): released more often than held");
    if (before != 1)
        return;
    int32_t expected = Counted;
    if (state_.compare_exchange_strong(expected, Dying, std::memory_order_acq_rel)) {
        OnDying();
        delete this;
    }
}

}  // namespace ZynLib
