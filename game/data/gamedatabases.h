// data/gamedatabases.h
#pragma once
#include <string>
#include <string_view>

namespace U {

// Folder prefixes of the game's data files. The library loading puts the library folder in
// front of every library name ("wares" is "libraries\wares.xml") and the index folder in
// front of the index files; index entries get the entry prefix.
inline constexpr std::string_view kLibraryFolder = "libraries\\";
inline constexpr std::string_view kIndexFolder = "index\\";

// The prefixes as the set-up left them (empty before it runs).
const std::string& GetLibraryFolder();
const std::string& GetIndexFolder();
const std::string& GetIndexEntryPrefix();

// Brings the game's databases, libraries and registries into existence at client start,
// once, on the main thread, before any library is read. Safe to call again: the prefixes
// are set again and an object that exists keeps its content.
void CreateGameDatabases();
// Takes them down at client shutdown, in the reverse order, after the game's worker
// threads have stopped. Objects that do not exist are skipped.
void DestroyGameDatabases();

}  // namespace U
