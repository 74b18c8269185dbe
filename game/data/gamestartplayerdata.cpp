// data/gamestartplayerdata.cpp
#include "data/gamestartplayerdata.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/gamestartattributes.h"
#include "zynlib/core/debuglog.h"

namespace U {

namespace {

using namespace GameStartAttributes;
namespace K = GameStartKey;

bool Excluded(const GameStartPlayerData::IdSet* excludedIds, const std::string& ware) {
    return excludedIds && excludedIds->contains(ware);
}

void CopyIds(ZynLib::NameIdList& to, const ZynLib::NameIdList& from) {
    to.clear();
    to.reserve(from.size());
    for (const uint32_t id : from)
        to.push_back(id);
}

GameStartStationRequirements ReadRequirements(const XMLNode& node) {
    GameStartStationRequirements r;
    r.tradeStation = TriState(node, K::Tradestation);
    r.shipyard = TriState(node, K::Shipyard);
    r.wharf = TriState(node, K::Wharf);
    r.equipmentDock = TriState(node, K::Equipmentdock);
    r.defenceStation = TriState(node, K::Defencestation);
    r.pirateBase = TriState(node, K::Piratebase);
    r.headquarters = TriState(node, K::Headquarters);
    return r;
}

// "ware" children with "ware" and "amount"; debug children and excluded wares are skipped.
void ReadWareAmounts(const XMLNode* list, const GameStartPlayerData::IdSet* excludedIds,
                     std::vector<GameStartWareAmount>& out) {
    if (!list)
        return;
    for (const XMLNode& ware : list->FindChildren(K::Ware)) {
        if (IsDebug(ware))
            continue;
        GameStartWareAmount entry{Text(ware, K::Ware), Int(ware, K::Amount, 1)};
        if (!Excluded(excludedIds, entry.ware))
            out.push_back(std::move(entry));
    }
}

// "ware" children with "ref" and "factor", kept when the ref is set and the factor differs from 1.
void ReadWareFactors(const XMLNode* list, const GameStartPlayerData::IdSet* excludedIds,
                     std::vector<GameStartWareFactor>& out) {
    if (!list)
        return;
    for (const XMLNode& ware : list->FindChildren(K::Ware)) {
        std::string ref = Text(ware, K::Ref);
        if (Excluded(excludedIds, ref))
            continue;
        const float factor = Float(ware, K::Factor, 1.0f);
        if (!ref.empty() && std::fabs(factor - 1.0f) > 0.0001f)
            out.push_back({std::move(ref), factor});
    }
}

// "quotas"/"quota" children, kept when faction or tag is set.
void ReadQuotaFactors(const XMLNode& node, std::vector<GameStartQuotaFactor>& out) {
    const XMLNode* quotas = FirstChild(node, K::Quotas);
    if (!quotas)
        return;
    for (const XMLNode& quota : quotas->FindChildren(K::Quota)) {
        GameStartQuotaFactor entry{Text(quota, K::Faction), Text(quota, K::Tag), Float(quota, K::Factor, 1.0f)};
        if (!entry.faction.empty() || !entry.tag.empty())
            out.push_back(std::move(entry));
    }
}

}  // namespace

bool GameStartStationRequirements::AnyGiven() const {
    return tradeStation != -1 || shipyard != -1 || wharf != -1 || equipmentDock != -1 || defenceStation != -1 ||
           pirateBase != -1 || headquarters != -1;
}

GameStartPerson& GameStartPerson::operator=(const GameStartPerson& other) {
    if (this == &other)
        return *this;
    faction = other.faction;
    race = other.race;
    CopyIds(tags, other.tags);
    name = other.name;
    pageId = other.pageId;
    CopyIds(pageTags, other.pageTags);
    clothing = other.clothing;
    return *this;
}

void GameStartPerson::Read(const XMLNode& node) {
    faction = Text(node, K::Faction);
    race = Text(node, K::Race);
    tags.clear();
    ReadTags(node, K::Tags, tags);
    name = Text(node, K::Name);
    if (const XMLNode* page = FirstChild(node, K::Page)) {
        pageId = UInt32(*page, K::Id, pageId);
        pageTags.clear();
        ReadTags(*page, K::Tags, pageTags);
    }
    if (const XMLNode* modification = FirstChild(node, K::Modification))
        clothing = Text(*modification, K::Clothing);
}

void GameStartPlayerData::Read(const XMLNode& gameStart, std::string_view gameStartId,
                               const std::vector<GameStartFeatureUnlock>* defaultFeatureUnlocks,
                               const IdSet* excludedIds) {
    if (const XMLNode* location = FirstChild(gameStart, K::Location))
        ReadLocation(*location);
    if (const XMLNode* player = FirstChild(gameStart, K::Player))
        ReadPlayer(*player, gameStartId, defaultFeatureUnlocks, excludedIds);
    if (const XMLNode* universe = FirstChild(gameStart, K::Universe))
        ReadUniverse(*universe, excludedIds);
    if (const XMLNode* options = FirstChild(gameStart, K::Options)) {
        for (const XMLNode& option : options->FindChildren(K::Option))
            if (Flag(option, K::Default, false))
                SelectOption(Text(option, K::Id));
    }
}

void GameStartPlayerData::SelectOption(std::string_view id) {
    const auto at = std::lower_bound(selectedOptions.begin(), selectedOptions.end(), id);
    if (at == selectedOptions.end() || *at != id)
        selectedOptions.emplace(at, id);
}

void GameStartPlayerData::ReadLocation(const XMLNode& location) {
    galaxyMacro = Text(location, K::Galaxy, "qv_ep2_universe_macro");
    sector = Text(location, K::Sector);
    zone = Text(location, K::Zone);
    stationPath = Text(location, K::Stationpath);
    stationMacro = Text(location, K::Station);
    stationGodEntry = Text(location, K::Stationgodentry);
    stationRequirements = ReadRequirements(location);
    shipPath = Text(location, K::Shippath);
    startShipMacro = Text(location, K::Ship);
    shipGodEntry = Text(location, K::Shipgodentry);
    roomPath = Text(location, K::Roompath);
    roomMacro = Text(location, K::Room);
    faction = Text(location, K::Faction);
    // A start in or at something is docked unless the definition says otherwise.
    const bool inSomething = !stationPath.empty() || !stationMacro.empty() || !stationGodEntry.empty() ||
                             !shipPath.empty() || !startShipMacro.empty() || !shipGodEntry.empty() ||
                             !roomPath.empty() || !roomMacro.empty() || !faction.empty();
    docked = Flag(location, K::Docked, inSomething);
    if (const XMLNode* interior = FirstChild(location, K::Interior)) {
        interiorType = Text(*interior, K::Type);
        interiorName = Text(*interior, K::Name);
        interiorCorridor = Text(*interior, K::Corridor);
        interiorDoor = Text(*interior, K::Door);
        interiorRoom = Text(*interior, K::Room);
        interiorPersistent = Flag(*interior, K::Persistent, false);
        interiorPrivate = Flag(*interior, K::Private, false);
        interiorRenderOutside = Flag(*interior, K::Renderoutside, false);
        interiorModulePath = Text(*interior, K::Modulepath);
        interiorModuleMacro = Text(*interior, K::Module);
    }
    if (const XMLNode* player = FirstChild(location, K::Player)) {
        disembarked = Flag(*player, K::Disembarked, disembarked);
        playerRoom = Text(*player, K::Room);
    }
}

void GameStartPlayerData::ReadPlayer(const XMLNode& player, std::string_view gameStartId,
                                     const std::vector<GameStartFeatureUnlock>* defaultFeatureUnlocks,
                                     const IdSet* excludedIds) {
    playerMacro = Text(player, K::Macro, "player");
    playerFemale = Flag(player, K::Female, false);
    playerName = Text(player, K::Name);
    const int64_t credits = Int64(player, K::Money, playerMoney / 100);
    // The amount is kept in hundredths; a number of credits too large for that would wrap.
    if (credits > std::numeric_limits<int64_t>::max() / 100 || credits < std::numeric_limits<int64_t>::min() / 100)
        Debug::Error("GameStartPlayerData::Read(): Money '%s' of gamestart '%.*s' is out of range",
                     Text(player, K::Money).c_str(), int(gameStartId.size()), gameStartId.data());
    else
        playerMoney = credits * 100;

    ReadWareAmounts(FirstChild(player, K::Inventory), excludedIds, inventory);
    if (const XMLNode* list = FirstChild(player, K::Blueprints)) {
        stationBlueprints = Flag(*list, K::Station, stationBlueprints);
        for (const XMLNode& ware : list->FindChildren(K::Ware)) {
            GameStartBlueprint entry{Text(ware, K::Ware), Double(ware, K::Method, 1.0), Double(ware, K::Cycle, 1.0),
                                     Double(ware, K::Product, 1.0), Double(ware, K::Resource, 1.0)};
            if (!Excluded(excludedIds, entry.ware))
                blueprints.push_back(std::move(entry));
        }
    }
    if (const XMLNode* build = FirstChild(player, K::Build))
        buildMethod = Text(*build, K::Method);
    if (const XMLNode* list = FirstChild(player, K::Research)) {
        for (const XMLNode& ware : list->FindChildren(K::Ware)) {
            GameStartResearch entry{Text(ware, K::Ware), Double(ware, K::Cycle, 1.0), Double(ware, K::Product, 1.0),
                                    Double(ware, K::Resource, 1.0)};
            if (!Excluded(excludedIds, entry.ware))
                research.push_back(std::move(entry));
        }
    }
    if (const XMLNode* list = FirstChild(player, K::Encyclopedia))
        for (const XMLNode& entry : list->FindChildren(K::Entry))
            encyclopedia.push_back({Text(entry, K::Type), Text(entry, K::Ref)});
    if (const XMLNode* list = FirstChild(player, K::Kairon))
        for (const XMLNode& entry : list->FindChildren(K::Entry))
            kaironEntries.push_back(Text(entry, K::Ref));
    if (const XMLNode* list = FirstChild(player, K::Knownfactions))
        for (const XMLNode& entry : list->FindChildren(K::Faction))
            knownFactions.push_back({Text(entry, K::Faction), Flag(entry, K::Known, true)});
    if (const XMLNode* list = FirstChild(player, K::Knownspace))
        for (const XMLNode& entry : list->FindChildren(K::Space))
            knownSpace.push_back({Text(entry, K::Cluster), Text(entry, K::Sector), Text(entry, K::Zone),
                                  Text(entry, K::Faction), Flag(entry, K::Known, true)});
    if (const XMLNode* list = FirstChild(player, K::Knownobjects)) {
        for (const XMLNode& entry : list->FindChildren(K::Object)) {
            GameStartKnownObject known;
            known.cluster = Text(entry, K::Cluster);
            known.sector = Text(entry, K::Sector);
            known.zone = Text(entry, K::Zone);
            known.faction = Text(entry, K::Faction);
            known.componentClass = GetComponentClassTable().FindValue(Text(entry, K::Class));
            known.object = Text(entry, K::Object);
            known.requirements = ReadRequirements(entry);
            known.known = Flag(entry, K::Known, true);
            knownObjects.push_back(std::move(known));
        }
    }
    if (defaultFeatureUnlocks)
        featureUnlocks = *defaultFeatureUnlocks;
    if (const XMLNode* list = FirstChild(player, K::Featureunlocks))
        for (const XMLNode& entry : list->FindChildren(K::Entry))
            featureUnlocks.push_back({Text(entry, K::Feature), Flag(entry, K::Unlock, false)});
    if (const XMLNode* theme = FirstChild(player, K::Theme)) {
        paintTheme = Text(*theme, K::Paint);
        clothingTheme = Text(*theme, K::Clothing);
    }
    if (const XMLNode* modification = FirstChild(player, K::Modification))
        clothingMod = Text(*modification, K::Clothing);

    if (const XMLNode* ship = FirstChild(player, K::Ship)) {
        shipMacro = Text(*ship, K::Macro, "ship_crv_s_scout_01_a_macro");
        shipName = Text(*ship, K::Name);
        if (const XMLNode* loadout = FirstNonDebugChild(*ship, K::Loadout))
            shipLoadout = GameStartTree(*loadout);
        if (const XMLNode* modification = FirstChild(*ship, K::Modification)) {
            shipPaintMod = Text(*modification, K::Paint);
            if (const XMLNode* equipment = FirstNonDebugChild(*modification, K::Equipment))
                shipEquipmentMods = GameStartTree(*equipment);
        }
        ReadWareAmounts(FirstChild(*ship, K::Cargo), excludedIds, shipCargo);
        if (const XMLNode* pilot = FirstChild(*ship, K::Pilot))
            shipPilot.Read(*pilot);
        if (const XMLNode* people = FirstChild(*ship, K::People)) {
            shipPeople = Text(*people, K::People);
            shipPeopleFillPercent = Float(*people, K::Fillpercent, -1.0f);
        }
    }
    if (const XMLNode* properties = FirstChild(player, K::Property))
        ReadProperties(*properties, gameStartId, excludedIds);
}

void GameStartPlayerData::ReadProperties(const XMLNode& properties, std::string_view gameStartId,
                                         const IdSet* excludedIds) {
    playerProperties.reserve(playerProperties.size() + properties.children.size());
    for (const XMLNode::Ptr& child : properties.children) {
        const XMLNode& node = *child;
        if (IsDebug(node))
            continue;
        if (node.key == K::Ship) {
            GameStartPlayerProperty& ship = playerProperties.emplace_back();
            ship.kind = GameStartPlayerProperty::Kind::Ship;
            ship.id = Text(node, K::Id, std::to_string(playerProperties.size() + 1));
            const bool duplicate = ship.id == "playership" ||
                                   std::any_of(playerProperties.begin(), playerProperties.end() - 1,
                                               [&ship](const GameStartPlayerProperty& p) { return p.id == ship.id; });
            if (duplicate)
                Debug::Error("Duplicate or reserved gamestart player property id '%s' in gamestart '%.*s'. Locations "
                             "and commander relationships of player-owned properties in this gamestart may be "
                             "incorrect.",
                             ship.id.c_str(), int(gameStartId.size()), gameStartId.data());
            const std::string create = Text(node, K::Create);
            if (create == "before")
                ship.create = GameStartPlayerProperty::Create::Before;
            else if (create == "after")
                ship.create = GameStartPlayerProperty::Create::After;
            ship.count = UInt32(node, K::Count, ship.count);
            ship.commander = Text(node, K::Commander);
            if (const XMLNode* location = FirstChild(node, K::Location)) {
                ship.sector = Text(*location, K::Sector);
                ship.zone = Text(*location, K::Zone);
                ship.stationMacro = Text(*location, K::Station);
                ship.stationGodEntry = Text(*location, K::Stationgodentry);
                ship.stationRequirements = ReadRequirements(*location);
                ship.shipMacro = Text(*location, K::Ship);
                ship.shipGodEntry = Text(*location, K::Shipgodentry);
                ship.faction = Text(*location, K::Faction);
                ship.dockedAt = Text(*location, K::Dockedat);
                const bool atSomething = !ship.stationMacro.empty() || !ship.stationGodEntry.empty() ||
                                         !ship.shipMacro.empty() || !ship.shipGodEntry.empty() ||
                                         !ship.faction.empty() || !ship.dockedAt.empty();
                ship.docked = Flag(*location, K::Docked, atSomething);
            }
            ship.macro = Text(node, K::Macro);
            ship.name = Text(node, K::Name);
            if (const XMLNode* loadout = FirstNonDebugChild(node, K::Loadout))
                ship.loadout = GameStartTree(*loadout);
            ReadWareAmounts(FirstChild(node, K::Cargo), excludedIds, ship.cargo);
            if (const XMLNode* pilot = FirstChild(node, K::Pilot))
                ship.person.Read(*pilot);
            if (const XMLNode* people = FirstChild(node, K::People)) {
                ship.people = Text(*people, K::People);
                ship.peopleFillPercent = Float(*people, K::Fillpercent, -1.0f);
            }
            if (const XMLNode* modification = FirstChild(node, K::Modification)) {
                ship.paintMod = Text(*modification, K::Paint);
                if (const XMLNode* equipment = FirstNonDebugChild(*modification, K::Equipment))
                    ship.equipmentMods = GameStartTree(*equipment);
            }
        } else if (node.key == K::Station || node.key == K::Object) {
            GameStartPlayerProperty& property = playerProperties.emplace_back();
            property.kind = node.key == K::Station ? GameStartPlayerProperty::Kind::Station
                                                   : GameStartPlayerProperty::Kind::Object;
            property.id = Text(node, K::Id);
            if (const XMLNode* location = FirstChild(node, K::Location)) {
                property.sector = Text(*location, K::Sector);
                property.zone = Text(*location, K::Zone);
                property.faction = Text(*location, K::Faction);
            }
            property.macro = Text(node, K::Macro);
            property.name = Text(node, K::Name);
            if (node.key == K::Station) {
                if (const XMLNode* construction = FirstChild(node, K::Construction); construction && !IsDebug(*construction))
                    property.construction = GameStartTree(*construction);
                ReadWareAmounts(FirstChild(node, K::Cargo), excludedIds, property.cargo);
                if (const XMLNode* manager = FirstChild(node, K::Manager))
                    property.person.Read(*manager);
            }
        }
    }
}

void GameStartPlayerData::ReadUniverse(const XMLNode& universe, const IdSet* excludedIds) {
    seed = Text(universe, K::Seed);
    visitors = Flag(universe, K::Visitors, visitors);
    ventures = Flag(universe, K::Ventures, ventures);
    onlineInventory = Flag(universe, K::Onlineinventory, onlineInventory);
    if (const XMLNode* highways = FirstChild(universe, K::Highways)) {
        ringHighways = Flag(*highways, K::Ring, ringHighways);
        linearHighways = Flag(*highways, K::Linear, linearHighways);
    }
    if (const XMLNode* regions = FirstChild(universe, K::Regions)) {
        if (const XMLNode* damage = FirstChild(*regions, K::Damage))
            regionDamageFactor = Float(*damage, K::Factor, regionDamageFactor);
        if (const XMLNode* density = ChildPath(regions, {K::Object, K::Density})) {
            objectDensities.reserve(objectDensities.size() + density->children.size());
            for (const XMLNode& component : density->FindChildren(K::Component)) {
                const ComponentClassID componentClass = GetComponentClassTable().FindValue(Text(component, K::Class));
                const float factor = Float(component, K::Factor, 1.0f);
                if (componentClass != ComponentClassID::Invalid && std::fabs(factor - 1.0f) > 0.0001f)
                    objectDensities.push_back({componentClass, factor});
            }
        }
        const XMLNode* yield = FirstChild(*regions, K::Yield);
        ReadWareFactors(ChildPath(yield, {K::Density}), excludedIds, yieldDensities);
        ReadWareFactors(ChildPath(yield, {K::Object, K::Density}), excludedIds, objectYieldDensities);
        ReadWareFactors(ChildPath(yield, {K::Replenish, K::Time}), excludedIds, yieldReplenishTimeDensities);
    }
    if (const XMLNode* hidden = FirstChild(universe, K::Hiddenobjects)) {
        hiddenObjectRegionFactor = Float(*hidden, K::Region, hiddenObjectRegionFactor);
        hiddenObjectStationFactor = Float(*hidden, K::Station, hiddenObjectStationFactor);
    }
    if (const XMLNode* jobs = FirstChild(universe, K::Jobs)) {
        jobsEnabled = Flag(*jobs, K::Enabled, true);
        ReadQuotaFactors(*jobs, jobQuotaFactors);
    }
    if (const XMLNode* god = FirstChild(universe, K::God)) {
        godEnabled = Flag(*god, K::Enabled, true);
        ReadQuotaFactors(*god, godQuotaFactors);
    }
    if (const XMLNode* traffic = FirstChild(universe, K::Masstraffic))
        massTrafficEnabled = Flag(*traffic, K::Enabled, true);
    if (const XMLNode* factions = FirstChild(universe, K::Factions)) {
        if (const XMLNode* police = FirstChild(*factions, K::Police)) {
            for (const XMLNode& entry : police->FindChildren(K::Faction)) {
                GameStartFactionPolice item{Text(entry, K::Faction), Text(entry, K::Policefaction)};
                if (!item.faction.empty() && !item.policeFaction.empty())
                    factionPolice.push_back(std::move(item));
            }
        }
        if (const XMLNode* relations = FirstChild(*factions, K::Relations)) {
            for (const XMLNode& entry : relations->FindChildren(K::Relation)) {
                GameStartFactionRelation item{Text(entry, K::Faction), Text(entry, K::Otherfaction),
                                              Float(entry, K::Relation, 1.0f)};
                if (!item.faction.empty() && !item.otherFaction.empty())
                    factionRelations.push_back(std::move(item));
            }
        }
    }
    if (const XMLNode* licences = FirstChild(universe, K::Accesslicences))
        for (const XMLNode& entry : licences->FindChildren(K::Accesslicence))
            accessLicences.push_back({Text(entry, K::Macro), Text(entry, K::Faction), Text(entry, K::Licence)});
    if (const XMLNode* stories = FirstChild(universe, K::Stories))
        for (const XMLNode& entry : stories->FindChildren(K::Story))
            storyStates.push_back({Text(entry, K::Ref), Int(entry, K::State, 0)});
}

}  // namespace U
