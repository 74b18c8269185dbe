// zynlib/math/random.h
#pragma once
#include <cstddef>
#include <cstdint>

namespace ZynLib {

// The program's pseudo-random generator: one 64-bit state word that its owner seeds and
// keeps (a script context, a generator call, the running game's per-thread word), so
// every result reproduces from the seed. Saved games hold state words, so the step and
// the draws must never change. Not thread-safe: one word per thread or the owner's lock.
class Random {
public:
    // Any seed is a valid state, 0 included.
    explicit constexpr Random(uint64_t seed = 0) : state_(seed) {}

    constexpr uint64_t GetState() const { return state_; }
    constexpr void SetState(uint64_t state) { state_ = state; }

    // Each draw advances the state by exactly one step when its argument is accepted. A
    // refused argument is logged ("Random: Non-positive argument ..."), gives 0 and leaves
    // the state alone. The remainders are taken as they are, with the small bias of the
    // top range: existing sequences depend on it.

    // [0, n); n = 0 is refused.
    size_t NextBelow(size_t n) {
        if (n == 0) [[unlikely]]
            return Refuse(n);
        return static_cast<size_t>(Step() % n);
    }
    // [0, n); n = 0 is refused.
    uint32_t NextUInt(uint32_t n) {
        if (n == 0) [[unlikely]]
            return Refuse(n);
        return static_cast<uint32_t>(Step() % n);
    }
    // [0, n); n <= 0 is refused.
    int NextInt(int n) {
        if (n <= 0) [[unlikely]]
            return Refuse(n);
        return static_cast<int>(Step() % static_cast<uint64_t>(n));
    }
    // [0, x], the upper bound included: the low word is converted to float with rounding
    // to nearest, so words from 0xFFFFFF80 up give exactly x. x < 0 is refused; 0 and NaN
    // are accepted.
    float NextFloat(float x) {
        if (x < 0.0f) [[unlikely]]
            return Refuse(x);
        return static_cast<float>(static_cast<uint32_t>(Step())) * 0x1p-32f * x;
    }

private:
    // The step: multiply-add modulo 2^64, then rotate right by 30. The result is both the
    // new state and the raw value of the draw.
    uint64_t Step() {
        const uint64_t s = state_ * 0x5851F42D4C957F2DULL + 0x14057B7EF767814FULL;
        state_ = (s >> 30) | (s << 34);
        return state_;
    }

    // Log the refused argument and give 0; out of line, so the draws stay small enough to inline.
    static size_t Refuse(size_t n);
    static uint32_t Refuse(uint32_t n);
    static int Refuse(int n);
    static float Refuse(float x);

    uint64_t state_;
};

}  // namespace ZynLib
