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
// is the running game's seed, already chosen; `inStartMenu` says that the game module is
// the start menu, whose background game reads neither the universe generator nor the jobs.
// Every step runs even after a failed one; the result is false when a library that counts
// failed. A component or macro index that cannot be read ends the program (1065, 1066).
// The databases must exist (U::CreateGameDatabases).
bool Import(const U::GameStart* gameStart, uint64_t seed, bool inStartMenu);

}  // namespace GameLibraries
