// uiruntime/Kernel/timepolicy.h
#pragma once
#include <cstdint>

namespace Praxa {

// Maps the runtime clock to the local time of a presentation or component: offset, duration,
// repetitions, ping-pong, pause and a pending jump. A plain record: it lives inside element records.
class CTimePolicy {
public:
    static constexpr uint8_t FLAG_REPETITIONS = 0x03;
    static constexpr uint8_t FLAG_PINGPONG = 0x04;
    static constexpr uint8_t FLAG_TIMESET = 0x08;
    static constexpr uint8_t FLAG_RUNNING = 0x10;
    static constexpr uint8_t FLAG_PAUSED = 0x20;
    static constexpr uint8_t FLAG_FORWARD = 0x40;

    // mode: bit 0 ping-pong. A negative duration reads as 0 (no duration).
    void Initialize(int32_t duration, int32_t repetitions, uint32_t mode);
    // 1-3 plays, 0 endless; counts of 4 and more (reported from 32 on) play three times.
    void SetRepetitions(int32_t count);
    int32_t GetRepetitions() const { return m_Flags & FLAG_REPETITIONS; }
    // Jumps to time; the next Advance continues from there.
    void SetTime(int32_t time);
    int32_t GetTime() const { return m_Time; }
    int32_t GetDuration() const { return m_Duration; }
    void SetDuration(int32_t duration) { m_Duration = duration < 0 ? 0 : duration; }
    int32_t GetOffset() const { return m_Offset; }
    void SetOffset(int32_t offset) { m_Offset = offset; }
    bool IsPingPong() const { return m_Flags & FLAG_PINGPONG; }
    void SetPingPong(bool on) { SetBit(FLAG_PINGPONG, on); }
    bool IsPaused() const { return m_Flags & FLAG_PAUSED; }
    void SetPaused(bool on) { SetBit(FLAG_PAUSED, on); }
    bool IsForward() const { return m_Flags & FLAG_FORWARD; }
    bool IsRunning() const { return m_Flags & FLAG_RUNNING; }
    // Advances to the clock; true when a finite play has just ended.
    bool Advance(int32_t clock);

private:
    void SetBit(uint8_t bit, bool on) { m_Flags = on ? uint8_t(m_Flags | bit) : uint8_t(m_Flags & ~bit); }

    int32_t m_Time = 0;
    int32_t m_Duration = 0;
    int32_t m_Offset = 0;
    int32_t m_PendingClock = -1;
    uint8_t m_Flags = 0;
};

}  // namespace Praxa
