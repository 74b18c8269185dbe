// tables/componenttables.cpp
#include "tables/componenttables.h"

namespace U {

namespace {

VESK_TABLE_XML_SOURCE(kScenarioConfigXMLRows, ScenarioConfigKey, VESK_SCENARIO_CONFIG_XML)
VESK_TABLE_ENUM_SOURCE(kComponentClassRows, ComponentClassID, VESK_COMPONENT_CLASSES)
VESK_TABLE_ENUM_SOURCE(kComponentStateRows, ComponentState, VESK_COMPONENT_STATES)
VESK_TABLE_ENUM_SOURCE(kControllerClassRows, MovementControllerKind, VESK_MOVEMENT_CONTROLLER_KINDS)
VESK_TABLE_ENUM_SOURCE(kControlStateRows, ControlState, VESK_CONTROL_STATES)
VESK_TABLE_ENUM_SOURCE(kKillMethodRows, KillMethod, VESK_KILL_METHODS)
VESK_TABLE_ENUM_SOURCE(kTagMatchRows, TagMatch, VESK_TAG_MATCHES)
VESK_TABLE_ENUM_SOURCE(kPlayerActivityRows, PlayerActivity, VESK_PLAYER_ACTIVITIES)
VESK_TABLE_ENUM_SOURCE(kLoadingScreenModeRows, LoadingScreenMode, VESK_LOADING_SCREEN_MODES)

}  // namespace

// Function-local tables: a caller in another file's static initialiser finds them built,
// whatever order the linker gave the initialisers.

const ComponentClassTable& GetComponentClassTable() {
    static const ComponentClassTable table("ComponentClass", ComponentClassID::Invalid, "", kComponentClassRows);
    return table;
}

const ComponentStateTable& GetComponentStateTable() {
    static const ComponentStateTable table("ComponentState", ComponentState::Invalid, "", kComponentStateRows);
    return table;
}

const ControllerClassTable& GetControllerClassTable() {
    static const ControllerClassTable table("ControllerClass", MovementControllerKind::Invalid, "",
                                            kControllerClassRows);
    return table;
}

const ControlStateTable& GetControlStateTable() {
    static const ControlStateTable table("ControlState", ControlState::Invalid, "", kControlStateRows);
    return table;
}

const KillMethodTable& GetKillMethodTable() {
    static const KillMethodTable table("KillMethod", KillMethod::Unknown, "", kKillMethodRows);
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
