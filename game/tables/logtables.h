// tables/logtables.h
#pragma once
#include <cstdint>

#include "tables/nametable.h"

namespace U {

// The kinds of economy log.
enum class LogType : int32_t { Cargo, Tradeoffer, Trade, Money, Invalid };

// The kind of an economy log entry.
enum class LogEventType : int32_t {
    Invalid, Checkonly, Init, Trade, Tradereturn, Transfer, Refund, Repair, Recycle, Theft, Drain, Construction,
    Destruction, Collect, Drop, Buyoffer, Selloffer, Consume, Produce, Clearanchor, Ownerchange, OrderqueueAdd,
    OrderqueueRemove, Menu, ScriptAdd, ScriptRemove, Surplus, VentureAdd, VentureRemove, Warp, Sellship, Downgrade,
    TfCost, TfPayout, Upgrade, Restock, Interact, Jukebox, Patch, Debug,
};
inline constexpr size_t LogEventTypeCount = 40;

// Two unnamed rows: the empty name reads as Unset (the first), an unknown name as Invalid.
enum class MacroPositioning : int32_t { Unset, Align, Attach, Invalid };

// Sparse values, no empty row: an unknown name reads as None, and a value between the
// rows has no name.
enum class EntityPlatformPriority : int32_t {
    None = 0,
    Default = 20,
    Vip = 40,
    Representative = 80,
    ControlEntity = 100,
    MissionActor = 200,
};

// The element and attribute names of the library of roles, posts, purposes, entity types,
// experiences and compatibility types; an id is the name's position, 0 the empty, unknown name.
enum LibraryDBXML : int32_t {};
inline constexpr size_t LibraryDBXMLCount = 50;

using LogTypeTable = Tables::NameTable<LogType, 5>;
using LogEventTypeTable = Tables::NameTable<LogEventType, LogEventTypeCount>;
using MacroPositioningTable = Tables::NameTable<MacroPositioning, 4>;
using EntityPlatformPriorityTable = Tables::NameTable<EntityPlatformPriority, 6>;
using LibraryDBXMLTable = Tables::NameTable<LibraryDBXML, LibraryDBXMLCount>;

// The tables, built on first use (and all of them before the game's main work starts).
const LogTypeTable& GetLogTypeTable();
const LogEventTypeTable& GetLogEventTypeTable();
const MacroPositioningTable& GetMacroPositioningTable();
const EntityPlatformPriorityTable& GetEntityPlatformPriorityTable();
const LibraryDBXMLTable& GetLibraryDBXMLTable();

// This file's start-up initialiser: builds its tables in their fixed order.
void InitLogTables();

}  // namespace U
