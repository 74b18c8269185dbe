// tables/savexmltable.cpp
#include "tables/savexmltable.h"

#include <iterator>

namespace U {

namespace {

// The rows of the list, each with its generated key, so a row's id is its position.
#define VESK_SAVE_ROW(key, name) {name, SaveKey::key},
constexpr ZynLib::LookupKeySource kSaveXMLRows[] = {
    {"", 0}, VESK_SAVE_XML(VESK_SAVE_ROW){"", int32_t(SaveXMLCount)},   // end record
};
#undef VESK_SAVE_ROW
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
