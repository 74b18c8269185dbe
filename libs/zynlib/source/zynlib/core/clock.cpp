// zynlib/core/clock.cpp
#include "zynlib/core/clock.h"

#include <time.h>

#include <cmath>

#include "zynlib/core/debuglog.h"

namespace ZynLib {

int64_t GetMonotonicTimeNs() {
    timespec ts;
    CheckSyncCall(clock_gettime(CLOCK_MONOTONIC_RAW, &ts), "clock_gettime(CLOCK_MONOTONIC_RAW, &ts)");
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double SecondsSince(int64_t stampNs) { return NanosecondsToSeconds(GetMonotonicTimeNs() - stampNs); }

double NanosecondsToSeconds(int64_t nanoseconds) { return static_cast<double>(nanoseconds) * 1e-9; }

FrameClock::FrameClock() : stampNs_(GetMonotonicTimeNs()) {}

double FrameClock::GetDelta(bool reset) {
    const int64_t now = GetMonotonicTimeNs();
    const int64_t previous = stampNs_;
    stampNs_ = now;
    return reset ? ResetFrameDelta : NanosecondsToSeconds(now - previous);
}

double FrameStep(double dt, double fixedStep) {
    if (fixedStep > 0.0)
        return fixedStep;
    return dt < MaxFrameStep ? dt : MaxFrameStep;
}

// Never destroyed: the log file listener stamps lines with the game time, and a log line
// written by another static's destructor must not meet a destroyed mutex.
struct GameClock::Storage {
    union {
        GameClock clock;
    };
    Storage() : clock() {}
    ~Storage() {}
};

GameClock& GameClock::Instance() {
    static Storage storage;
    return storage.clock;
}

void GameClock::Reset() {
    MutexLock lock(mutex_);
    time_ = 0.0;
    timeScale_ = 1.0;
    pauseCount_ = 0;
    temporaryPauseCount_ = 0;
    totalTime_ = 0.0;
    unpausedTime_ = 0.0;
}

double GameClock::GetTime() {
    MutexLock lock(mutex_);
    return time_;
}

void GameClock::SetTime(double time) {
    if (!std::isfinite(time) || time < 0.0) {
        Debug::Error("GameClock::SetTime(): Invalid game time %f", time);
        return;
    }
    MutexLock lock(mutex_);
    time_ = time;
}

double GameClock::GetTotalTime() {
    MutexLock lock(mutex_);
    return totalTime_;
}

double GameClock::GetUnpausedTime() {
    MutexLock lock(mutex_);
    return unpausedTime_;
}

double GameClock::GetTimeScale() {
    MutexLock lock(mutex_);
    return timeScale_;
}

void GameClock::SetTimeScale(double scale) {
    // A NaN or infinite scale would poison the game time for the rest of the session.
    if (!std::isfinite(scale) || scale < 0.0) {
        Debug::Error("GameClock::SetTimeScale(): Invalid time scale %f", scale);
        return;
    }
    MutexLock lock(mutex_);
    timeScale_ = scale;
}

bool GameClock::IsPaused() {
    MutexLock lock(mutex_);
    return pauseCount_ != 0 || temporaryPauseCount_ != 0;
}

int32_t GameClock::GetPauseCount(PauseCounter counter) {
    MutexLock lock(mutex_);
    return counter == PauseCounter::Pause ? pauseCount_ : temporaryPauseCount_;
}

void GameClock::SetPauseCount(PauseCounter counter, int32_t count) {
    MutexLock lock(mutex_);
    (counter == PauseCounter::Pause ? pauseCount_ : temporaryPauseCount_) = count;
}

void GameClock::Advance(double step) {
    if (!std::isfinite(step)) {
        Debug::Error("GameClock::Advance(): Invalid step %f", step);
        return;
    }
    if (step <= 0.0)
        return;
    MutexLock lock(mutex_);
    time_ += timeScale_ * step;
    totalTime_ += step;
    if (pauseCount_ == 0 && temporaryPauseCount_ == 0)
        unpausedTime_ += step;
}

thread_local constinit double CurTime = 0.0;
thread_local constinit double PrevCurTime = 0.0;

double UpdateCurTime() {
    PrevCurTime = CurTime;
    CurTime = GameClock::Instance().GetTime();
    return CurTime;
}

}  // namespace ZynLib
