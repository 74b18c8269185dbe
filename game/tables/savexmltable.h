// tables/savexmltable.h
#pragma once
#include "tables/nametable.h"
#include "tables/savexml.def"
#include "zynlib/xml/savegamexml.h"

namespace U {

// Key ids of saved games, one per name of the list: SaveKey::Savegame is the id of
// "savegame". Generated from the list, so a key cannot name another row than its own.
namespace SaveKey {
VESK_TABLE_KEYS_WITH_ALIASES(VESK_SAVE_XML, VESK_SAVE_XML_ALIASES)
}  // namespace SaveKey
static_assert(SaveKey::order::kEndOfList == SaveXMLCount, "the list and the engine's table type disagree");

// The element and attribute names of saved games: id 0 the empty, unknown name, then
// "a" = 1 to "zonewide" = 1337. Registered as the one SaveXML table, so the savegame
// reader and writer find it through U::SaveXMLTable.
using SaveXMLNameTable = Tables::NameTable<SaveXML, SaveXMLCount>;

// The table, built on first use (and before the game's main work starts).
const SaveXMLNameTable& GetSaveXMLTable();

// This file's start-up initialiser.
void InitSaveXMLTable();

}  // namespace U
