// data/keyedlibraries.cpp
#include "data/keyedlibraries.h"

#include <cstring>

#include "data/libraryxmlformats.h"

namespace U {

namespace {

enum class Format { GameLibrary, SmallLibrary };

struct Row {
    Format format;
    KeyedLibraryInfo info;
};

// Every library in one list: its file, its messages' origin and kind, its root and entry.
// The small libraries share the small library format; the others keep their names in the
// keyed importer's format until they get one of their own.
constexpr Row kRows[] = {
    {Format::GameLibrary, {"effects", "EffectLibrary::LoadFromFile()", "effect", "effects", "effect"}},
    {Format::GameLibrary, {"behaviours", "BehaviourDB::Import()", "behaviour set", "behaviours", "behaviour"}},
    {Format::SmallLibrary, {"purposes", "PurposeDB::Import()", "purpose", "purposes", "purpose"}},
    {Format::GameLibrary, {"races", "RaceDB::Import()", "race", "races", "race"}},
    {Format::GameLibrary, {"factions", "FactionDB::Import()", "faction", "factions", "faction"}},
    {Format::GameLibrary,
     {"influenceconfigurations", "InfluenceConfigurationList::Import()", "influence configuration",
      "influenceconfigurations", "influenceconfiguration"}},
    {Format::GameLibrary, {"stances", "StanceLibrary::Import()", "stance", "stances", "stance"}},
    {Format::GameLibrary, {"waregroups", "WareGroupDB::Import()", "ware group", "waregroups", "waregroup"}},
    {Format::GameLibrary, {"wares", "WareDB::Import()", "ware", "wares", "ware"}},
    {Format::GameLibrary,
     {"regionyields", "RegionYieldsList::LoadFromXML()", "region yield", "regionyields", "regionyield"}},
    {Format::GameLibrary,
     {"regionobjectgroups", "RegionObjectGroupsList::LoadFromXML()", "region object group", "regionobjectgroups",
      "regionobjectgroup"}},
    {Format::GameLibrary, {"region_definitions", "RegionDB::Import()", "region definition", "regions", "region"}},
    {Format::SmallLibrary, {"entitytypes", "EntityTypeDBClass::Import()", "entity type", "entitytypes", "entitytype"}},
    {Format::GameLibrary, {"stock", "StockDBClass::Import()", "stock", "stocks", "stock"}},
    {Format::SmallLibrary, {"roles", "RoleDBClass::Import()", "role", "roles", "role", "RoleDB::Import()"}},
    {Format::SmallLibrary, {"posts", "PostDBClass::Import()", "post", "posts", "post"}},
    {Format::SmallLibrary, {"assignments", "AssignmentDBClass::Import()", "assignment", "assignments", "assignment"}},
    {Format::SmallLibrary, {"experiences", "ExperienceDBClass::Import()", "experience", "experiences", "experience"}},
    {Format::SmallLibrary,
     {"equipmentcompatibilities", "EquipmentCompatibilityDBClass::Import()", "equipment compatibility type",
      "compatibilitytypes", "compatibilitytype"}},
    {Format::GameLibrary, {"modulesets", "ModuleSetDB::Import()", "module set", "modulesets", "moduleset"}},
    {Format::GameLibrary, {"equipmentmods", "EquipmentModDB::Import()", "equipmentmod", "equipmentmods", "equipmentmod"}},
    {Format::GameLibrary, {"paintmods", "PaintModDB::Import()", "paintmod", "paintmods", "paintmod"}},
    {Format::GameLibrary, {"clothingmods", "ClothingModDB::Import()", "clothingmod", "clothingmods", "clothingmod"}},
    {Format::GameLibrary, {"themes", "ThemeDBClass::Import()", "theme", "themes", "theme"}},
    {Format::GameLibrary,
     {"bodypartgroups", "BodyPartGroupDBClass::Import()", "body part group", "bodypartgroups", "bodypartgroup"}},
    {Format::GameLibrary, {"defaults", "DefaultsDB::Import()", "defaults", "defaults", "dataset"}},
    {Format::GameLibrary, {"mapdefaults", "DefaultsDB::Import()", "defaults", "defaults", "dataset"}},
    {Format::GameLibrary, {"loadouts", "LoadoutDB::ImportLibrary()", "loadout", "loadouts", "loadout"}},
    {Format::GameLibrary, {"constructionplans", "ConstructionDB::ImportLibrary()", "construction plan", "plans", "plan"}},
    {Format::GameLibrary, {"loadoutrules", "LoadoutRuleDB::Import()", "loadout rule", "rules", "rule"}},
    {Format::GameLibrary, {"terraforming", "TerraformingLibrary::LoadFromFile()", "terraforming", "projects", "project"}},
    {Format::GameLibrary, {"diplomacy", "DiplomacyLibrary::Import()", "diplomacy", "diplomacy", "event"}},
    {Format::GameLibrary,
     {"highwayconfigurations", "HighwayConfigurationList::Import()", "highway configuration", "configurations",
      "configuration"}},
    {Format::GameLibrary, {"adsigns", "AdSignList::Import()", "ad sign", "adsigns", "adsign"}},
    {Format::GameLibrary, {"characters", "CharacterDB::Import()", "character", "characters", "character"}},
    {Format::GameLibrary, {"people", "PeopleDBClass::Import()", "people", "people", "person"}},
    {Format::GameLibrary, {"ships", "ShipDB::Import()", "ship", "ships", "ship"}},
    {Format::GameLibrary, {"rooms", "RoomDB::Import()", "room", "rooms", "room"}},
    {Format::GameLibrary, {"props", "PropDB::Import()", "prop", "props", "prop"}},
    {Format::GameLibrary, {"modules", "ModuleDB::Import()", "module", "modules", "module"}},
    {Format::GameLibrary, {"stations", "StationDB::Import()", "station", "stations", "station"}},
    {Format::GameLibrary, {"drops", "DropDBClass::Import()", "drop", "droplists", "droplist"}},
    {Format::GameLibrary, {"unlocks", "UnlockDB::Import()", "unlock", "unlocks", "unlock"}},
    {Format::GameLibrary,
     {"missiongroups", "MissionGroupDB::Import()", "mission group", "missiongroups", "missiongroup"}},
    {Format::GameLibrary, {"kairon", "DataCacheDB::Import()", "kairon", "kairon", "entry"}},
    {Format::GameLibrary, {"audiologs", "DataCacheDB::Import()", "audiolog", "audiologs", "audiolog"}},
    {Format::GameLibrary,
     {"notificationtypes", "NotificationTypeDB::Import()", "notification type", "notificationtypes",
      "notificationtype"}},
    {Format::GameLibrary, {"classcatalog", "MacroCatalog::LoadFromFile()", "class catalog", "classcatalog", "class"}},
    {Format::GameLibrary, {"god", "GodDB::Import()", "god", "god", "object"}},
    {Format::GameLibrary, {"jobs", "JobDB::Import()", "job", "jobs", "job"}},
};

template <class Table>
KeyedLibraryKeys KeysOf(const KeyedLibraryInfo& info) {
    KeyedLibraryKeys keys;
    keys.root = Table::FindName(info.root);
    keys.entry = Table::FindName(info.entry);
    keys.item.id = Table::FindName("id");
    keys.item.name = Table::FindName("name");
    keys.item.description = Table::FindName("description");
    return keys;
}

}  // namespace

KeyedLibraries::KeyedLibraries() {
    InitLibraryXMLFormats();
    libraries_.reserve(std::size(kRows));
    for (const Row& row : kRows) {
        if (row.format == Format::SmallLibrary)
            libraries_.push_back(std::make_unique<KeyedLibraryDB<LibraryEntryData, LibraryDBXMLFormat>>(
                row.info, KeysOf<LibraryDBXMLLookup>(row.info)));
        else
            libraries_.push_back(std::make_unique<KeyedLibraryDB<LibraryEntryData, GameLibraryXMLFormat>>(
                row.info, KeysOf<GameLibraryXMLTable>(row.info)));
    }
}

KeyedLibraries::~KeyedLibraries() = default;

KeyedLibrary* KeyedLibraries::Find(std::string_view library) const {
    for (const std::unique_ptr<KeyedLibrary>& keyed : libraries_)
        if (library == keyed->GetInfo().library)
            return keyed.get();
    return nullptr;
}

void KeyedLibraries::EmptyAll() {
    for (const std::unique_ptr<KeyedLibrary>& keyed : libraries_)
        keyed->Empty();
}

}  // namespace U
