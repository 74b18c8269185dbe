// startup/app/mainloop.h
#pragma once
#include <cstdint>

// Runs the main loop on the main thread until SDL reports a quit event, which also
// destroys the game window. Frames are started only when the event queue is empty, and at
// most one game frame is ever in flight.
void ZynMainLoop();

namespace Vesk {

// One pass of the main loop: handles at most one event or, with an empty queue and no frame
// in flight, ticks one frame. True when the pass took a quit event.
bool RunMainLoopPass();

// Whether the main thread has released a game frame whose end it has not seen yet.
bool IsFrameInFlight();

// Set by the window-focus handling while the window has lost the focus in fullscreen
// mode: the loop then blocks on SDL events and starts no frames. Main thread only.
void SetIdleWhileUnfocused(bool idle);
bool IsIdleWhileUnfocused();

// What the process returns after a normal quit; written by the client's per-frame update
// from the "exitcode" option before it asks SDL to quit.
void SetProcessExitCode(int32_t code);
int32_t GetProcessExitCode();

}  // namespace Vesk
