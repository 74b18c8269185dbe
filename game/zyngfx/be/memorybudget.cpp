// zyngfx/be/memorybudget.cpp
#include "zyngfx/be/memorybudget.h"

#include <algorithm>

namespace ZynGfx {

namespace {

uint64_t SaturatingSub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }
uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

constexpr double kSlotSeconds = 7.5;

bool Filled(double time) { return time > -0.9999; }

}  // namespace

uint64_t MemoryBudget::FallbackDeviceBudget(uint64_t heapSize) {
    if (heapSize > 0x140000000ull)
        return heapSize - 0x40000000ull;
    if (heapSize > 0xA0000000ull)
        return heapSize - 0x20000000ull;
    return SaturatingSub(heapSize, 0x10000000ull);
}

void MemoryBudget::Finish(Location& l, uint64_t dedicatedBytes) {
    l.OverBudget = l.Budget < l.Usage;
    l.Available = SaturatingSub(l.Budget, l.Usage);
    l.OthersUsage = SaturatingSub(l.Usage, l.OwnCommitted);
    l.Allowed = SaturatingSub(SaturatingAdd(l.Budget, l.OwnCommitted), l.Usage);
    l.ForeignUsage = SaturatingSub(l.OthersUsage, dedicatedBytes);
    for (Category& c : l.Categories) {
        if (c.StepSize == 0)
            c.StepSize = 1;
        c.Cap = AlignDown(l.Allowed, c.StepSize);
        c.Limit = std::min(c.Cap, SaturatingAdd(c.Committed, AlignDown(l.Available, c.StepSize)));
    }
}

bool MemoryBudget::Reserve(int location, uint64_t bytes) {
    Location& l = Locations[location];
    if (SaturatingAdd(l.Reserved, bytes) >= l.Available)
        return false;
    l.Reserved += bytes;
    return true;
}

void MemoryBudget::Smooth(VkPhysicalDeviceMemoryBudgetPropertiesEXT& reported, double now, bool hasFocus) {
    VkDeviceSize* budgets = reported.heapBudget;
    if (!hasFocus && Filled(SnapshotTimes[Current])) {
        for (uint32_t h = 0; h < VK_MAX_MEMORY_HEAPS; ++h) {
            RunningMinimum[h] = std::min(RunningMinimum[h], Snapshots[Current].heapBudget[h]);
            budgets[h] = RunningMinimum[h];
        }
        return;
    }
    if (now - SnapshotTimes[Current] < kSlotSeconds) {
        for (uint32_t h = 0; h < VK_MAX_MEMORY_HEAPS; ++h)
            budgets[h] = std::min(budgets[h], Snapshots[Current].heapBudget[h]);
        Snapshots[Current] = reported;
        for (uint32_t h = 0; h < VK_MAX_MEMORY_HEAPS; ++h)
            budgets[h] = std::min(budgets[h], RunningMinimum[h]);
        return;
    }
    Current = (Current + 1) % 8;
    Snapshots[Current] = reported;
    SnapshotTimes[Current] = now;
    for (uint32_t h = 0; h < VK_MAX_MEMORY_HEAPS; ++h)
        RunningMinimum[h] = budgets[h];
    for (uint32_t s = 0; s < 8; ++s) {
        if (s == Current || !Filled(SnapshotTimes[s]))
            continue;
        for (uint32_t h = 0; h < VK_MAX_MEMORY_HEAPS; ++h)
            RunningMinimum[h] = std::min(RunningMinimum[h], Snapshots[s].heapBudget[h]);
    }
    for (uint32_t h = 0; h < VK_MAX_MEMORY_HEAPS; ++h)
        budgets[h] = std::min(budgets[h], RunningMinimum[h]);
}

}  // namespace ZynGfx
