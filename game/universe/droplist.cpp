// universe/droplist.cpp
#include "universe/droplist.h"

#include <algorithm>

#include "universe/gamerandom.h"
#include "zynlib/core/debuglog.h"

namespace U {

namespace {

// One walk over the candidates with the drawn value. The running value is 64-bit and a
// weight of 0 or below counts as 1, so neither an overflowing sum nor negative weights
// can move the pick onto a candidate the data did not weigh.
std::optional<size_t> Walk(const std::vector<DropList::Candidate>& candidates, int64_t r) {
    for (size_t i = 0; i < candidates.size(); ++i) {
        r -= std::max<int64_t>(candidates[i].weight, 1);
        if (r < 0)
            return i;
    }
    return std::nullopt;
}

int64_t Draw(int32_t range) { return range > 1 ? GameRandom::NextInt(range) : range; }

}  // namespace

std::optional<size_t> DropList::Selection::Pick() const {
    if (mode == ModeWeighted || mode == ModeWeightedRetry) {
        if (std::optional<size_t> picked = Walk(candidates, Draw(range)))
            return picked;
        if (mode == ModeWeightedRetry)
            if (std::optional<size_t> picked = Walk(candidates, Draw(range)))
                return picked;
    }
    if (candidates.empty())
        return std::nullopt;
    return 0;
}

void DropList::SetCountRange(Drop& drop, uint32_t min, uint32_t max) const {
    if (min > MaxDropCount || max > MaxDropCount) {
        if (Debug::IsEnabled(Debug::Cat::General))
            Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                         "DropList::SetCountRange(): drop list '%s' asks for %u..%u drops, capped at %u",
                         id.c_str(), min, max, MaxDropCount);
        min = std::min(min, MaxDropCount);
        max = std::min(max, MaxDropCount);
    }
    drop.countMin = min;
    drop.countMax = max;
}

uint32_t DropList::RollRange(uint32_t min, uint32_t max) {
    if (min >= max)
        return min;
    const uint32_t n = max - min + 1;
    // NextUInt logs the wrapped size of 0 and gives 0, so the minimum stands.
    return min + GameRandom::NextUInt(n);
}

}  // namespace U
