// data/libraryxmlformats.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "data/gamelibraryxml.def"
#include "tables/logtables.h"
#include "tables/nametable.h"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

// The small library format (equipment compatibilities, experiences, entity types, roles,
// posts, purposes, assignments), whose name table the registration tables hold.
using LibraryDBXMLLookup = ZynLib::LookupKeyName<LibraryDBXML, LibraryDBXMLCount>;
using LibraryDBXMLNode = ZynLib::XMLNode;
using LibraryDBXMLFormat = ZynLib::XMLNodeBase<LibraryDBXMLNode, LibraryDBXMLLookup, false, false>;
using LibraryDBXMLDoc = XMLDocBase<LibraryDBXMLFormat>;

// The roots, entries and item attributes of the libraries that the keyed importer reads
// while they have no format of their own: id 0 the empty name, then gamelibraryxml.def.
enum GameLibraryXML : int32_t {};
namespace GameLibraryKey {
VESK_TABLE_KEYS(VESK_GAMELIBRARY_XML)
}  // namespace GameLibraryKey
inline constexpr size_t GameLibraryXMLCount = GameLibraryKey::order::kEndOfList;
using GameLibraryXMLTable = ZynLib::LookupKeyName<GameLibraryXML, GameLibraryXMLCount>;
using GameLibraryXMLNode = ZynLib::XMLNode;
using GameLibraryXMLFormat = ZynLib::XMLNodeBase<GameLibraryXMLNode, GameLibraryXMLTable, false, false>;
using GameLibraryXMLDoc = XMLDocBase<GameLibraryXMLFormat>;

// Builds both formats' tables (once; later calls do nothing). Readers of the formats call it before
// their first load, so that the names resolve.
void InitLibraryXMLFormats();

}  // namespace U
