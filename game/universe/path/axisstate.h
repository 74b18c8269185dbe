// universe/path/axisstate.h
#pragma once
#include <cstdint>

#include "universe/path/stopcoefficients.h"

// The motion state of one planner axis, with the bookkeeping of its distance move.
namespace JPM {

// Bits of AxisState::statusFlags.
enum StatusBits : uint32_t {
    StatusBraking = 0x1,
    StatusGoalApproach = 0x2,
    StatusPositionSettled = 0x8,
    StatusVelocitySettled = 0x10,
    StatusSettled = 0x20,
    StatusGoalReached = 0x40,
    StatusTargetCrossed = 0x80,
    StatusWrongDirection = 0x200,
    StatusDistanceReached = 0x400,
    StatusAtVelocityLimit = 0x800,
    StatusPositionSettledInDistanceMode = 0x1000,
    StatusDecelerating = 0x2000,
    StatusHeldAtRest = 0x8000,
    // A reached distance target also sets the companion bits 0x4, 0x100 and 0x4000.
    StatusGoalReachedMark = 0x4146,
    // The beginning of a final deceleration.
    StatusGoalApproachMark = 0x4002,
    // Every bit a new distance target clears.
    StatusGoalBits = 0x4546,
};

// Bits of AxisState::configFlags.
enum ConfigBits : uint32_t {
    ConfigTrackBraking = 0x1,          // keep StatusBraking current
    ConfigTrackDirection = 0x200,      // compare the motion with expectedDirection
    ConfigTrackVelocityLimit = 0x800,  // keep StatusAtVelocityLimit current
    ConfigReportDeceleration = 0x2000, // tracking law reports StatusDecelerating
};

// A distance move drives the value (for example a speed) so that its time sum covers
// distanceTarget and the value ends at moveEndValue. Its first 32 bytes hold what every
// step reads or writes; they share a cache line with the axis's motion.
template <class R>
struct DistanceTracker {
    bool distanceMode = false;     // a move is in progress
    bool goalActive = false;       // the final deceleration has begun (or the target is reached)
    bool approachStarted = false;  // the distance law has fixed its rate
    bool resetMark = false;
    bool useSolvedVelocity = false;
    bool adaptiveApproach = false; // the distance law sizes its response from what remains
    bool lookAhead = false;        // goal checks count the current step's distance
    bool acceptGoals = false;      // set by each stop-value computation
    R stepPositionDt = 0;          // value times step time of the last step
    R stepVelocityDt = 0;
    R stepPosition = 0;            // value after the last step
    R travelled = 0;
    R travelledTotal = 0;
    R distanceTarget = 0;
    R moveEndValue = 0;
    int32_t distanceState = 0;     // 0 idle, 1 moving, 2 final deceleration, 3 reached
    int32_t goalSteps = 0;         // cruise steps of the last stop-value computation
    int32_t plannedSteps = 0;      // braking steps of the last stop-value computation
    int32_t stepCount = 0;         // cruise steps during the move
    int32_t fastStepCount = 0;     // tracking steps faster than 2% of the reference speed
    bool goalPending = false;
    bool stopRequested = false;
    bool moveBrakingStarted = false;
    bool moveOption3 = true;       // kept for owners; nothing in the planner reads it
    bool restartAfterTenSteps = false;
    R startPosition = 0;           // value when the final deceleration began
    R plannedDistance = 0;
    R goalCorrection = 0;
    R distanceLawRate = 0;
    R solvedVelocity = 0;          // cruise velocity that ends the move on target
    R lastStopValue = 0;
    R lastTravelled = 0;

    // Restarts the bookkeeping of the move (travelled distance, counters, final
    // deceleration) and keeps its target; `keepMark` passes goalActive on to resetMark.
    void Restart(bool keepMark) {
        resetMark = keepMark && goalActive;
        goalActive = false;
        approachStarted = false;
        adaptiveApproach = false;
        acceptGoals = false;
        travelled = 0;
        stepPosition = 0;
        goalSteps = 0;
        plannedSteps = 0;
        stepCount = 0;
        fastStepCount = 0;
        distanceState = 1;
    }
};

// Fields are grouped by use rather than by topic, because crowds of planners are stepped
// every frame: the first two cache lines (with the tracker's first bytes) hold all that
// a plain step touches, and the switched step's plan follows the tracker.
template <class R>
struct alignas(64) AxisState {
    R velocity = 0;
    R acceleration = 0;
    R jerk = 0;
    R positionIntegral = 0;
    R lastPosition = 0;
    R targetVelocity = 0;          // velocity of a moving target
    R targetAcceleration = 0;
    R maxVelocity = 0;
    R minVelocity = 0;             // stored negative
    R commandedVelocity = 0;       // velocity mode is on while |commandedVelocity| > 1e-4
    uint32_t configFlags = 0x20;
    uint32_t statusFlags = 0;
    bool active = true;
    bool rateOverride = false;     // the laws use the previous plan's rates
    bool brakeToStop = false;
    bool targetIsZero = false;
    bool tightApproach = true;
    bool keepMotionOnJump = false;
    DistanceTracker<R> distance;
    alignas(32) R planBrakeTime = 0;  // response times the current position-mode motion began with
    R planCruiseTime = 0;
    R lastTarget = 0;
    R predictedPeak = 0;
    R overrideBrakeRate = 0;
    R overrideCruiseRate = 0;
    R commandedVelocityNegative = 0;
    R targetPosition = 0;          // target of velocity mode
    R maxAcceleration = 0;
    R minAcceleration = 0;         // stored negative
    int32_t expectedDirection = 0;
    int32_t distanceDirection = 0;
    int32_t kind = 2;
    StopCoefficients<R> stopModel;      // stop value and laws
    StopCoefficients<R> estimateModel;  // scratch of EstimateMoveDistance
};

}  // namespace JPM
