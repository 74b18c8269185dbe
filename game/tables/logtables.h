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
#define VESK_MACRO_POSITIONINGS(ROW) ROW(Unset, "") ROW(Align, "align") ROW(Attach, "attach") ROW(Invalid, "")
enum class MacroPositioning : int32_t { VESK_MACRO_POSITIONINGS(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t MacroPositioningCount = 0 VESK_MACRO_POSITIONINGS(VESK_TABLE_COUNT);

// Sparse values, one list of ROW(enumerator, name, value); no empty row: an unknown name
// reads as None, and a value between the rows has no name.
#define VESK_ENTITY_PLATFORM_PRIORITIES(ROW)                                                       \
    ROW(None, "none", 0) ROW(Default, "default", 20) ROW(Vip, "vip", 40)                            \
    ROW(Representative, "representative", 80) ROW(ControlEntity, "controlentity", 100)             \
    ROW(MissionActor, "missionactor", 200)
enum class EntityPlatformPriority : int32_t { VESK_ENTITY_PLATFORM_PRIORITIES(VESK_TABLE_VALUED_ENUMERATOR) };
inline constexpr size_t EntityPlatformPriorityCount = 0 VESK_ENTITY_PLATFORM_PRIORITIES(VESK_TABLE_VALUED_COUNT);

// The element and attribute names of the library of roles, posts, purposes, entity types,
// experiences and compatibility types, one list: an id is the name's position, 0 the empty,
// unknown name. Alphabetical but for "id" before "icon" and "individual" before
// "independent", which keep the ids that stored files already use: add at the end only.
#define VESK_LIBRARY_DB_XML(ROW)                                                                          \
    ROW(Arrival, "arrival") ROW(Assignment, "assignment") ROW(Assignments, "assignments") ROW(Base, "base")  \
    ROW(Class, "class") ROW(Compatibilitytype, "compatibilitytype")                                        \
    ROW(Compatibilitytypes, "compatibilitytypes") ROW(Computer, "computer") ROW(Control, "control")        \
    ROW(Default, "default") ROW(Description, "description") ROW(Entitytype, "entitytype")                  \
    ROW(Entitytypes, "entitytypes") ROW(Experience, "experience") ROW(Experiences, "experiences")          \
    ROW(Falloff, "falloff") ROW(Femalename, "femalename") ROW(Group, "group") ROW(Hired, "hired")          \
    ROW(Id, "id") ROW(Icon, "icon") ROW(Individual, "individual") ROW(Independent, "independent")          \
    ROW(Level, "level") ROW(Limit, "limit") ROW(Masstraffic, "masstraffic") ROW(Multiple, "multiple")      \
    ROW(Name, "name") ROW(Parent, "parent") ROW(Platformpriority, "platformpriority")                      \
    ROW(Player, "player") ROW(Pluralname, "pluralname") ROW(Post, "post") ROW(Posts, "posts")              \
    ROW(Purpose, "purpose") ROW(Purposes, "purposes") ROW(Ref, "ref") ROW(Relevance, "relevance")          \
    ROW(Role, "role") ROW(Roles, "roles") ROW(Ship, "ship") ROW(Skill, "skill") ROW(Skills, "skills")      \
    ROW(Station, "station") ROW(Tag, "tag") ROW(Task, "task") ROW(Tier, "tier") ROW(Tiers, "tiers")        \
    ROW(Type, "type")
enum LibraryDBXML : int32_t {};
namespace LibraryKey {
VESK_TABLE_KEYS(VESK_LIBRARY_DB_XML)
}  // namespace LibraryKey
inline constexpr size_t LibraryDBXMLCount = LibraryKey::order::kEndOfList;

using LogTypeTable = Tables::NameTable<LogType, LogTypeCount>;
using LogEventTypeTable = Tables::NameTable<LogEventType, LogEventTypeCount>;
using MacroPositioningTable = Tables::NameTable<MacroPositioning, MacroPositioningCount>;
using EntityPlatformPriorityTable = Tables::NameTable<EntityPlatformPriority, EntityPlatformPriorityCount>;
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
