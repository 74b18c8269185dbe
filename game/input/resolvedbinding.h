// input/resolvedbinding.h
#pragma once
#include <cstdint>

namespace ZynIn {

// What one input resolved to in one context: kind 0 none, 1 action, 2 state; the flag is
// an action's repeat flag or a state's toggle flag.
struct ResolvedBinding {
    uint8_t kind = 0;
    uint32_t id = 0;
    uint32_t context = 0;
    bool flag = false;
    bool operator==(const ResolvedBinding&) const = default;
};

}  // namespace ZynIn
