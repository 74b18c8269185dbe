// tables/savexmltable.cpp
#include "tables/savexmltable.h"

#include <iterator>

namespace U {

namespace {

// The empty row, the list and the end record; a row's id is its position.
VESK_TABLE_XML_SOURCE(kSaveXMLRows, SaveKey, VESK_SAVE_XML)
static_assert(std::size(kSaveXMLRows) == SaveXMLCount + 1);

}  // namespace

// Function-local, like every registration table: a static initialiser elsewhere that asks
// for it finds it built, whatever order the linker gave the initialisers.
const SaveXMLNameTable& GetSaveXMLTable() {
    static const SaveXMLNameTable table("SaveXML", SaveXML{}, "", kSaveXMLRows);
    return table;
}

void InitSaveXMLTable() { GetSaveXMLTable(); }

}  // namespace U
