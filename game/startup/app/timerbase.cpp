// startup/app/timerbase.cpp
#include "startup/app/timerbase.h"

#include "zynlib/core/clock.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/mutex.h"

namespace {

using Counter = ZynLib::GameClock::PauseCounter;

// Guarded by the clock mutex like the clock's own fields.
double g_savedTimeScale = 1.0;
bool g_scaleReset = false;

void Pause(Counter counter) {
    ZynLib::GameClock& clock = ZynLib::GameClock::Instance();
    ZynLib::MutexLock lock(clock.GetMutex());
    clock.SetPauseCount(counter, clock.GetPauseCount(counter) + 1);
    const double scale = clock.GetTimeScale();
    if (scale > 0.0) {
        g_savedTimeScale = scale;
        clock.SetTimeScale(0.0);
    }
}

void Unpause(Counter counter, const char* message) {
    ZynLib::GameClock& clock = ZynLib::GameClock::Instance();
    ZynLib::MutexLock lock(clock.GetMutex());
    const int32_t count = clock.GetPauseCount(counter);
    if (count == 0) {
        Debug::Error("%s", message);
        return;
    }
    clock.SetPauseCount(counter, count - 1);
    if (!clock.IsPaused()) {
        clock.SetTimeScale(g_scaleReset ? 1.0 : g_savedTimeScale);
        g_scaleReset = false;
    }
}

}  // namespace

void TB_Pause() { Pause(Counter::Pause); }
void TB_PauseTemporarily() { Pause(Counter::Temporary); }

void TB_UnPause() { Unpause(Counter::Pause, "TimerBase.TB_UnPause(): Trying to unpause while game was not paused"); }

void TB_UnpauseTemporarily() {
    Unpause(Counter::Temporary,
            "TimerBase.TB_UnpauseTemporarily(): Trying to unpause while game was not paused temporarily");
}

double TB_GetRealTime() { return ZynLib::GameClock::Instance().GetTotalTime(); }

void TB_SetScaleReset(bool reset) {
    ZynLib::MutexLock lock(ZynLib::GameClock::Instance().GetMutex());
    g_scaleReset = reset;
}
