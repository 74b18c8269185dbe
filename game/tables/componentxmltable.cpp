// tables/componentxmltable.cpp
#include "tables/componentxmltable.h"

#include <iterator>

namespace U {

namespace {

// The empty row, the list and the end record; a row's id is its position.
VESK_TABLE_XML_SOURCE(kComponentXMLRows, ComponentKey, VESK_COMPONENT_XML)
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
