// data/gamestartplayerdata.h
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tables/componenttables.h"
#include "zynlib/containers/hashednamemap.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

// A definition's element kept with its subtree for the code that interprets it later
// (loadouts, equipment mods, station constructions). Copies are deep, so two records never
// share a subtree.
class GameStartTree {
public:
    GameStartTree() = default;
    explicit GameStartTree(const ZynLib::XMLNode& node) : node_(std::make_unique<ZynLib::XMLNode>(node)) {}
    GameStartTree(const GameStartTree& other) { *this = other; }
    GameStartTree& operator=(const GameStartTree& other) {
        if (this != &other)
            node_ = other.node_ ? std::make_unique<ZynLib::XMLNode>(*other.node_) : nullptr;
        return *this;
    }
    GameStartTree(GameStartTree&&) noexcept = default;
    GameStartTree& operator=(GameStartTree&&) noexcept = default;

    const ZynLib::XMLNode* Get() const { return node_.get(); }
    explicit operator bool() const { return node_ != nullptr; }

private:
    std::unique_ptr<ZynLib::XMLNode> node_;
};

// What a start location or a known object asks of a station, each -1 (not given), 0 or 1.
struct GameStartStationRequirements {
    int32_t tradeStation = -1;
    int32_t shipyard = -1;
    int32_t wharf = -1;
    int32_t equipmentDock = -1;
    int32_t defenceStation = -1;
    int32_t pirateBase = -1;
    int32_t headquarters = -1;

    // Whether any of them is given.
    bool AnyGiven() const;
};

struct GameStartWareAmount {
    std::string ware;
    int32_t amount = 1;
};
struct GameStartBlueprint {
    std::string ware;
    double method = 1.0;
    double cycle = 1.0;
    double product = 1.0;
    double resource = 1.0;
};
struct GameStartResearch {
    std::string ware;
    double cycle = 1.0;
    double product = 1.0;
    double resource = 1.0;
};
struct GameStartEncyclopediaEntry {
    std::string type;
    std::string id;
};
struct GameStartKnownFaction {
    std::string faction;
    bool known = true;
};
struct GameStartKnownSpace {
    std::string cluster;
    std::string sector;
    std::string zone;
    std::string faction;
    bool known = true;
};
struct GameStartKnownObject {
    std::string cluster;
    std::string sector;
    std::string zone;
    std::string faction;
    ComponentClassID componentClass = ComponentClassID::Invalid;
    std::string object;
    GameStartStationRequirements requirements;
    bool known = true;
};
struct GameStartFeatureUnlock {
    std::string feature;
    bool unlock = false;
};
struct GameStartClassFactor {
    ComponentClassID componentClass = ComponentClassID::Invalid;
    float factor = 1.0f;
};
struct GameStartWareFactor {
    std::string ware;
    float factor = 1.0f;
};
struct GameStartQuotaFactor {
    std::string faction;
    std::string tag;
    float factor = 1.0f;
};
struct GameStartFactionPolice {
    std::string faction;
    std::string policeFaction;
};
struct GameStartFactionRelation {
    std::string faction;
    std::string otherFaction;
    float relation = 1.0f;
};
struct GameStartAccessLicence {
    std::string macro;
    std::string faction;
    std::string licence;
};
struct GameStartStoryState {
    std::string ref;
    int32_t state = 0;
};

// A pilot or a station manager as a game start describes them.
struct GameStartPerson {
    GameStartPerson() = default;
    GameStartPerson(const GameStartPerson& other) { *this = other; }
    GameStartPerson& operator=(const GameStartPerson& other);
    GameStartPerson(GameStartPerson&&) noexcept = default;
    GameStartPerson& operator=(GameStartPerson&&) noexcept = default;

    // Faction, race, tags, name, the first "page" and "modification" children. Skills are
    // not read yet: the skill names have no table so far.
    void Read(const ZynLib::XMLNode& node);

    std::string faction;
    std::string race;
    ZynLib::NameIdList tags;
    std::string name;
    uint32_t pageId = 0;
    ZynLib::NameIdList pageTags;
    std::string clothing;
};

// One ship, station or object the player owns at the start.
struct GameStartPlayerProperty {
    enum class Kind : int32_t { Ship = 1, Station = 2, Object = 3 };
    enum class Create : int32_t { Before = 0, After = 1 };

    Kind kind = Kind::Ship;
    std::string id;
    Create create = Create::After;
    uint32_t count = 1;
    std::string sector;
    std::string zone;
    std::string stationMacro;
    std::string stationGodEntry;
    GameStartStationRequirements stationRequirements;
    std::string shipMacro;
    std::string shipGodEntry;
    std::string faction;
    bool docked = false;
    std::string dockedAt;
    std::string commander;   // another property's id, or "playership"
    std::string macro;
    std::string name;
    GameStartTree construction;     // stations
    GameStartTree loadout;          // ships
    GameStartTree equipmentMods;    // ships
    std::string paintMod;
    std::vector<GameStartWareAmount> cargo;
    GameStartPerson person;         // ships: the pilot; stations: the manager
    std::string people;
    float peopleFillPercent = -1.0f;
};

// Where and as whom the player begins, and in which universe. Filled from the "location",
// "player" and "universe" children (and the default options) of every definition element
// of one game start: a read adds to and overwrites the fields it meets and leaves the rest.
// Placements ("position", "rotation") are not read yet.
class GameStartPlayerData {
public:
    using IdSet = std::set<std::string, std::less<>>;

    // Fills the record from a "gamestart" element. `defaultFeatureUnlocks` (may be null)
    // replace the feature unlocks before the element's own are appended; inventory,
    // blueprint, research, cargo and yield entries naming a ware of `excludedIds` (may be
    // null) are skipped. `gameStartId` names the game start in messages.
    void Read(const ZynLib::XMLNode& gameStart, std::string_view gameStartId,
              const std::vector<GameStartFeatureUnlock>* defaultFeatureUnlocks, const IdSet* excludedIds);
    // Adds the option id to the sorted selection (once).
    void SelectOption(std::string_view id);
    // A complete copy, owned subtrees deep-copied.
    GameStartPlayerData Copy() const { return *this; }

    // location
    std::string galaxyMacro;
    std::string sector;
    std::string zone;
    std::string stationPath;
    std::string stationMacro;
    std::string stationGodEntry;
    GameStartStationRequirements stationRequirements;
    std::string shipPath;
    std::string startShipMacro;
    std::string shipGodEntry;
    std::string roomPath;
    std::string roomMacro;
    std::string playerRoom;
    std::string interiorType;
    std::string interiorName;
    std::string interiorCorridor;
    std::string interiorDoor;
    std::string interiorRoom;
    std::string interiorModuleMacro;
    std::string interiorModulePath;
    bool interiorPersistent = false;
    bool interiorPrivate = false;
    bool interiorRenderOutside = false;
    std::string faction;
    bool docked = false;
    bool disembarked = false;
    // player
    std::string playerMacro;
    bool playerFemale = false;
    std::string playerName;
    int64_t playerMoney = 10000000;   // hundredths of a credit
    std::vector<GameStartWareAmount> inventory;
    std::vector<GameStartBlueprint> blueprints;
    bool stationBlueprints = true;
    std::string buildMethod;
    std::vector<GameStartResearch> research;
    std::vector<GameStartEncyclopediaEntry> encyclopedia;
    std::vector<std::string> kaironEntries;
    std::vector<GameStartKnownFaction> knownFactions;
    std::vector<GameStartKnownSpace> knownSpace;
    std::vector<GameStartKnownObject> knownObjects;
    std::vector<GameStartFeatureUnlock> featureUnlocks;
    std::string paintTheme;
    std::string clothingTheme;
    std::string clothingMod;
    // player ship
    std::string shipMacro;
    std::string shipName;
    GameStartTree shipLoadout;
    GameStartTree shipEquipmentMods;
    std::string shipPaintMod;
    std::vector<GameStartWareAmount> shipCargo;
    GameStartPerson shipPilot;
    std::string shipPeople;
    float shipPeopleFillPercent = -1.0f;
    std::vector<GameStartPlayerProperty> playerProperties;
    // universe
    std::string seed;
    bool ringHighways = true;
    bool linearHighways = true;
    std::vector<GameStartClassFactor> objectDensities;
    std::vector<GameStartWareFactor> yieldDensities;
    std::vector<GameStartWareFactor> objectYieldDensities;
    std::vector<GameStartWareFactor> yieldReplenishTimeDensities;
    float regionDamageFactor = 1.0f;
    float hiddenObjectRegionFactor = 1.0f;
    float hiddenObjectStationFactor = 1.0f;
    bool visitors = true;
    bool ventures = true;
    bool onlineInventory = true;
    // Whether the job library and the universe generator's library are loaded at a new game.
    bool jobsEnabled = true;
    bool massTrafficEnabled = true;
    bool godEnabled = true;
    std::vector<GameStartQuotaFactor> jobQuotaFactors;
    std::vector<GameStartQuotaFactor> godQuotaFactors;
    std::vector<GameStartFactionPolice> factionPolice;
    std::vector<GameStartFactionRelation> factionRelations;
    std::vector<GameStartAccessLicence> accessLicences;
    std::vector<GameStartStoryState> storyStates;   // in file order
    // sorted byte-wise, no duplicates
    std::vector<std::string> selectedOptions;

private:
    void ReadLocation(const ZynLib::XMLNode& location);
    void ReadPlayer(const ZynLib::XMLNode& player, std::string_view gameStartId,
                    const std::vector<GameStartFeatureUnlock>* defaultFeatureUnlocks, const IdSet* excludedIds);
    void ReadProperties(const ZynLib::XMLNode& properties, std::string_view gameStartId, const IdSet* excludedIds);
    void ReadUniverse(const ZynLib::XMLNode& universe, const IdSet* excludedIds);
};

}  // namespace U
