// tables/gamestartxmltable.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "tables/gamestartxml.def"
#include "tables/nametable.h"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmlnode.h"
#include "zynlib/xml/xmldocbase.h"

namespace U {

// The name table type of the game start library and custom game start files: id 0 the
// empty, unknown name, then the names of the list in gamestartxml.def.
enum GameStartXML : int32_t {};

// Key ids of the game start format, one per name of the list: GameStartKey::Macro is the id
// of "macro". Generated from the list, so a key cannot name another row than its own.
namespace GameStartKey {
VESK_TABLE_KEYS(VESK_GAMESTART_XML)
}  // namespace GameStartKey

// With the empty row.
inline constexpr size_t GameStartXMLCount = GameStartKey::order::kEndOfList;
using GameStartXMLTable = ZynLib::LookupKeyName<GameStartXML, GameStartXMLCount>;
using GameStartXMLNode = ZynLib::XMLNode;
using GameStartXMLNameTable = Tables::NameTable<GameStartXML, GameStartXMLCount>;
using GameStartXMLFormat = ZynLib::XMLNodeBase<GameStartXMLNode, GameStartXMLTable, false, false>;
using GameStartXMLDoc = XMLDocBase<GameStartXMLFormat>;

// The table, built on first use (and before the game's main work starts).
const GameStartXMLNameTable& GetGameStartXMLTable();

// This file's start-up initialiser.
void InitGameStartTables();

}  // namespace U
