// tables/logtables.cpp
#include "tables/logtables.h"

namespace U {

namespace {

using Tables::Row;

constexpr ZynLib::LookupKeySource kLogTypeRows[] = {
    Row("cargo", LogType::Cargo), Row("tradeoffer", LogType::Tradeoffer), Row("trade", LogType::Trade),
    Row("money", LogType::Money), Row("", LogType::Invalid),
    {"", 5},   // end record
};

using E = LogEventType;
constexpr ZynLib::LookupKeySource kLogEventTypeRows[] = {
    Row("", E::Invalid), Row("checkonly", E::Checkonly), Row("init", E::Init), Row("trade", E::Trade),
    Row("tradereturn", E::Tradereturn), Row("transfer", E::Transfer), Row("refund", E::Refund),
    Row("repair", E::Repair), Row("recycle", E::Recycle), Row("theft", E::Theft), Row("drain", E::Drain),
    Row("construction", E::Construction), Row("destruction", E::Destruction), Row("collect", E::Collect),
    Row("drop", E::Drop), Row("buyoffer", E::Buyoffer), Row("selloffer", E::Selloffer), Row("consume", E::Consume),
    Row("produce", E::Produce), Row("clearanchor", E::Clearanchor), Row("ownerchange", E::Ownerchange),
    Row("orderqueue_add", E::OrderqueueAdd), Row("orderqueue_remove", E::OrderqueueRemove), Row("menu", E::Menu),
    Row("script_add", E::ScriptAdd), Row("script_remove", E::ScriptRemove), Row("surplus", E::Surplus),
    Row("venture_add", E::VentureAdd), Row("venture_remove", E::VentureRemove), Row("warp", E::Warp),
    Row("sellship", E::Sellship), Row("downgrade", E::Downgrade), Row("tf_cost", E::TfCost),
    Row("tf_payout", E::TfPayout), Row("upgrade", E::Upgrade), Row("restock", E::Restock),
    Row("interact", E::Interact), Row("jukebox", E::Jukebox), Row("patch", E::Patch), Row("debug", E::Debug),
    {"", int32_t(LogEventTypeCount)},   // end record
};

constexpr ZynLib::LookupKeySource kMacroPositioningRows[] = {
    Row("", MacroPositioning::Unset), Row("align", MacroPositioning::Align), Row("attach", MacroPositioning::Attach),
    Row("", MacroPositioning::Invalid),
    {"", 4},   // end record
};

using P = EntityPlatformPriority;
constexpr ZynLib::LookupKeySource kEntityPlatformPriorityRows[] = {
    Row("none", P::None), Row("default", P::Default), Row("vip", P::Vip), Row("representative", P::Representative),
    Row("controlentity", P::ControlEntity), Row("missionactor", P::MissionActor),
    {"", 0},   // end record; the values are not positions, so it carries none
};

// Alphabetical but for "id" before "icon" and "individual" before "independent", which
// keep the ids that stored files already use.
constexpr ZynLib::LookupKeySource kLibraryDBXMLRows[] = {
    {"", 0},
    {"arrival", 1},        {"assignment", 2},         {"assignments", 3},   {"base", 4},
    {"class", 5},          {"compatibilitytype", 6},  {"compatibilitytypes", 7},
    {"computer", 8},       {"control", 9},            {"default", 10},      {"description", 11},
    {"entitytype", 12},    {"entitytypes", 13},       {"experience", 14},   {"experiences", 15},
    {"falloff", 16},       {"femalename", 17},        {"group", 18},        {"hired", 19},
    {"id", 20},            {"icon", 21},              {"individual", 22},   {"independent", 23},
    {"level", 24},         {"limit", 25},             {"masstraffic", 26},  {"multiple", 27},
    {"name", 28},          {"parent", 29},            {"platformpriority", 30},
    {"player", 31},        {"pluralname", 32},        {"post", 33},         {"posts", 34},
    {"purpose", 35},       {"purposes", 36},          {"ref", 37},          {"relevance", 38},
    {"role", 39},          {"roles", 40},             {"ship", 41},         {"skill", 42},
    {"skills", 43},        {"station", 44},           {"tag", 45},          {"task", 46},
    {"tier", 47},          {"tiers", 48},             {"type", 49},
    {"", int32_t(LibraryDBXMLCount)},   // end record
};

}  // namespace

// Function-local tables: a caller in another file's static initialiser finds them built,
// whatever order the linker gave the initialisers.

const LogTypeTable& GetLogTypeTable() {
    static const LogTypeTable table("LogType", LogType::Invalid, "", kLogTypeRows);
    return table;
}

const LogEventTypeTable& GetLogEventTypeTable() {
    static const LogEventTypeTable table("LogEventType", E::Invalid, "", kLogEventTypeRows);
    return table;
}

const MacroPositioningTable& GetMacroPositioningTable() {
    static const MacroPositioningTable table("MacroPositioning", MacroPositioning::Invalid, "",
                                             kMacroPositioningRows);
    return table;
}

const EntityPlatformPriorityTable& GetEntityPlatformPriorityTable() {
    static const EntityPlatformPriorityTable table("EntityPlatformPriority", P::None, "",
                                                   kEntityPlatformPriorityRows);
    return table;
}

const LibraryDBXMLTable& GetLibraryDBXMLTable() {
    static const LibraryDBXMLTable table("LibraryDBXML", LibraryDBXML{}, "", kLibraryDBXMLRows);
    return table;
}

void InitLogTables() {
    GetLogTypeTable();
    GetLogEventTypeTable();
    GetMacroPositioningTable();
    GetLibraryDBXMLTable();
    GetEntityPlatformPriorityTable();
}

}  // namespace U
