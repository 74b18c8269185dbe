// tables/componentdbxmltables.cpp
#include "tables/componentdbxmltables.h"

namespace U {

namespace {

VESK_TABLE_XML_SOURCE(kComponentDBXMLRows, ComponentDBKey, VESK_COMPONENT_DB_XML)
VESK_TABLE_XML_SOURCE(kComponentGroupDBXMLRows, ComponentGroupDBKey, VESK_COMPONENT_GROUP_DB_XML)

}  // namespace

const ComponentDBXMLNameTable& GetComponentDBXMLTable() {
    static const ComponentDBXMLNameTable table("ComponentDBXML", ComponentDBXML{}, "", kComponentDBXMLRows);
    return table;
}

const ComponentGroupDBXMLNameTable& GetComponentGroupDBXMLTable() {
    static const ComponentGroupDBXMLNameTable table("ComponentGroupDBXML", ComponentGroupDBXML{}, "",
                                                    kComponentGroupDBXMLRows);
    return table;
}

void InitComponentDBXMLTables() {
    GetComponentGroupDBXMLTable();
    GetComponentDBXMLTable();
}

}  // namespace U
