// startup/saveformat/economylog.h
#pragma once
#include <cstddef>
#include <functional>

#include "tables/logtables.h"
#include "zynlib/xml/savegamexml.h"

namespace U {

// The "economylog" section of a saved game. Its frame is fixed here; the entries and the
// log objects they name live in the economy log of the universe, which writes them through
// the calls below.
struct EconomyLogSection {
    // Whether the log has its root location; only then is "removed" written.
    std::function<bool()> hasRootLocation;
    // Fills "removed" with one "object" per disconnected log object.
    std::function<void(ZynLib::XMLNode& removed)> writeRemoved;
    // The number of entries of one log.
    std::function<size_t(LogType type, bool condensed)> entryCount;
    // Adds the "log" children of one log, oldest first, to its "entries" element. The
    // element carries attributes, which a streamed start tag cannot, so it is written whole.
    std::function<void(ZynLib::XMLNode& entries, LogType type, bool condensed)> writeEntries;

    // Writes the section's content into the open (streamed) "economylog" element: "removed",
    // then one "entries" per log that is not empty, each type's condensed log before its
    // normal one. A call that is not set counts as an empty log. False on a write failure.
    bool Export(SaveXMLDoc& doc) const;
};

}  // namespace U
