// tables/componentxmltable.cpp
#include "tables/componentxmltable.h"

#include <iterator>

namespace U {

namespace {

// The rows of the list, each with its generated key, so a row's id is its position.
#define VESK_COMPONENT_ROW(key, name) {name, ComponentKey::key},
constexpr ZynLib::LookupKeySource kComponentXMLRows[] = {
    {"", 0}, VESK_COMPONENT_XML(VESK_COMPONENT_ROW){"", int32_t(ComponentXMLCount)},   // end record
};
#undef VESK_COMPONENT_ROW
static_assert(std::size(kComponentXMLRows) == ComponentXMLCount + 1);

}  // namespace

// Function-local, like every registration table: a static initialiser elsewhere that asks
// for it finds it built, whatever order the linker gave the initialisers.
const ComponentXMLNameTable& GetComponentXMLTable() {
    static const ComponentXMLNameTable table("ComponentXML", ComponentXML{}, "", kComponentXMLRows);
    return table;
}

void InitComponentXMLTable() { GetComponentXMLTable(); }

}  // namespace U
