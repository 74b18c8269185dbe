// data/gamestartdb.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/gamestart.h"
#include "zynlib/core/singleton.h"

namespace U {

// The game start definitions of "libraries/gamestarts", by id: read once when the game
// client starts and consulted by the start menu and the new-game set-up. The client's start
// creates it (Create) and calls Import after the text database is loaded and before the
// libraries are set up; its shutdown destroys it. Used on the loading thread, then only read.
class GameStartDB : public ZynLib::Singleton<GameStartDB> {
public:
    static constexpr const char* LibraryName = "libraries/gamestarts";

    // Reads the library (with its file variants and extension patches) in place of what the
    // database holds. A file that does not load or has no "gamestarts" root is logged and
    // the database keeps its contents.
    void Import();

    // The first record whose id equals the text byte for byte, or null.
    const GameStart* Find(std::string_view id) const;
    GameStart* Find(std::string_view id);
    // The record with the greatest recommendation above 0 (the first of equals), or null.
    const GameStart* GetRecommended() const;

    // One record per "gamestart" element in file order; records of skipped elements and of
    // later copies of an id stay empty.
    const std::vector<GameStart>& GetGameStarts() const { return gameStarts_; }
    // The id of the record at the same index (empty for an empty record).
    const std::vector<std::string>& GetIds() const { return ids_; }
    const std::vector<GameStartGroup>& GetGroups() const { return groups_; }
    // The highest scenario chapter; 0 while scenarios are not read.
    uint32_t GetHighestChapter() const { return highestChapter_; }

private:
    std::vector<GameStart> gameStarts_;
    std::vector<std::string> ids_;
    std::vector<GameStartGroup> groups_;
    uint32_t highestChapter_ = 0;
};

}  // namespace U
