// startup/app/timerbase.h
#pragma once
#include <cstdint>

// Pausing and unpausing the game clock (ZynLib::GameClock). Pauses nest over two counters,
// the permanent one and the temporary one (saving); the game time runs again only when both
// are 0. Every operation holds the clock mutex.

// Pause counter + 1; a running time scale is saved and the scale becomes 0.
void TB_Pause();
void TB_PauseTemporarily();
// Pause counter - 1; once neither counter is set the scale becomes 1 when a scale reset was
// asked for, else the saved scale. Without a pause it logs and changes nothing.
void TB_UnPause();
void TB_UnpauseTemporarily();
// The real seconds the clock has been advanced by, also while paused.
double TB_GetRealTime();
// The next full unpause restores the scale 1 instead of the saved one.
void TB_SetScaleReset(bool reset);
