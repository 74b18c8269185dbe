// zynlib/xml/savegamexml.h
#pragma once
#include <cstdint>

#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

// The name table type of the save-game format ("SaveXML", 1338 entries: id 0 the empty and
// unknown name, then "a" = 1 to "zonewide" = 1337). Its rows and the key ids the game uses
// by value belong to the game's registration tables; the engine finds the names it writes
// itself through the registered table.
enum SaveXML : int32_t {};

inline constexpr size_t SaveXMLCount = 1338;
using SaveXMLTable = ZynLib::LookupKeyName<SaveXML, SaveXMLCount>;
using SaveXMLNode = ZynLib::XMLNode;
// Both template flags: every node carries flag bits 0 and 1, and attribute values travel in
// the escaped form, so names and texts typed by players survive control characters.
using SaveXMLFormat = ZynLib::XMLNodeBase<SaveXMLNode, SaveXMLTable, true, true>;
using SaveXMLDoc = XMLDocBase<SaveXMLFormat>;

// The sections of a saved game, children of the root "savegame" in this order. Streamed
// sections get their start tag first and their content piece by piece; the others are
// built whole and written with WriteTree.
struct SaveGameSection {
    const char* name;
    bool streamed;
};
inline constexpr SaveGameSection SaveGameSections[] = {
    {"info", false},       {"universe", true},   {"economylog", true}, {"stats", false},
    {"log", true},         {"messages", true},   {"tickercache", true}, {"script", true},
    {"md", true},          {"missions", false},  {"aidirector", true}, {"operations", false},
    {"fleetmanager", false}, {"ventures", false}, {"notifications", false}, {"ui", false},
};

// Opens `fileName` + ".xml.gz" (compressed) or ".xml" for writing as a signed saved game and
// writes the start tag of the root "savegame". The sections follow with WriteTree, in the
// order of SaveGameSections. False (logged) when the file cannot be opened or written.
[[nodiscard]] bool StartSaveGameStream(SaveXMLDoc& doc, const char* fileName, bool personal, bool compressed, bool indent);
// Writes the empty "signature" element that the signing output fills in and the root's end
// tag, then finishes and closes the file. True only when every step, signing included,
// succeeded; otherwise the file is not to be used.
[[nodiscard]] bool EndSaveGameStream(SaveXMLDoc& doc);

}  // namespace U
