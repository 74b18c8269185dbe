// tables/gamestartxmltable.cpp
#include "tables/gamestartxmltable.h"

namespace U {

namespace {

namespace K = GameStartKey;

// Alphabetical but for a few pairs that keep the ids stored files already use ("factions"
// before "faction", "introvoice" before "interior", "pilot" before "percent", "kairon"
// after "time").
constexpr ZynLib::LookupKeySource kGameStartXMLRows[] = {
    {"", 0}, {"accesslicence", K::Accesslicence}, {"accesslicences", K::Accesslicences},
    {"achievement", K::Achievement}, {"ammunition", K::Ammunition}, {"amount", K::Amount},
    {"blueprints", K::Blueprints}, {"boarding", K::Boarding}, {"bookmark", K::Bookmark}, {"budget", K::Budget},
    {"build", K::Build}, {"cargo", K::Cargo}, {"chance", K::Chance}, {"chapter", K::Chapter}, {"class", K::Class},
    {"clothing", K::Clothing}, {"cluster", K::Cluster}, {"commander", K::Commander}, {"comment", K::Comment},
    {"comparison", K::Comparison}, {"component", K::Component}, {"connection", K::Connection},
    {"construction", K::Construction}, {"context", K::Context}, {"corridor", K::Corridor}, {"count", K::Count},
    {"countermeasure", K::Countermeasure}, {"create", K::Create}, {"crew", K::Crew}, {"custom", K::Custom},
    {"cutscene", K::Cutscene}, {"cutscenevoice", K::Cutscenevoice}, {"cycle", K::Cycle}, {"damage", K::Damage},
    {"debug", K::Debug}, {"default", K::Default}, {"defaults", K::Defaults}, {"defencestation", K::Defencestation},
    {"density", K::Density}, {"dependencies", K::Dependencies}, {"dependency", K::Dependency},
    {"description", K::Description}, {"disembarked", K::Disembarked}, {"docked", K::Docked},
    {"dockedat", K::Dockedat}, {"door", K::Door}, {"enabled", K::Enabled}, {"encyclopedia", K::Encyclopedia},
    {"engine", K::Engine}, {"engineering", K::Engineering}, {"entry", K::Entry}, {"equipment", K::Equipment},
    {"equipmentdock", K::Equipmentdock}, {"exact", K::Exact}, {"experienced", K::Experienced},
    {"extension", K::Extension}, {"factions", K::Factions}, {"faction", K::Faction}, {"factor", K::Factor},
    {"fadeout", K::Fadeout}, {"fallback", K::Fallback}, {"feature", K::Feature},
    {"featureunlocks", K::Featureunlocks}, {"female", K::Female}, {"fillpercent", K::Fillpercent},
    {"fixed", K::Fixed}, {"galaxy", K::Galaxy}, {"gamestart", K::Gamestart}, {"gamestarts", K::Gamestarts},
    {"generated", K::Generated}, {"god", K::God}, {"group", K::Group}, {"groups", K::Groups},
    {"headquarters", K::Headquarters}, {"hidden", K::Hidden}, {"hiddenobjects", K::Hiddenobjects},
    {"highways", K::Highways}, {"icon", K::Icon}, {"id", K::Id}, {"image", K::Image}, {"index", K::Index},
    {"info", K::Info}, {"intro", K::Intro}, {"introvoice", K::Introvoice}, {"interior", K::Interior},
    {"inventory", K::Inventory}, {"isresearch", K::Isresearch}, {"item", K::Item}, {"job", K::Job}, {"jobs", K::Jobs},
    {"known", K::Known}, {"knownfactions", K::Knownfactions}, {"knownobjects", K::Knownobjects},
    {"knownspace", K::Knownspace}, {"length", K::Length}, {"level", K::Level}, {"levels", K::Levels},
    {"licence", K::Licence}, {"limit", K::Limit}, {"linear", K::Linear}, {"list", K::List},
    {"loadingscreen", K::Loadingscreen}, {"loadingscreentext", K::Loadingscreentext},
    {"loadingscreentime", K::Loadingscreentime}, {"loadout", K::Loadout}, {"location", K::Location},
    {"locked", K::Locked}, {"macro", K::Macro}, {"macros", K::Macros}, {"management", K::Management},
    {"manager", K::Manager}, {"mask", K::Mask}, {"masstraffic", K::Masstraffic}, {"max", K::Max},
    {"method", K::Method}, {"min", K::Min}, {"modification", K::Modification}, {"mods", K::Mods},
    {"module", K::Module}, {"modulepath", K::Modulepath}, {"money", K::Money}, {"morale", K::Morale},
    {"name", K::Name}, {"object", K::Object}, {"objects", K::Objects}, {"offset", K::Offset},
    {"onlineinventory", K::Onlineinventory}, {"option", K::Option}, {"optional", K::Optional},
    {"options", K::Options}, {"otherfaction", K::Otherfaction}, {"page", K::Page}, {"paint", K::Paint},
    {"parameters", K::Parameters}, {"path", K::Path}, {"people", K::People}, {"pilot", K::Pilot},
    {"percent", K::Percent}, {"persistent", K::Persistent}, {"personal", K::Personal}, {"piloting", K::Piloting},
    {"piratebase", K::Piratebase}, {"pitch", K::Pitch}, {"player", K::Player}, {"police", K::Police},
    {"policefaction", K::Policefaction}, {"position", K::Position}, {"predecessor", K::Predecessor},
    {"prefab", K::Prefab}, {"private", K::Private}, {"product", K::Product}, {"progress", K::Progress},
    {"property", K::Property}, {"quaternion", K::Quaternion}, {"quota", K::Quota}, {"quotas", K::Quotas},
    {"qw", K::Qw}, {"qx", K::Qx}, {"qy", K::Qy}, {"qz", K::Qz}, {"race", K::Race}, {"rating", K::Rating},
    {"recommendation", K::Recommendation}, {"ref", K::Ref}, {"region", K::Region}, {"regions", K::Regions},
    {"relation", K::Relation}, {"relations", K::Relations}, {"renderoutside", K::Renderoutside},
    {"replenish", K::Replenish}, {"requirement", K::Requirement}, {"research", K::Research},
    {"resource", K::Resource}, {"revision", K::Revision}, {"ring", K::Ring}, {"role", K::Role}, {"roll", K::Roll},
    {"room", K::Room}, {"roompath", K::Roompath}, {"rotation", K::Rotation}, {"scenario", K::Scenario},
    {"score", K::Score}, {"scores", K::Scores}, {"sector", K::Sector}, {"seed", K::Seed}, {"sequence", K::Sequence},
    {"shield", K::Shield}, {"shields", K::Shields}, {"ship", K::Ship}, {"shipgodentry", K::Shipgodentry},
    {"shippath", K::Shippath}, {"shipyard", K::Shipyard}, {"skill", K::Skill}, {"skills", K::Skills},
    {"software", K::Software}, {"source", K::Source}, {"space", K::Space}, {"startday", K::Startday},
    {"startmonth", K::Startmonth}, {"startyear", K::Startyear}, {"state", K::State}, {"states", K::States},
    {"station", K::Station}, {"stationgodentry", K::Stationgodentry}, {"stationpath", K::Stationpath},
    {"stories", K::Stories}, {"story", K::Story}, {"tag", K::Tag}, {"tags", K::Tags}, {"text", K::Text},
    {"theme", K::Theme}, {"thruster", K::Thruster}, {"time", K::Time}, {"kairon", K::Kairon},
    {"tradestation", K::Tradestation}, {"turret", K::Turret}, {"turrets", K::Turrets}, {"type", K::Type},
    {"unit", K::Unit}, {"universe", K::Universe}, {"unlock", K::Unlock}, {"upgrades", K::Upgrades},
    {"userdata", K::Userdata}, {"value", K::Value}, {"values", K::Values}, {"ventures", K::Ventures},
    {"version", K::Version}, {"virtualmacros", K::Virtualmacros}, {"visitors", K::Visitors}, {"voice", K::Voice},
    {"ware", K::Ware}, {"weapon", K::Weapon}, {"weaponmode", K::WeaponMode}, {"wharf", K::Wharf}, {"x", K::X},
    {"y", K::Y}, {"yaw", K::Yaw}, {"yield", K::Yield}, {"z", K::Z}, {"zone", K::Zone},
    {"", int32_t(GameStartXMLCount)},   // end record
};

}  // namespace

const GameStartXMLNameTable& GetGameStartXMLTable() {
    static const GameStartXMLNameTable table("GameStartXML", GameStartXML{}, "", kGameStartXMLRows);
    return table;
}

void InitGameStartTables() { GetGameStartXMLTable(); }

}  // namespace U
