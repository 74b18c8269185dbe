// zynlib/core/clock.h
#pragma once
#include <cstdint>

#include "zynlib/core/mutex.h"

namespace ZynLib {

// The raw monotonic clock (never slewed) in nanoseconds. A failing clock call is fatal (1112).
int64_t GetMonotonicTimeNs();
// Seconds from a raw stamp of GetMonotonicTimeNs() to now.
double SecondsSince(int64_t stampNs);
double NanosecondsToSeconds(int64_t nanoseconds);

// The delta the frame clock reports after a pause, instead of the time the pause took.
constexpr double ResetFrameDelta = 0.03333;
// The longest step the game time takes in one frame, so a stall does not jump the universe.
constexpr double MaxFrameStep = 1.0;

// Measures the real time between frames on the raw clock.
class FrameClock {
public:
    // Starts measuring from its creation.
    FrameClock();

    // Seconds since the previous call, and restarts the measurement now. With `reset`
    // (first frame after a pause) it returns exactly ResetFrameDelta instead.
    double GetDelta(bool reset);

private:
    int64_t stampNs_;
};

// The step the game clock advances by this frame: `fixedStep` when above 0 (frame capture
// or fixed-step runs), else the measured `dt` capped at MaxFrameStep.
double FrameStep(double dt, double fixedStep);

// The game time of the process, advanced by the main thread once a frame and read by every
// thread under the clock mutex.
class GameClock {
public:
    enum class PauseCounter { Pause, Temporary };

    // The one clock of the process; it outlives every other static, so late log lines can
    // still be stamped.
    static GameClock& Instance();

    // Back to the start state: time and totals 0, time scale 1, no pause.
    void Reset();

    double GetTime();
    // Sets the game time (a loaded game continues at its saved time). A negative or
    // non-finite time is logged and ignored.
    void SetTime(double time);
    // Real seconds the clock has been advanced by, and those of them spent unpaused.
    double GetTotalTime();
    double GetUnpausedTime();

    double GetTimeScale();
    // A negative or non-finite scale is logged and ignored; 0 stops the game time.
    void SetTimeScale(double scale);

    // True while either pause counter is non-zero.
    bool IsPaused();
    int32_t GetPauseCount(PauseCounter counter);
    void SetPauseCount(PauseCounter counter, int32_t count);

    // One frame's advance (main thread): game time += time scale x step, the total += step,
    // the unpaused total += step unless paused; all under one lock so readers see either
    // the whole frame or none of it. A step of 0 or less changes nothing.
    void Advance(double step);

    // The clock mutex. It is recursive: compound changes (pausing saves and zeroes the
    // scale) hold it around the accessors above.
    Mutex& GetMutex() { return mutex_; }

private:
    struct Storage;
    GameClock() = default;

    Mutex mutex_;
    double time_ = 0.0;
    double timeScale_ = 1.0;
    int32_t pauseCount_ = 0;
    int32_t temporaryPauseCount_ = 0;
    double totalTime_ = 0.0;
    double unpausedTime_ = 0.0;
};

// The game time as this thread saw it at its last UpdateCurTime(): stable for the whole of
// the thread's frame, and read without a lock. constinit spares every read the call through
// the thread-local initialisation wrapper.
extern thread_local constinit double CurTime;
// CurTime before that refresh.
extern thread_local constinit double PrevCurTime;

// Moves CurTime to PrevCurTime and reads the game time into CurTime; returns it.
double UpdateCurTime();

}  // namespace ZynLib
