// data/gamelibraries.h
#pragma once
#include <cstdint>

namespace U {
class GameStart;
}  // namespace U

namespace GameLibraries {

// The macro hints: macros loaded ahead of everything that asks for them.
inline constexpr const char* kMacroHintsFile = "libraries/macrohints.xml";

// Refills the game databases from their libraries in their fixed order, each time a game
// begins (a new game, the start menu's background, a load). `gameStart` may be null; `seed`
// is the running game's seed, already chosen. Every step runs even after a failed one; the
// result is false when a library that counts failed.
bool Import(const U::GameStart* gameStart, uint64_t seed);

}  // namespace GameLibraries
