// universe/path/motionflags.h
#pragma once
#include <atomic>

namespace U::Path {

// Game-wide switches that the navigation controllers and the flight control models test.
// Set at start from the "jpmotion" option, read from any thread.
struct MotionFlags {
    std::atomic<bool> plannedLinearMotion{false};
    std::atomic<bool> plannedAngularMotion{false};
    std::atomic<bool> plannedStops{false};

    // "jpmotion" switches all three together.
    void SetAll(bool on) {
        plannedLinearMotion.store(on, std::memory_order_relaxed);
        plannedAngularMotion.store(on, std::memory_order_relaxed);
        plannedStops.store(on, std::memory_order_relaxed);
    }
};

// The process's flags.
inline MotionFlags& GetMotionFlags() {
    static MotionFlags flags;
    return flags;
}

}  // namespace U::Path
