// startup/app/platformevents.h
#pragma once
#include <SDL.h>

namespace Vesk {

// Hands one SDL event taken by the main loop to the input system and the window layer:
// window focus and size, keyboard, text, mouse, joystick and gamepad events. Quit is the
// loop's own business; every other event type is ignored. Main thread only.
void DispatchPlatformEvent(const SDL_Event& event);

// Idle work of the loop: releases every key the input system holds but the platform no
// longer reports held, so that a key whose release event was lost does not stick.
void ReleaseStuckKeys();

// Work after every pass: an axis that has been quiet for 0.2 s of game time since its last
// event is read once more from its device, so that a lost final motion event does not
// leave it deflected.
void RefreshStaleAxes();

// Applies what the game thread wants of the pointer: relative mode, grab, a warp of the
// controller's pointer and the cursor image. SDL's window calls stay on this thread.
void ApplyWantedCursor();

// Focus gained or lost by the game window: clears all held input either way, keeps the
// renderer's focus flag, and in fullscreen mode makes the loop idle while unfocused.
// A repeated report of the same state does nothing.
void OnWindowFocusChanged(bool gained);

}  // namespace Vesk
