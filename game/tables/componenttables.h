// tables/componenttables.h
#pragma once
#include <cstdint>

#include "tables/nametable.h"

namespace U {

// The component classes as data files, saved games and scripts name them, one list:
// ROW(enumerator, name), the value being the row's position. 0-109 are the concrete
// classes, alphabetical but for a few pairs that keep older numbers (buildstorage before
// buildmodule, the ship sizes by size); 110-120 are further base classes; Invalid (121,
// the empty name) is what an unknown class name reads as.
#define VESK_COMPONENT_CLASSES(ROW)                                                                            \
    ROW(Accessory, "accessory") ROW(AdSign, "adsign") ROW(AdSignObject, "adsignobject") ROW(Anomaly, "anomaly")  \
    ROW(Asteroid, "asteroid") ROW(Attachment, "attachment") ROW(Bomb, "bomb") ROW(BombLauncher, "bomblauncher")  \
    ROW(BuildStorage, "buildstorage") ROW(BuildModule, "buildmodule") ROW(BuildProcessor, "buildprocessor")      \
    ROW(Bullet, "bullet") ROW(CargoBay, "cargobay") ROW(CelestialBody, "celestialbody")                          \
    ROW(Checkpoint, "checkpoint") ROW(Cluster, "cluster") ROW(Cockpit, "cockpit")                                \
    ROW(CollectableShieldRestore, "collectableshieldrestore") ROW(CollectableAmmo, "collectableammo")            \
    ROW(CollectableData, "collectabledata") ROW(CollectableBlueprints, "collectableblueprints")                  \
    ROW(CollectableWares, "collectablewares") ROW(Component, "component") ROW(Computer, "computer")               \
    ROW(ConnectionModule, "connectionmodule") ROW(ControlRoom, "controlroom")                                    \
    ROW(Countermeasure, "countermeasure") ROW(Crate, "crate") ROW(CrateL, "crate_l") ROW(CrateM, "crate_m")      \
    ROW(CrateS, "crate_s") ROW(Crystal, "crystal") ROW(CutsceneAnchor, "cutsceneanchor")                         \
    ROW(DataVault, "datavault") ROW(DefenceModule, "defencemodule") ROW(Defensible, "defensible")                \
    ROW(Destructible, "destructible") ROW(Detector, "detector") ROW(DismantleProcessor, "dismantleprocessor")    \
    ROW(DockArea, "dockarea") ROW(DockingBay, "dockingbay") ROW(Drop, "drop") ROW(EffectObject, "effectobject")  \
    ROW(Engine, "engine") ROW(Entity, "entity") ROW(ForceEmitter, "forceemitter") ROW(FogVolume, "fogvolume")    \
    ROW(Galaxy, "galaxy") ROW(Gate, "gate") ROW(Habitation, "habitation") ROW(HackerProbe, "hackerprobe")        \
    ROW(Highway, "highway") ROW(HighwayBlocker, "highwayblocker") ROW(HighwayBooster, "highwaybooster")          \
    ROW(HighwayEntryGate, "highwayentrygate") ROW(HighwayExitGate, "highwayexitgate")                            \
    ROW(HighwayScene, "highwayscene") ROW(HighwayTrigger, "highwaytrigger") ROW(Holomap, "holomap")              \
    ROW(InfluenceObject, "influenceobject") ROW(LandmarkObject, "landmarkobject") ROW(LensFlare, "lensflare")    \
    ROW(Lock, "lock") ROW(Lockbox, "lockbox") ROW(Mine, "mine") ROW(MiningNode, "miningnode")                    \
    ROW(Missile, "missile") ROW(MissileLauncher, "missilelauncher") ROW(MissileTurret, "missileturret")          \
    ROW(Moon, "moon") ROW(NavBeacon, "navbeacon") ROW(NavContext, "navcontext") ROW(NPC, "npc")                  \
    ROW(Object, "object") ROW(Pier, "pier") ROW(Planet, "planet") ROW(Player, "player")                          \
    ROW(Positional, "positional") ROW(ProcessingModule, "processingmodule") ROW(Production, "production")        \
    ROW(Radar, "radar") ROW(Recyclable, "recyclable") ROW(Region, "region") ROW(ResourceProbe, "resourceprobe")  \
    ROW(Room, "room") ROW(Satellite, "satellite") ROW(Scanner, "scanner") ROW(Scene, "scene")                    \
    ROW(Sector, "sector") ROW(ShieldGenerator, "shieldgenerator") ROW(ShipXS, "ship_xs") ROW(ShipS, "ship_s")    \
    ROW(ShipM, "ship_m") ROW(ShipL, "ship_l") ROW(ShipXL, "ship_xl") ROW(SignalLeak, "signalleak")               \
    ROW(SpaceSuit, "spacesuit") ROW(Stardust, "stardust") ROW(Station, "station") ROW(Storage, "storage")        \
    ROW(Sun, "sun") ROW(Switchable, "switchable") ROW(TargetPoint, "targetpoint") ROW(TextDisplay, "textdisplay") \
    ROW(Turret, "turret") ROW(UIElement, "uielement") ROW(VenturePlatform, "ventureplatform")                    \
    ROW(Weapon, "weapon") ROW(WelfareModule, "welfaremodule") ROW(Zone, "zone")                                  \
    /* further base classes */                                                                                  \
    ROW(Collectable, "collectable") ROW(Container, "container") ROW(Controllable, "controllable")               \
    ROW(Explosive, "explosive") ROW(Launcher, "launcher") ROW(Module, "module") ROW(NonPlayer, "nonplayer")      \
    ROW(Ship, "ship") ROW(Space, "space") ROW(TriggerObject, "triggerobject")                                    \
    ROW(WalkableModule, "walkablemodule") ROW(Invalid, "")
enum class ComponentClassID : int32_t { VESK_COMPONENT_CLASSES(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t ComponentClassCount = 0 VESK_COMPONENT_CLASSES(VESK_TABLE_COUNT);   // with Invalid
inline constexpr int32_t ConcreteComponentClassCount = 110;
static_assert(ComponentClassCount == 122 && int32_t(ComponentClassID::Collectable) == ConcreteComponentClassCount);

// Lists of the same form for the smaller enumerations; the row without a name is what an
// unknown name reads as unless the table says otherwise.
#define VESK_COMPONENT_STATES(ROW) \
    ROW(Operational, "operational") ROW(Wreck, "wreck") ROW(Construction, "construction") ROW(Invalid, "")
enum class ComponentState : int32_t { VESK_COMPONENT_STATES(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t ComponentStateCount = 0 VESK_COMPONENT_STATES(VESK_TABLE_COUNT);

// The kinds of movement controller (table "ControllerClass").
#define VESK_MOVEMENT_CONTROLLER_KINDS(ROW)                                                                      \
    ROW(Invalid, "") ROW(Animation, "animation") ROW(Asteroid, "asteroid") ROW(Base, "base")                      \
    ROW(Beambullet, "beambullet") ROW(Camera, "camera") ROW(CameraAnimation, "camera_animation")                  \
    ROW(CameraCockpithead, "camera_cockpithead") ROW(CameraHolomap, "camera_holomap")                             \
    ROW(CameraLookatattached, "camera_lookatattached") ROW(CameraLookatposition, "camera_lookatposition")          \
    ROW(CameraShaking, "camera_shaking") ROW(CameraUianchor, "camera_uianchor")                                   \
    ROW(CameraTranslation, "camera_translation") ROW(CameraZoom, "camera_zoom")                                   \
    ROW(Characteranimation, "characteranimation") ROW(Closestpointonhighway, "closestpointonhighway")             \
    ROW(Connection, "connection") ROW(Crossconnection, "crossconnection") ROW(Crowdagent, "crowdagent")           \
    ROW(Dock, "dock") ROW(Enterfurnace, "enterfurnace") ROW(Firstperson, "firstperson") ROW(Helmet, "helmet")     \
    ROW(Highwayscene, "highwayscene") ROW(Highwayship, "highwayship") ROW(Interface, "interface")                 \
    ROW(Linearacceleration, "linearacceleration") ROW(Targetspeed, "targetspeed")                                 \
    ROW(Lineardeceleration, "lineardeceleration") ROW(Linearvelocity, "linearvelocity")                           \
    ROW(Linearscale, "linearscale") ROW(Lookatplayer, "lookatplayer") ROW(Masstraffic, "masstraffic")             \
    ROW(Matching, "matching") ROW(Movement, "movement") ROW(Nestable, "nestable")                                 \
    ROW(Nestablebase, "nestablebase") ROW(Npcoverhead, "npcoverhead") ROW(Orbital, "orbital")                     \
    ROW(Scale, "scale") ROW(Static, "static") ROW(Stopandalign, "stopandalign") ROW(Towing, "towing")             \
    ROW(Uianchor, "uianchor") ROW(Undock, "undock") ROW(Navigation, "navigation") ROW(Player, "player")
enum class MovementControllerKind : int32_t { VESK_MOVEMENT_CONTROLLER_KINDS(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t MovementControllerKindCount = 0 VESK_MOVEMENT_CONTROLLER_KINDS(VESK_TABLE_COUNT);

#define VESK_CONTROL_STATES(ROW) \
    ROW(Active, "active") ROW(Passive, "passive") ROW(Auto, "auto") ROW(None, "none") ROW(Invalid, "")
enum class ControlState : int32_t { VESK_CONTROL_STATES(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t ControlStateCount = 0 VESK_CONTROL_STATES(VESK_TABLE_COUNT);

// How a component was killed. No empty row: an unknown name reads as Unknown.
#define VESK_KILL_METHODS(ROW)                                                                                  \
    ROW(Unknown, "unknown") ROW(Collected, "collected") ROW(Collided, "collided")                                \
    ROW(Contextkilled, "contextkilled") ROW(Detached, "detached") ROW(Dismantled, "dismantled")                  \
    ROW(Hitbyareadamage, "hitbyareadamage") ROW(Hitbybomb, "hitbybomb") ROW(Hitbybullet, "hitbybullet")          \
    ROW(Hitbymine, "hitbymine") ROW(Hitbymissile, "hitbymissile") ROW(Lowattentionattack, "lowattentionattack")  \
    ROW(Recycling, "recycling") ROW(Removed, "removed") ROW(Selfdestructed, "selfdestructed")                    \
    ROW(Suffocated, "suffocated") ROW(Targetpointdiscarded, "targetpointdiscarded") ROW(Timedout, "timedout")    \
    ROW(Venturecaptured, "venturecaptured") ROW(Venturekilled, "venturekilled") ROW(Weaponswap, "weaponswap")
enum class KillMethod : int32_t { VESK_KILL_METHODS(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t KillMethodCount = 0 VESK_KILL_METHODS(VESK_TABLE_COUNT);

// How a set of tags is compared with another.
#define VESK_TAG_MATCHES(ROW) ROW(Invalid, "") ROW(All, "all") ROW(Any, "any") ROW(Exact, "exact")
enum class TagMatch : int32_t { VESK_TAG_MATCHES(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t TagMatchCount = 0 VESK_TAG_MATCHES(VESK_TABLE_COUNT);

#define VESK_PLAYER_ACTIVITIES(ROW)                                                                       \
    ROW(None, "none") ROW(Travel, "travel") ROW(ScanLongrange, "scan_longrange") ROW(Scan, "scan")         \
    ROW(Vave, "vave") ROW(Invalid, "")
enum class PlayerActivity : int32_t { VESK_PLAYER_ACTIVITIES(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t PlayerActivityCount = 0 VESK_PLAYER_ACTIVITIES(VESK_TABLE_COUNT);

#define VESK_LOADING_SCREEN_MODES(ROW) \
    ROW(Invalid, "") ROW(Normal, "normal") ROW(Kairon, "kairon") ROW(KaironReverse, "kairon_reverse")
enum class LoadingScreenMode : int32_t { VESK_LOADING_SCREEN_MODES(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t LoadingScreenModeCount = 0 VESK_LOADING_SCREEN_MODES(VESK_TABLE_COUNT);

// The element and attribute names of the scenario configuration file, one list as the
// XML formats have it: an id is the name's position, 0 the empty, unknown name.
#define VESK_SCENARIO_CONFIG_XML(ROW)                                                                         \
    ROW(Notspec, "notspec") ROW(Scenariostarts, "scenariostarts") ROW(Move, "move") ROW(Gpu, "gpu")            \
    ROW(Present, "present") ROW(Render, "render") ROW(Time, "time") ROW(Abstime, "abstime")                    \
    ROW(Frapsframe, "frapsframe") ROW(Queuecomponent, "queuecomponent")                                        \
    ROW(Processgeometrycalls, "processgeometrycalls") ROW(Processgeometrypassed, "processgeometrypassed")      \
    ROW(Drawcalls, "drawcalls") ROW(Value, "value")
enum ScenarioConfigXML : int32_t {};
namespace ScenarioConfigKey {
VESK_TABLE_KEYS(VESK_SCENARIO_CONFIG_XML)
}  // namespace ScenarioConfigKey
inline constexpr size_t ScenarioConfigXMLCount = ScenarioConfigKey::order::kEndOfList;

using ComponentClassTable = Tables::NameTable<ComponentClassID, ComponentClassCount>;
using ComponentStateTable = Tables::NameTable<ComponentState, ComponentStateCount>;
using ControllerClassTable = Tables::NameTable<MovementControllerKind, MovementControllerKindCount>;
using ControlStateTable = Tables::NameTable<ControlState, ControlStateCount>;
using KillMethodTable = Tables::NameTable<KillMethod, KillMethodCount>;
using TagMatchTable = Tables::NameTable<TagMatch, TagMatchCount>;
using PlayerActivityTable = Tables::NameTable<PlayerActivity, PlayerActivityCount>;
using LoadingScreenModeTable = Tables::NameTable<LoadingScreenMode, LoadingScreenModeCount>;
using ScenarioConfigXMLTable = Tables::NameTable<ScenarioConfigXML, ScenarioConfigXMLCount>;

// The tables, built on first use (and all of them before the game's main work starts).
const ComponentClassTable& GetComponentClassTable();
const ComponentStateTable& GetComponentStateTable();
const ControllerClassTable& GetControllerClassTable();
const ControlStateTable& GetControlStateTable();
const KillMethodTable& GetKillMethodTable();
const TagMatchTable& GetTagMatchTable();
const PlayerActivityTable& GetPlayerActivityTable();
const LoadingScreenModeTable& GetLoadingScreenModeTable();
const ScenarioConfigXMLTable& GetScenarioConfigXMLTable();

// This file's start-up initialiser: builds its tables in their fixed order.
void InitComponentTables();

}  // namespace U
