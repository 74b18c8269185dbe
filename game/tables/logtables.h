// tables/logtables.h
#pragma once
#include <cstdint>

#include "tables/nametable.h"

namespace U {

// The kinds of economy log, one list: ROW(enumerator, name), the value being the row's
// position. An unknown name reads as Invalid.
#define VESK_LOG_TYPES(ROW) \
    ROW(Cargo, "cargo") ROW(Tradeoffer, "tradeoffer") ROW(Trade, "trade") ROW(Money, "money") ROW(Invalid, "")
enum class LogType : int32_t { VESK_LOG_TYPES(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t LogTypeCount = 0 VESK_LOG_TYPES(VESK_TABLE_COUNT);

// The kind of an economy log entry, one list as above; an unknown name reads as Invalid.
#define VESK_LOG_EVENT_TYPES(ROW)                                                                        \
    ROW(Invalid, "") ROW(Checkonly, "checkonly") ROW(Init, "init") ROW(Trade, "trade")                      \
    ROW(Tradereturn, "tradereturn") ROW(Transfer, "transfer") ROW(Refund, "refund") ROW(Repair, "repair")   \
    ROW(Recycle, "recycle") ROW(Theft, "theft") ROW(Drain, "drain") ROW(Construction, "construction")       \
    ROW(Destruction, "destruction") ROW(Collect, "collect") ROW(Drop, "drop") ROW(Buyoffer, "buyoffer")     \
    ROW(Selloffer, "selloffer") ROW(Consume, "consume") ROW(Produce, "produce")                             \
    ROW(Clearanchor, "clearanchor") ROW(Ownerchange, "ownerchange") ROW(OrderqueueAdd, "orderqueue_add")    \
    ROW(OrderqueueRemove, "orderqueue_remove") ROW(Menu, "menu") ROW(ScriptAdd, "script_add")               \
    ROW(ScriptRemove, "script_remove") ROW(Surplus, "surplus") ROW(VentureAdd, "venture_add")               \
    ROW(VentureRemove, "venture_remove") ROW(Warp, "warp") ROW(Sellship, "sellship")                        \
    ROW(Downgrade, "downgrade") ROW(TfCost, "tf_cost") ROW(TfPayout, "tf_payout") ROW(Upgrade, "upgrade")   \
    ROW(Restock, "restock") ROW(Interact, "interact") ROW(Jukebox, "jukebox") ROW(Patch, "patch")           \
    ROW(Debug, "debug")
enum class LogEventType : int32_t { VESK_LOG_EVENT_TYPES(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t LogEventTypeCount = 0 VESK_LOG_EVENT_TYPES(VESK_TABLE_COUNT);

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

using LogTypeTable = Tables::NameTable<LogType, LogTypeCount>;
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
