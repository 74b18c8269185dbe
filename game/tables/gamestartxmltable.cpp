// tables/gamestartxmltable.cpp
#include "tables/gamestartxmltable.h"

namespace U {

namespace {

// The empty row, the list and the end record; a row's id is its position.
VESK_TABLE_XML_SOURCE(kGameStartXMLRows, GameStartKey, VESK_GAMESTART_XML)

}  // namespace

const GameStartXMLNameTable& GetGameStartXMLTable() {
    static const GameStartXMLNameTable table("GameStartXML", GameStartXML{}, "", kGameStartXMLRows);
    return table;
}

void InitGameStartTables() { GetGameStartXMLTable(); }

}  // namespace U
