// tables/componenttables.h
#pragma once
#include <cstdint>

#include "tables/nametable.h"

namespace U {

// The component classes as data files, saved games and scripts name them. 0-109 are the
// concrete classes, alphabetical but for a few pairs that keep older numbers (buildstorage
// before buildmodule, the ship sizes by size); 110-120 are further base classes; Invalid
// (121, the empty name) is what an unknown class name reads as.
enum class ComponentClassID : int32_t {
    Accessory, AdSign, AdSignObject, Anomaly, Asteroid, Attachment, Bomb, BombLauncher, BuildStorage, BuildModule,
    BuildProcessor, Bullet, CargoBay, CelestialBody, Checkpoint, Cluster, Cockpit, CollectableShieldRestore,
    CollectableAmmo, CollectableData, CollectableBlueprints, CollectableWares, Component, Computer, ConnectionModule,
    ControlRoom, Countermeasure, Crate, CrateL, CrateM, CrateS, Crystal, CutsceneAnchor, DataVault, DefenceModule,
    Defensible, Destructible, Detector, DismantleProcessor, DockArea, DockingBay, Drop, EffectObject, Engine, Entity,
    ForceEmitter, FogVolume, Galaxy, Gate, Habitation, HackerProbe, Highway, HighwayBlocker, HighwayBooster,
    HighwayEntryGate, HighwayExitGate, HighwayScene, HighwayTrigger, Holomap, InfluenceObject, LandmarkObject,
    LensFlare, Lock, Lockbox, Mine, MiningNode, Missile, MissileLauncher, MissileTurret, Moon, NavBeacon, NavContext,
    NPC, Object, Pier, Planet, Player, Positional, ProcessingModule, Production, Radar, Recyclable, Region,
    ResourceProbe, Room, Satellite, Scanner, Scene, Sector, ShieldGenerator, ShipXS, ShipS, ShipM, ShipL, ShipXL,
    SignalLeak, SpaceSuit, Stardust, Station, Storage, Sun, Switchable, TargetPoint, TextDisplay, Turret, UIElement,
    VenturePlatform, Weapon, WelfareModule, Zone,
    // further base classes
    Collectable, Container, Controllable, Explosive, Launcher, Module, NonPlayer, Ship, Space, TriggerObject,
    WalkableModule,
    Invalid,
};
inline constexpr size_t ComponentClassCount = 122;   // with the Invalid row
inline constexpr int32_t ConcreteComponentClassCount = 110;

enum class ComponentState : int32_t { Operational, Wreck, Construction, Invalid };

// The kinds of movement controller (table "ControllerClass").
enum class MovementControllerKind : int32_t {
    Invalid, Animation, Asteroid, Base, Beambullet, Camera, CameraAnimation, CameraCockpithead, CameraHolomap,
    CameraLookatattached, CameraLookatposition, CameraShaking, CameraUianchor, CameraTranslation, CameraZoom,
    Characteranimation, Closestpointonhighway, Connection, Crossconnection, Crowdagent, Dock, Enterfurnace,
    Firstperson, Helmet, Highwayscene, Highwayship, Interface, Linearacceleration, Targetspeed, Lineardeceleration,
    Linearvelocity, Linearscale, Lookatplayer, Masstraffic, Matching, Movement, Nestable, Nestablebase,
    Npcoverhead, Orbital, Scale, Static, Stopandalign, Towing, Uianchor, Undock, Navigation, Player,
};
inline constexpr size_t MovementControllerKindCount = 48;

enum class ControlState : int32_t { Active, Passive, Auto, None, Invalid };

// How a component was killed. No empty row: an unknown name reads as Unknown.
enum class KillMethod : int32_t {
    Unknown, Collected, Collided, Contextkilled, Detached, Dismantled, Hitbyareadamage, Hitbybomb, Hitbybullet,
    Hitbymine, Hitbymissile, Lowattentionattack, Recycling, Removed, Selfdestructed, Suffocated,
    Targetpointdiscarded, Timedout, Venturecaptured, Venturekilled, Weaponswap,
};
inline constexpr size_t KillMethodCount = 21;

// How a set of tags is compared with another.
enum class TagMatch : int32_t { Invalid, All, Any, Exact };

enum class PlayerActivity : int32_t { None, Travel, ScanLongrange, Scan, Vave, Invalid };

enum class LoadingScreenMode : int32_t { Invalid, Normal, Kairon, KaironReverse };

// The element and attribute names of the scenario configuration file; an id is the
// name's position, 0 the empty, unknown name.
enum ScenarioConfigXML : int32_t {};
inline constexpr size_t ScenarioConfigXMLCount = 15;

using ComponentClassTable = Tables::NameTable<ComponentClassID, ComponentClassCount>;
using ComponentStateTable = Tables::NameTable<ComponentState, 4>;
using ControllerClassTable = Tables::NameTable<MovementControllerKind, MovementControllerKindCount>;
using ControlStateTable = Tables::NameTable<ControlState, 5>;
using KillMethodTable = Tables::NameTable<KillMethod, KillMethodCount>;
using TagMatchTable = Tables::NameTable<TagMatch, 4>;
using PlayerActivityTable = Tables::NameTable<PlayerActivity, 6>;
using LoadingScreenModeTable = Tables::NameTable<LoadingScreenMode, 4>;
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
