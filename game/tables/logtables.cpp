// tables/logtables.cpp
#include "tables/logtables.h"

namespace U {

namespace {

using Tables::Row;

#define VESK_LOG_TYPE_ROW(key, name) Row(name, LogType::key),
constexpr ZynLib::LookupKeySource kLogTypeRows[] = {
    VESK_LOG_TYPES(VESK_LOG_TYPE_ROW){"", int32_t(LogTypeCount)},   // end record
};
#undef VESK_LOG_TYPE_ROW

#define VESK_LOG_EVENT_TYPE_ROW(key, name) Row(name, LogEventType::key),
constexpr ZynLib::LookupKeySource kLogEventTypeRows[] = {
    VESK_LOG_EVENT_TYPES(VESK_LOG_EVENT_TYPE_ROW){"", int32_t(LogEventTypeCount)},   // end record
};
#undef VESK_LOG_EVENT_TYPE_ROW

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
    static const LogEventTypeTable table("LogEventType", LogEventType::Invalid, "", kLogEventTypeRows);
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
