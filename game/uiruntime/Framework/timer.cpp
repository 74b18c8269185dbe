// uiruntime/Framework/timer.cpp
#include "uiruntime/Framework/timer.h"

#include <ctime>

namespace Praxa {

int64_t CTimer::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

CTimer::CTimer() : m_BaseTime(Now()) {}

void CTimer::Start() {
    if (!m_Running && m_FixedFrameRate == 0) m_BaseTime = Now();
    m_Running = true;
}

void CTimer::Stop() {
    if (m_Running && m_FixedFrameRate == 0) m_BaseTime = Now() - m_BaseTime;
    m_Running = false;
}

int64_t CTimer::Reset() {
    if (!m_Running) {
        if (m_FixedFrameRate > 0) m_FrameCount = 0;
        m_BaseTime = 0;
    } else if (m_FixedFrameRate == 0) {
        m_BaseTime = Now();
    }
    return m_BaseTime;
}

void CTimer::CountFrame() {
    if (m_Running && m_FixedFrameRate > 0) ++m_FrameCount;
}

void CTimer::SetFixedFrameRate(uint8_t framesPerSecond) {
    // The clock continues from where it is across a switch of mode.
    if (framesPerSecond != 0 && m_FixedFrameRate == 0) {
        m_BaseTime = GetTimeMicroseconds();
        m_FrameCount = 0;
    } else if (framesPerSecond == 0 && m_FixedFrameRate != 0) {
        m_BaseTime = Now() - GetTimeMicroseconds();
    }
    m_FixedFrameRate = framesPerSecond;
}

int64_t CTimer::GetTimeMicroseconds() const {
    if (!m_Running) return m_BaseTime;
    if (m_FixedFrameRate > 0) return int64_t(1000000.0 / m_FixedFrameRate * double(m_FrameCount)) + m_BaseTime;
    return Now() - m_BaseTime;
}

int32_t CTimer::GetTimeMilliseconds() const {
    return int32_t(uint32_t(uint64_t(GetTimeMilliseconds64())));
}

}  // namespace Praxa
