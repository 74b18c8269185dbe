// tables/gamestartxmltable.cpp
#include "tables/gamestartxmltable.h"

namespace U {

namespace {

// The rows of the list, each with its generated key, so a row's id is its position.
#define VESK_GAMESTART_ROW(key, name) {name, GameStartKey::key},
constexpr ZynLib::LookupKeySource kGameStartXMLRows[] = {
    {"", 0}, VESK_GAMESTART_XML(VESK_GAMESTART_ROW){"", int32_t(GameStartXMLCount)},   // end record
};
#undef VESK_GAMESTART_ROW

}  // namespace

const GameStartXMLNameTable& GetGameStartXMLTable() {
    static const GameStartXMLNameTable table("GameStartXML", GameStartXML{}, "", kGameStartXMLRows);
    return table;
}

void InitGameStartTables() { GetGameStartXMLTable(); }

}  // namespace U
