// zynlib/core/refcountable.cpp
#include "zynlib/core/refcountable.h"

namespace ZynLib {

void RefCountableInterlockedMutable::Release() const {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    int32_t expected = Counted;
    if (state_.compare_exchange_strong(expected, Dying, std::memory_order_acq_rel))
        delete this;
}

}  // namespace ZynLib
