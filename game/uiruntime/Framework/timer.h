// uiruntime/Framework/timer.h
#pragma once
#include <cstdint>

namespace Praxa {

// The runtime's clock: real time from a monotonic clock, or a fixed step per counted frame.
class CTimer {
public:
    CTimer();
    virtual ~CTimer() = default;

    // Runs again; from real time it starts counting from 0 again.
    virtual void Start();
    // Freezes the elapsed time.
    virtual void Stop();
    // Restarts the clock; the new base.
    virtual int64_t Reset();
    // The clock the presentations run on. It wraps explicitly after 2^31 ms (24.8 days): the
    // presentations' time arithmetic works on differences, which wrap with it.
    virtual int32_t GetTimeMilliseconds() const;
    // The full clock, which does not wrap in any run.
    int64_t GetTimeMilliseconds64() const { return GetTimeMicroseconds() / 1000; }
    virtual int64_t GetTimeMicroseconds() const;

    // One frame of the fixed-step mode (while running).
    void CountFrame();
    // Frames per second of the fixed-step mode; 0 for real time.
    void SetFixedFrameRate(uint8_t framesPerSecond);
    // Microseconds of the monotonic raw clock.
    static int64_t Now();

private:
    int64_t m_BaseTime = 0;
    uint64_t m_FrameCount = 0;
    bool m_Running = true;
    uint8_t m_FixedFrameRate = 0;
};

}  // namespace Praxa
