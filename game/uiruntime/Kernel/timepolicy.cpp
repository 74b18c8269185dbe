#include "uiruntime/Kernel/timepolicy.h"

#include <algorithm>

#include "uiruntime/Kernel/akassert.h"

namespace Praxa {

namespace {
// Local times are milliseconds in 32 bits; products of durations and repetitions are
// computed in 64 bits and a result that leaves the range is held at its edge.
int32_t Clamp32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }
}  // namespace

void CTimePolicy::Initialize(int32_t duration, int32_t repetitions, uint32_t mode) {
    m_Time = 0;
    m_Duration = duration < 0 ? 0 : duration;
    m_Offset = 0;
    m_PendingClock = -1;
    const uint8_t keep = m_Flags & (FLAG_REPETITIONS | 0x80);
    m_Flags = uint8_t(keep | (((mode * 4u) & 0x7Cu) | FLAG_RUNNING | FLAG_FORWARD));
    SetRepetitions(repetitions);
}

void CTimePolicy::SetRepetitions(int32_t count) {
    AK_CHECK(count < 0x20, "");
    // The field holds 0-3; a count of four or more would wrap to 0 (endless), so it plays three times.
    const int32_t stored = count < 0 ? 0 : std::min(count, 3);
    m_Flags = uint8_t((m_Flags & ~FLAG_REPETITIONS) | stored);
}

void CTimePolicy::SetTime(int32_t time) {
    m_Time = time;
    m_Offset = time;
    m_Flags |= FLAG_TIMESET;
}

bool CTimePolicy::Advance(int32_t clock) {
    if (IsPaused()) {
        if (m_Flags & FLAG_TIMESET)
            m_PendingClock = clock;
        else if (IsForward())
            m_Offset = Clamp32(int64_t(m_Time) - clock);
        else
            m_Offset = Clamp32(2 * int64_t(m_Duration) - m_Time - clock);
        return false;
    }
    int64_t time;
    if (m_Flags & FLAG_TIMESET) {
        if (m_PendingClock < 0) {
            m_Offset = Clamp32(int64_t(m_Offset) - clock);
            time = int64_t(m_Offset) + clock;
        } else {
            m_Offset = Clamp32(int64_t(m_Offset) - m_PendingClock);
            time = int64_t(m_Offset) + clock;
            m_PendingClock = -1;
        }
        m_Flags &= uint8_t(~FLAG_TIMESET);
    } else {
        time = int64_t(m_Offset) + clock;
    }
    m_Flags |= FLAG_RUNNING;
    if (time < 0) {
        m_Time = 0;
        m_Flags &= uint8_t(~FLAG_RUNNING);
        return false;
    }
    const int64_t duration = m_Duration < 0 ? 0 : m_Duration;
    if (duration == 0) {
        m_Time = Clamp32(time);
        return false;
    }
    const int64_t repetitions = GetRepetitions();
    const int64_t total = repetitions * duration;
    const bool pingPong = IsPingPong();
    if (repetitions == 0 || time < total || (pingPong && time == total)) {
        const int64_t pass = time / duration;
        if (pingPong && (pass & 1)) {
            m_Flags &= uint8_t(~FLAG_FORWARD);
            m_Time = int32_t(duration - time % duration);
        } else {
            m_Flags |= FLAG_FORWARD;
            m_Time = int32_t(time % duration);
        }
        return false;
    }
    if (time == total) {
        m_Time = int32_t(duration);
        return true;
    }
    m_Flags &= uint8_t(~FLAG_RUNNING);
    if (!pingPong) {
        m_Time = int32_t(duration);
        return true;
    }
    m_Time = (repetitions & 1) ? int32_t(duration) : 0;
    return false;
}

}  // namespace Praxa
