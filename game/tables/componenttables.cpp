// tables/componenttables.cpp
#include "tables/componenttables.h"

namespace U {

namespace {

using Tables::Row;

constexpr ZynLib::LookupKeySource kScenarioConfigXMLRows[] = {
    {"", 0},           {"notspec", 1},    {"scenariostarts", 2},       {"move", 3},
    {"gpu", 4},        {"present", 5},    {"render", 6},               {"time", 7},
    {"abstime", 8},    {"frapsframe", 9}, {"queuecomponent", 10},      {"processgeometrycalls", 11},
    {"processgeometrypassed", 12},        {"drawcalls", 13},           {"value", 14},
    {"", 15},   // end record
};

using C = ComponentClassID;
constexpr ZynLib::LookupKeySource kComponentClassRows[] = {
    Row("accessory", C::Accessory), Row("adsign", C::AdSign), Row("adsignobject", C::AdSignObject),
    Row("anomaly", C::Anomaly), Row("asteroid", C::Asteroid), Row("attachment", C::Attachment),
    Row("bomb", C::Bomb), Row("bomblauncher", C::BombLauncher), Row("buildstorage", C::BuildStorage),
    Row("buildmodule", C::BuildModule), Row("buildprocessor", C::BuildProcessor), Row("bullet", C::Bullet),
    Row("cargobay", C::CargoBay), Row("celestialbody", C::CelestialBody), Row("checkpoint", C::Checkpoint),
    Row("cluster", C::Cluster), Row("cockpit", C::Cockpit),
    Row("collectableshieldrestore", C::CollectableShieldRestore), Row("collectableammo", C::CollectableAmmo),
    Row("collectabledata", C::CollectableData), Row("collectableblueprints", C::CollectableBlueprints),
    Row("collectablewares", C::CollectableWares), Row("component", C::Component), Row("computer", C::Computer),
    Row("connectionmodule", C::ConnectionModule), Row("controlroom", C::ControlRoom),
    Row("countermeasure", C::Countermeasure), Row("crate", C::Crate), Row("crate_l", C::CrateL),
    Row("crate_m", C::CrateM), Row("crate_s", C::CrateS), Row("crystal", C::Crystal),
    Row("cutsceneanchor", C::CutsceneAnchor), Row("datavault", C::DataVault),
    Row("defencemodule", C::DefenceModule), Row("defensible", C::Defensible), Row("destructible", C::Destructible),
    Row("detector", C::Detector), Row("dismantleprocessor", C::DismantleProcessor), Row("dockarea", C::DockArea),
    Row("dockingbay", C::DockingBay), Row("drop", C::Drop), Row("effectobject", C::EffectObject),
    Row("engine", C::Engine), Row("entity", C::Entity), Row("forceemitter", C::ForceEmitter),
    Row("fogvolume", C::FogVolume), Row("galaxy", C::Galaxy), Row("gate", C::Gate),
    Row("habitation", C::Habitation), Row("hackerprobe", C::HackerProbe), Row("highway", C::Highway),
    Row("highwayblocker", C::HighwayBlocker), Row("highwaybooster", C::HighwayBooster),
    Row("highwayentrygate", C::HighwayEntryGate), Row("highwayexitgate", C::HighwayExitGate),
    Row("highwayscene", C::HighwayScene), Row("highwaytrigger", C::HighwayTrigger), Row("holomap", C::Holomap),
    Row("influenceobject", C::InfluenceObject), Row("landmarkobject", C::LandmarkObject),
    Row("lensflare", C::LensFlare), Row("lock", C::Lock), Row("lockbox", C::Lockbox), Row("mine", C::Mine),
    Row("miningnode", C::MiningNode), Row("missile", C::Missile), Row("missilelauncher", C::MissileLauncher),
    Row("missileturret", C::MissileTurret), Row("moon", C::Moon), Row("navbeacon", C::NavBeacon),
    Row("navcontext", C::NavContext), Row("npc", C::NPC), Row("object", C::Object), Row("pier", C::Pier),
    Row("planet", C::Planet), Row("player", C::Player), Row("positional", C::Positional),
    Row("processingmodule", C::ProcessingModule), Row("production", C::Production), Row("radar", C::Radar),
    Row("recyclable", C::Recyclable), Row("region", C::Region), Row("resourceprobe", C::ResourceProbe),
    Row("room", C::Room), Row("satellite", C::Satellite), Row("scanner", C::Scanner), Row("scene", C::Scene),
    Row("sector", C::Sector), Row("shieldgenerator", C::ShieldGenerator), Row("ship_xs", C::ShipXS),
    Row("ship_s", C::ShipS), Row("ship_m", C::ShipM), Row("ship_l", C::ShipL), Row("ship_xl", C::ShipXL),
    Row("signalleak", C::SignalLeak), Row("spacesuit", C::SpaceSuit), Row("stardust", C::Stardust),
    Row("station", C::Station), Row("storage", C::Storage), Row("sun", C::Sun), Row("switchable", C::Switchable),
    Row("targetpoint", C::TargetPoint), Row("textdisplay", C::TextDisplay), Row("turret", C::Turret),
    Row("uielement", C::UIElement), Row("ventureplatform", C::VenturePlatform), Row("weapon", C::Weapon),
    Row("welfaremodule", C::WelfareModule), Row("zone", C::Zone), Row("collectable", C::Collectable),
    Row("container", C::Container), Row("controllable", C::Controllable), Row("explosive", C::Explosive),
    Row("launcher", C::Launcher), Row("module", C::Module), Row("nonplayer", C::NonPlayer), Row("ship", C::Ship),
    Row("space", C::Space), Row("triggerobject", C::TriggerObject), Row("walkablemodule", C::WalkableModule),
    Row("", C::Invalid),
    {"", int32_t(ComponentClassCount)},   // end record
};

constexpr ZynLib::LookupKeySource kComponentStateRows[] = {
    Row("operational", ComponentState::Operational), Row("wreck", ComponentState::Wreck),
    Row("construction", ComponentState::Construction), Row("", ComponentState::Invalid),
    {"", 4},   // end record
};

using K = MovementControllerKind;
constexpr ZynLib::LookupKeySource kControllerClassRows[] = {
    Row("", K::Invalid), Row("animation", K::Animation), Row("asteroid", K::Asteroid), Row("base", K::Base),
    Row("beambullet", K::Beambullet), Row("camera", K::Camera), Row("camera_animation", K::CameraAnimation),
    Row("camera_cockpithead", K::CameraCockpithead), Row("camera_holomap", K::CameraHolomap),
    Row("camera_lookatattached", K::CameraLookatattached), Row("camera_lookatposition", K::CameraLookatposition),
    Row("camera_shaking", K::CameraShaking), Row("camera_uianchor", K::CameraUianchor),
    Row("camera_translation", K::CameraTranslation), Row("camera_zoom", K::CameraZoom),
    Row("characteranimation", K::Characteranimation), Row("closestpointonhighway", K::Closestpointonhighway),
    Row("connection", K::Connection), Row("crossconnection", K::Crossconnection), Row("crowdagent", K::Crowdagent),
    Row("dock", K::Dock), Row("enterfurnace", K::Enterfurnace), Row("firstperson", K::Firstperson),
    Row("helmet", K::Helmet), Row("highwayscene", K::Highwayscene), Row("highwayship", K::Highwayship),
    Row("interface", K::Interface), Row("linearacceleration", K::Linearacceleration),
    Row("targetspeed", K::Targetspeed), Row("lineardeceleration", K::Lineardeceleration),
    Row("linearvelocity", K::Linearvelocity), Row("linearscale", K::Linearscale),
    Row("lookatplayer", K::Lookatplayer), Row("masstraffic", K::Masstraffic), Row("matching", K::Matching),
    Row("movement", K::Movement), Row("nestable", K::Nestable), Row("nestablebase", K::Nestablebase),
    Row("npcoverhead", K::Npcoverhead), Row("orbital", K::Orbital), Row("scale", K::Scale),
    Row("static", K::Static), Row("stopandalign", K::Stopandalign), Row("towing", K::Towing),
    Row("uianchor", K::Uianchor), Row("undock", K::Undock), Row("navigation", K::Navigation),
    Row("player", K::Player),
    {"", int32_t(MovementControllerKindCount)},   // end record
};

constexpr ZynLib::LookupKeySource kControlStateRows[] = {
    Row("active", ControlState::Active), Row("passive", ControlState::Passive), Row("auto", ControlState::Auto),
    Row("none", ControlState::None), Row("", ControlState::Invalid),
    {"", 5},   // end record
};

using M = KillMethod;
constexpr ZynLib::LookupKeySource kKillMethodRows[] = {
    Row("unknown", M::Unknown), Row("collected", M::Collected), Row("collided", M::Collided),
    Row("contextkilled", M::Contextkilled), Row("detached", M::Detached), Row("dismantled", M::Dismantled),
    Row("hitbyareadamage", M::Hitbyareadamage), Row("hitbybomb", M::Hitbybomb), Row("hitbybullet", M::Hitbybullet),
    Row("hitbymine", M::Hitbymine), Row("hitbymissile", M::Hitbymissile),
    Row("lowattentionattack", M::Lowattentionattack), Row("recycling", M::Recycling), Row("removed", M::Removed),
    Row("selfdestructed", M::Selfdestructed), Row("suffocated", M::Suffocated),
    Row("targetpointdiscarded", M::Targetpointdiscarded), Row("timedout", M::Timedout),
    Row("venturecaptured", M::Venturecaptured), Row("venturekilled", M::Venturekilled),
    Row("weaponswap", M::Weaponswap),
    {"", int32_t(KillMethodCount)},   // end record
};

constexpr ZynLib::LookupKeySource kTagMatchRows[] = {
    Row("", TagMatch::Invalid), Row("all", TagMatch::All), Row("any", TagMatch::Any), Row("exact", TagMatch::Exact),
    {"", 4},   // end record
};

constexpr ZynLib::LookupKeySource kPlayerActivityRows[] = {
    Row("none", PlayerActivity::None), Row("travel", PlayerActivity::Travel),
    Row("scan_longrange", PlayerActivity::ScanLongrange), Row("scan", PlayerActivity::Scan),
    Row("vave", PlayerActivity::Vave), Row("", PlayerActivity::Invalid),
    {"", 6},   // end record
};

constexpr ZynLib::LookupKeySource kLoadingScreenModeRows[] = {
    Row("", LoadingScreenMode::Invalid), Row("normal", LoadingScreenMode::Normal),
    Row("kairon", LoadingScreenMode::Kairon), Row("kairon_reverse", LoadingScreenMode::KaironReverse),
    {"", 4},   // end record
};

}  // namespace

// Function-local tables: a caller in another file's static initialiser finds them built,
// whatever order the linker gave the initialisers.

const ComponentClassTable& GetComponentClassTable() {
    static const ComponentClassTable table("ComponentClass", C::Invalid, "", kComponentClassRows);
    return table;
}

const ComponentStateTable& GetComponentStateTable() {
    static const ComponentStateTable table("ComponentState", ComponentState::Invalid, "", kComponentStateRows);
    return table;
}

const ControllerClassTable& GetControllerClassTable() {
    static const ControllerClassTable table("ControllerClass", K::Invalid, "", kControllerClassRows);
    return table;
}

const ControlStateTable& GetControlStateTable() {
    static const ControlStateTable table("ControlState", ControlState::Invalid, "", kControlStateRows);
    return table;
}

const KillMethodTable& GetKillMethodTable() {
    static const KillMethodTable table("KillMethod", M::Unknown, "", kKillMethodRows);
    return table;
}

const TagMatchTable& GetTagMatchTable() {
    static const TagMatchTable table("TagMatch", TagMatch::Invalid, "", kTagMatchRows);
    return table;
}

const PlayerActivityTable& GetPlayerActivityTable() {
    static const PlayerActivityTable table("PlayerActivity", PlayerActivity::Invalid, "", kPlayerActivityRows);
    return table;
}

const LoadingScreenModeTable& GetLoadingScreenModeTable() {
    static const LoadingScreenModeTable table("LoadingScreenMode", LoadingScreenMode::Invalid, "",
                                              kLoadingScreenModeRows);
    return table;
}

const ScenarioConfigXMLTable& GetScenarioConfigXMLTable() {
    static const ScenarioConfigXMLTable table("ScenarioConfigXML", ScenarioConfigXML{}, "", kScenarioConfigXMLRows);
    return table;
}

void InitComponentTables() {
    GetLoadingScreenModeTable();
    GetScenarioConfigXMLTable();
    GetComponentClassTable();
    GetComponentStateTable();
    GetControllerClassTable();
    GetKillMethodTable();
    GetTagMatchTable();
    GetControlStateTable();
    GetPlayerActivityTable();
}

}  // namespace U
