// input/cursorfile.h
#pragma once
#include <cstddef>
#include <cstdint>

struct SDL_Surface;

namespace ZynIn {

// Reads the first image of a cursor (".cur") or icon (".ico") file into a 32-bit colour
// surface (ARGB8888, top row first) and its hot spot, for the cursor library. `fileName`
// is relative to the game folder, or to the personal folder with `personal`; any other
// extension gives null without a message. Every failure is logged and gives null; the
// caller frees the surface.
SDL_Surface* LoadCursorFile(const char* fileName, int& hotX, int& hotY, bool personal);

// The same from the bytes of a whole file; `name` only names it in messages.
SDL_Surface* ReadCursorImage(const uint8_t* data, size_t size, const char* name, int& hotX, int& hotY);

}  // namespace ZynIn
