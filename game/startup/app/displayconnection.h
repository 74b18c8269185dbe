// startup/app/displayconnection.h
#pragma once

struct SDL_Window;

namespace Vesk {

// Makes the loss of the X display (the X server ends, as Xvfb does on the same Ctrl+C that
// ends the game) a normal quit instead of the exit() Xlib makes of it by default: the main
// loop then ends, and the client shuts down as after a quit event. Does nothing for a
// window on another video driver. Main thread, after the game window exists.
void WatchDisplayConnection(SDL_Window* window);

// Set once the display connection was lost. Any thread.
bool IsDisplayLost();

}  // namespace Vesk
