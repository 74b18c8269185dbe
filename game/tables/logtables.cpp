// tables/logtables.cpp
#include "tables/logtables.h"

namespace U {

namespace {

VESK_TABLE_ENUM_SOURCE(kLogTypeRows, LogType, VESK_LOG_TYPES)
VESK_TABLE_ENUM_SOURCE(kLogEventTypeRows, LogEventType, VESK_LOG_EVENT_TYPES)
VESK_TABLE_ENUM_SOURCE(kMacroPositioningRows, MacroPositioning, VESK_MACRO_POSITIONINGS)
VESK_TABLE_VALUED_ENUM_SOURCE(kEntityPlatformPriorityRows, EntityPlatformPriority, VESK_ENTITY_PLATFORM_PRIORITIES)
VESK_TABLE_XML_SOURCE(kLibraryDBXMLRows, LibraryKey, VESK_LIBRARY_DB_XML)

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
    static const EntityPlatformPriorityTable table("EntityPlatformPriority", EntityPlatformPriority::None, "",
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
