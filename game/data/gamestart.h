// data/gamestart.h
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/gamestartplayerdata.h"
#include "zynlib/containers/hashednamemap.h"

namespace U {

// A group of game starts in the start menu.
struct GameStartGroup {
    int32_t key = 0;   // the element's source index times 65536 plus its "group" number
    std::string name;
};

// One line of a game start's info panel.
struct GameStartInfoItem {
    std::string name;
    std::string value;
};

// The well-known game start flags: tags that other systems test by name.
enum class GameStartFlag : int32_t {
    Budget,
    CustomEditor,
    MapEditor,
    NoSave,
    StationDesigner,
    KaironHub,
    Tutorial,
    UseKaironPlayerCharacter,
    PersonalVenture,
    Count
};

// The tag name of a flag ("budget", "customeditor", ...).
const char* GetGameStartFlagName(GameStartFlag flag);
// The tag number of a flag, 0 until the first game start import registered the names.
uint32_t GetGameStartFlagId(GameStartFlag flag);
// Registers the flag names in the program-wide tag map and keeps their numbers; the game
// start import does this first.
void RegisterGameStartFlags();

// One game start definition: a named way of beginning a new game. Records live in the game
// start database, which is sized once per import, so a record is never copied or moved.
//
// Not read yet: the unlock condition, the selectable options (only the ids of default
// options reach the player data), the scenario, the budgets and the custom values.
class GameStart {
public:
    GameStart() = default;
    GameStart(const GameStart&) = delete;
    GameStart& operator=(const GameStart&) = delete;

    bool HasTag(uint32_t tag) const { return tag != 0 && ZynLib::HashedNameMap::Contains(tags, tag); }
    bool HasFlag(GameStartFlag flag) const { return HasTag(GetGameStartFlagId(flag)); }
    // A custom game start: the player may edit its player data before starting.
    bool IsCustom() const { return customDefaults != nullptr; }

    // Whether starting this game start makes the game count as modified: a custom game
    // start whose edited values differ, where that counts, from its defaults. Custom values
    // are not read yet, so no game start is custom and this is false; the client's own
    // modification state is the caller's to add.
    bool CountsAsModified() const;
    // Whether the custom values stay within their limits; true while no game start is custom.
    bool CustomValuesWithinLimits() const;

    std::string id;
    std::string name;
    std::string description;
    std::string image = "gamestart_default";
    std::string cutscene;
    std::string cutsceneVoice;
    std::string intro;
    std::string introVoice;
    float introLength = 30.0f;    // seconds
    float introFadeOut = 2.0f;    // seconds
    std::string typeName;
    std::string typeDescription;
    int32_t recommendation = 0;
    std::string loadingScreen;
    std::string loadingScreenText;
    float loadingScreenTime = 0.0f;   // seconds
    std::vector<std::string> loadingScreenTexts;
    std::vector<std::string> loadingScreenInfos;
    int32_t sequenceNumber = 0;   // 1-based among the imported elements with an id
    int32_t groupKey = 0;
    std::string extensionId;
    bool extensionPersonal = false;
    std::map<std::string, std::string, std::less<>> extensionSources;   // by source type
    std::string requirement;
    std::vector<GameStartInfoItem> infoItems;
    int32_t startDay = 8;
    int32_t startMonth = 2;
    int32_t startYear = 2995;
    ZynLib::NameIdList tags;   // sorted tag numbers
    GameStartPlayerData playerData;
    // The player data as defined, present exactly when the game start is custom.
    std::unique_ptr<GameStartPlayerData> customDefaults;
};

}  // namespace U
