// zynlib/math/random.cpp
#include "zynlib/math/random.h"

#include "zynlib/core/debuglog.h"

namespace ZynLib {

size_t Random::Refuse(size_t n) {
    Debug::Error("Random: Non-positive argument %zu", n);
    return 0;
}

uint32_t Random::Refuse(uint32_t n) {
    Debug::Error("Random: Non-positive argument %u", n);
    return 0;
}

int Random::Refuse(int n) {
    Debug::Error("Random: Non-positive argument %d", n);
    return 0;
}

float Random::Refuse(float x) {
    Debug::Error("Random: Non-positive argument %f", static_cast<double>(x));
    return 0.0f;
}

}  // namespace ZynLib
