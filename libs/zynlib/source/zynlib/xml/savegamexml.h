// zynlib/xml/savegamexml.h
#pragma once
#include <cstdint>

#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

// The name table type of the save-game format ("SaveXML", 1338 entries: id 0 the empty and
// unknown name, then "a" = 1 to "zonewide" = 1337). Its rows belong to the registration tables.
enum SaveXML : int32_t {};

// Key ids of the save-game table that code uses by value.
namespace SaveKey {
inline constexpr int32_t Blocker = 110;   // the name is listed twice (110 and 111); reading gives 110
inline constexpr int32_t Build = 151;
inline constexpr int32_t Fleetmanager = 437;
inline constexpr int32_t Info = 529;
inline constexpr int32_t Notifications = 715;
inline constexpr int32_t Reward = 988;
inline constexpr int32_t Savegame = 1012;
inline constexpr int32_t Signature = 1079;
inline constexpr int32_t Ui = 1242;
inline constexpr int32_t Ventures = 1285;
inline constexpr int32_t Version = 1287;
}  // namespace SaveKey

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
