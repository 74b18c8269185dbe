// zynlib/core/fatalerror.h
#pragma once
#include <cstdint>

struct SDL_Window;

namespace ZynLib {

// Ends the process at once with the exit code: logs "FATAL ERROR (version %s): %s", then,
// on the main thread only, destroys the game window and shows the fatal box (only while
// the game client runs), and exits without running destructors or exit handlers.
[[noreturn]] void FatalError(const char* message, uint32_t exitCode);

// The out-of-memory road: formats nothing new. Ends the process while the game client
// runs; returns at once otherwise, and the caller goes on with its failed result.
void Panic(const char* message, uint32_t exitCode);

// For unattended runs: every box below becomes one log line "[Dialog] <title>: <text>"
// and reports that it did not show.
void SetDialogsAsLogLines(bool on);
bool AreDialogsLogLines();

// Modal error box, one at a time, only while the game client runs and only on the main
// thread (SDL's window calls belong there). Returns whether it showed.
bool ShowErrorBox(const char* message, const char* title);

// Plain box without a parent: kind 1 warning, 2 error, anything else information.
// Returns whether SDL showed it.
bool ShowMessageBox(const char* message, const char* title, int kind);

// Stops in the debugger; without one the process ends by SIGTRAP.
void DebugBreak();

// Set by the game client first thing in its start-up, cleared last thing in its shutdown.
// Message boxes and the panic path act only while it is set.
void SetGameClientRunning(bool running);
bool IsGameClientRunning();

// The program's version text, quoted in fatal messages and assertion reports.
const char* GetVersionText();

// The renderer's window, which the fatal path destroys and forgets. Owned by the
// window layer, which registers it here because the engine base cannot see the renderer.
void SetGameWindow(SDL_Window* window);
SDL_Window* GetGameWindow();

}  // namespace ZynLib

namespace Base {

// Hides and captures the mouse pointer (grab and relative mode).
void HideCursor();
// Releases and shows the mouse pointer.
void ShowCursor();
// Whether the pointer is hidden and captured.
bool IsCursorHidden();

}  // namespace Base
