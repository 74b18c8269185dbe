// startup/saveformat/economylog.cpp
#include "startup/saveformat/economylog.h"

#include "zynlib/core/debuglog.h"

namespace U {

bool EconomyLogSection::Export(SaveXMLDoc& doc) const {
    const int32_t removedKey = SaveXMLTable::FindName("removed");
    const int32_t entriesKey = SaveXMLTable::FindName("entries");
    const int32_t typeKey = SaveXMLTable::FindName("type");
    const int32_t condensedKey = SaveXMLTable::FindName("condensed");
    if (!removedKey || !entriesKey || !typeKey || !condensedKey) {
        Debug::Error("EconomyLogSection::Export(): The savegame key table lacks the economy log's names");
        return false;
    }
    if (hasRootLocation && hasRootLocation()) {
        ZynLib::XMLNode removed(SaveXMLFormat::FormatFlags, removedKey);
        if (writeRemoved)
            writeRemoved(removed);
        if (!doc.WriteTree(removed))
            return false;
    }
    for (const LogType type : {LogType::Cargo, LogType::Tradeoffer, LogType::Trade, LogType::Money}) {
        for (const bool condensed : {true, false}) {
            if (!entryCount || entryCount(type, condensed) == 0)
                continue;
            ZynLib::XMLNode entries(SaveXMLFormat::FormatFlags, entriesKey);
            entries.SetAttribute(typeKey, GetLogTypeTable().FindName(type));
            if (condensed)
                entries.SetAttribute(condensedKey, "1");
            if (writeEntries)
                writeEntries(entries, type, condensed);
            if (!doc.WriteTree(entries))
                return false;
        }
    }
    return true;
}

}  // namespace U
