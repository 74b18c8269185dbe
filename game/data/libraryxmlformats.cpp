// data/libraryxmlformats.cpp
#include "data/libraryxmlformats.h"

namespace U {

namespace {

#define VESK_GAMELIBRARY_ROW(key, name) {name, GameLibraryKey::key},
constexpr ZynLib::LookupKeySource kGameLibraryXMLRows[] = {
    {"", 0}, VESK_GAMELIBRARY_XML(VESK_GAMELIBRARY_ROW){"", int32_t(GameLibraryXMLCount)},   // end record
};
#undef VESK_GAMELIBRARY_ROW

}  // namespace

void InitLibraryXMLFormats() {
    GetLibraryDBXMLTable();
    static const GameLibraryXMLTable gameLibraryTable("GameLibraryXML", 0, "", kGameLibraryXMLRows);
}

}  // namespace U
