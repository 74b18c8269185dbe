// zyngfx/be/memorybudget.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>

namespace ZynGfx {

// How much GPU memory the engine's heaps may fill, per location (0 device-local, 1 host)
// and per kind of content (0 texture-like, 1 mesh-like). All differences saturate at 0: a
// driver that reports usage above budget, or heaps above usage, never wraps into a huge
// allowance.
struct MemoryBudget {
    struct Category {
        uint64_t Committed = 0;   // heap bytes
        uint64_t Allocated = 0;   // live allocations in them
        uint64_t Limit = 0;       // what the category may reach
        uint64_t Cap = 0;
        uint64_t StepSize = 0;    // the largest heap size: the step the category grows in
    };
    struct Location {
        Category Categories[2];
        uint64_t Budget = 0, Usage = 0, Available = 0;
        uint64_t OwnCommitted = 0, OwnAllocated = 0, OthersUsage = 0, Allowed = 0;
        uint64_t Reserved = 0, ForeignUsage = 0;
        bool OverBudget = false;
    };

    // The budget of the device-local location without the driver's figures, from the size
    // of the heap textures live in.
    static uint64_t FallbackDeviceBudget(uint64_t heapSize);
    // Derives availability, allowance and the categories' limits from budget, usage and
    // the committed bytes; `dedicatedBytes` are render textures outside the heaps.
    static void Finish(Location& location, uint64_t dedicatedBytes);
    // Reserves a new heap's size while it stays below what is available.
    [[nodiscard]] bool Reserve(int location, uint64_t bytes);

    // Smooths the driver's budgets: the smallest value of roughly the last minute, kept in a
    // ring of eight 7.5-second snapshots. Without focus drops are ignored once one exists.
    void Smooth(VkPhysicalDeviceMemoryBudgetPropertiesEXT& reported, double now, bool hasFocus);

    Location Locations[2];

    VkPhysicalDeviceMemoryBudgetPropertiesEXT Snapshots[8]{};
    double SnapshotTimes[8] = {-120.0, -120.0, -120.0, -120.0, -120.0, -120.0, -120.0, -120.0};
    uint32_t Current = 0;
    VkDeviceSize RunningMinimum[VK_MAX_MEMORY_HEAPS]{};
};

inline uint64_t AlignDown(uint64_t a, uint64_t b) { return b ? a - a % b : a; }

}  // namespace ZynGfx
