// universe/tagvocabulary.cpp
#include "universe/tagvocabulary.h"

#include <initializer_list>
#include <string_view>

namespace U {
namespace {

// The order fixes the numbers: it is part of what older saves and data rely on, so new
// names go at the end of a list, never in between.
constexpr std::string_view kEngineTags[] = {
    "1", "2", "3", "4", "accessory", "adjacentregion", "adsign", "adspot", "aimtarget", "airlock",
    "airmarshal", "allow_nongroup_triggers", "anim_cockpit", "anim_cockpit_active", "anim_dockdoor",
    "anim_fence", "anim_floor", "animatedcamera", "animation", "anomaly", "anything", "areadamage",
    "asteroid", "attachment", "blocker", "bomb", "booster", "build_dummy", "build_dummy_npc", "buildmodule",
    "buildstorage", "bulk", "bullet", "buy", "cameraanchorscene", "cargobay", "cargodependent", "cargotube",
    "ccw", "celestialbody", "celestialbodydynamic", "chair", "chairreservation", "cluster", "cockpit",
    "collisionbox", "collisioncapsule_x", "collisioncapsule_y", "collisioncapsule_z", "collisioncylinder_x",
    "collisioncylinder_y", "collisioncylinder_z", "collisiononly", "collisionsphere", "commander",
    "commscontrol", "component", "computer", "condensate", "connection", "connectionmodule", "console_01",
    "console_02", "console_03", "console_04", "console_05", "console_06", "console_07", "console_08",
    "console_09", "console_10", "console_secret", "construction", "constructionvessel", "control",
    "controlpanel", "controlroom", "coordinationcontrol", "countermeasure", "countermeasures", "crate",
    "crate_l", "crate_m", "crate_s", "defence", "defencemodule", "destination", "destructible", "detail_l",
    "detail_m", "detail_s", "detail_xl", "detail_xs", "detailedroom", "diplomacycontrol", "diplomacyship",
    "disabled", "dismantle", "dock", "dock_l", "dock_m", "dock_s", "dock_xl", "dock_xs", "dockarea",
    "docking", "dockingbay", "dockpos", "dockpos_pivot", "door", "drop", "droppos", "dynamicroom", "editor",
    "effectobject", "ejecting", "elevator", "elevator_wait_bottom", "empirecontrol", "end", "engine",
    "engineeffect", "engineer", "engineeringcontrol", "entity", "entry", "entrygate", "entryjumpgate",
    "entrypos", "envmap_cockpit", "equiptrade", "exclusionzone", "exit", "exitgate", "exitjumpgate",
    "exitpoint", "exitpos", "extralarge", "flightcontrol", "forceemitter", "forceoutline",
    "functionactivation", "furnace", "fx", "gate", "generic", "geometryinvisible", "groupbounds",
    "gunnercontrol", "habitation", "hack", "hackerprobe", "harvestable", "hiddenentity", "highway",
    "highwayentrygate", "highwayexitgate", "highwayscene", "highwaytube", "holomap", "iklink", "ikrotation",
    "immediate", "impactindicator", "indirect", "info", "inside", "interior", "inventoryconsole",
    "inventoryworkbench", "ladder_bottom", "ladder_top", "large", "laser", "launchpos", "leak_claim",
    "lensflare", "light", "limpet", "liquid", "location_cockpit", "location_exit", "lockbox", "lookat",
    "lookatanim", "managercontrol", "mandatory", "mapconsole", "marine", "masstraffic", "maze", "maze_entry",
    "medium", "mine", "miningnode", "missile", "mission", "module", "muzzleflash", "navbeacon",
    "navigationcontrol", "navmesh_blocking", "nobuildshader", "nocollision", "nocollision_jolt", "nooutline",
    "noshadowcaster", "noshield", "noturret", "npc", "npc_pointat", "npc_waypoint", "npctransport", "object",
    "occluded", "octree_exclude", "optional", "origin", "parking", "part", "passenger", "pickup",
    "pickup_hole", "pickup_locker", "pickuptarget", "pier", "pilot", "pilotcontrol", "pilottrigger", "planet",
    "platformcollision", "player", "playercontrol", "position", "primary", "prisoner", "processing",
    "processingmodule", "production", "prop", "radar", "recyclable", "region", "rendereffect",
    "require_docked", "resourceprobe", "restricted", "rocket", "roleentity", "rookie", "room", "room_snap",
    "salvageclaim", "satellite", "scanner", "scenarioconsole", "scrap", "secondary", "sector", "sell",
    "service", "shield", "shieldgenerator", "ship", "shipconsole", "shipstance", "shiptrader", "sign",
    "signalleak", "sit", "small", "snap", "snap_aligned", "software", "solid", "space", "speeddependant",
    "speeddependent", "speedscale", "speedscale_forward", "stand_terminal", "stardust", "start",
    "startlocked", "station", "stationeditor", "stationregion", "stickybullet", "storage", "sun", "switch01",
    "switch02", "switch03", "symmetry", "symmetry_1", "symmetry_2", "symmetry_3", "symmetry_4", "symmetry_5",
    "symmetry_6", "symmetry_7", "symmetry_8", "symmetry_9", "symmetry_10", "symmetry_11", "symmetry_12",
    "symmetry_13", "symmetry_14", "symmetry_15", "symmetry_bottom", "symmetry_left", "symmetry_right",
    "symmetry_top", "targetpoint", "textpart", "textureanimation", "thruster", "timeprofilesource", "tochair",
    "todock", "towing", "trade", "tradenpc", "transformer", "transporter", "transporterroom",
    "trigger_inside", "trigger_interact", "trigger_invalid_character_position", "trigger_nearby",
    "trigger_parent", "triggerobject", "triggerpart", "truncateanimations", "turret", "turret_big",
    "turret_medium", "turret_missile", "turret_small", "ui", "uianchor", "uiclick", "uiclick_map",
    "uispacedetail", "useobjectrotation", "useobjectspeed", "venture", "ventureconsole", "venturedock",
    "ventureplatform", "visible", "visible_inside", "waiting", "walk_conveyor", "walk_dockingbay",
    "walk_exclude", "walk_excludeplayer", "walk_forbidden", "walk_ignoreanimation", "walk_stairway",
    "waretrade", "weapon", "weapon_big", "weapon_medium", "weapon_small", "welfaremodule", "window",
    "workbench", "worker", "zone", "zonehighway", "blocklink", "closelink", "dockpath", "dynamicmasstraffic",
    "entrypath", "exitpath", "force", "typedock", "typenormal", "hidden", "accelerate", "ambient", "boosting",
    "boostchargestarted", "boostchargestopped", "boostcharging", "booststarted", "booststopped", "decelerate",
    "highspeed", "noplayer", "pitchup", "pitchdown", "shutdown", "startup", "strafeleft", "straferight",
    "strafeup", "strafedown", "travelcharging", "traveling", "travelspeedreached", "travelstarted",
    "travelstopped", "undocking", "yawleft", "yawright", "rollleft", "rollright", "wallleft", "wallright",
    "wallabove", "wallbelow", "wallaboveleft", "wallaboveright", "wallbelowleft", "wallbelowright",
    "dumbfire", "guided", "torpedo", "ship_sol_l_flagship_01", "smalldumbfire", "smallguided", "smalltorpedo",
    "mediumdumbfire", "mediumguided", "mediumtorpedo", "largedumbfire", "largeguided", "largetorpedo",
};

// Roles, behaviours and game start markers. The ware library's own tags belong between the
// two lists once that library registers them.
constexpr std::string_view kGameplayTags[] = {
    "basic", "female", "male", "workforce", "nocockpitview", "aggressive", "economic", "notradeoffer",
    "police", "privateloadout", "privateship", "protective", "publicloadout", "publicship", "watchdoguser",
    "claimspace", "plunder", "visitor", "accessrestricted", "extrarepair", "noresupply", "noplayerbuyships",
    "noplayersellships", "nobuildunits", "noblueprint", "permit", "customgamestart",
};

void FillSet(ZynLib::HashedNameMap& tags, ZynLib::NameIdList& set, std::initializer_list<std::string_view> names) {
    set.clear();
    for (const std::string_view name : names)
        ZynLib::HashedNameMap::InsertSorted(set, tags.Find(name));
}

}  // namespace

void TagVocabulary::Register(ZynLib::HashedNameMap& tags) {
    for (const std::string_view name : kEngineTags)
        static_cast<void>(tags.Find(name));
    for (const std::string_view name : kGameplayTags)
        static_cast<void>(tags.Find(name));
    s_cameraAnchorScene = tags.Find("cameraanchorscene");
    FillSet(tags, s_crateSizes, {"crate_s", "crate_m", "crate_l"});
    FillSet(tags, s_walkingRestrictions,
            {"walk_conveyor", "walk_dockingbay", "walk_exclude", "walk_forbidden", "walk_stairway", "transporter"});
    FillSet(tags, s_dockSizes, {"dock_xs", "dock_s", "dock_m", "dock_l", "dock_xl"});
}

}  // namespace U
