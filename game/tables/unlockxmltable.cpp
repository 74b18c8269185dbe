// tables/unlockxmltable.cpp
#include "tables/unlockxmltable.h"

namespace U {

namespace {

VESK_TABLE_XML_SOURCE(kUnlockDBXMLRows, UnlockDBKey, VESK_UNLOCK_DB_XML)

}  // namespace

const UnlockDBXMLNameTable& GetUnlockDBXMLTable() {
    static const UnlockDBXMLNameTable table("UnlockDBXML", UnlockDBXML{}, "", kUnlockDBXMLRows);
    return table;
}

void InitUnlockDBXMLTable() { GetUnlockDBXMLTable(); }

}  // namespace U
