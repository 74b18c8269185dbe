// tables/componentxmltable.h
#pragma once
#include <cstdint>

#include "tables/componentxml.def"
#include "tables/nametable.h"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

// The element and attribute names of component template and macro files: id 0 the empty,
// unknown name, then the names of the list in componentxml.def ("a" = 1 to "zoom" = 817).
enum ComponentXML : int32_t {};

// Key ids of the format, one per name of the list: ComponentKey::Macro is the id of "macro".
// Generated from the list, so a key cannot name another row than its own.
namespace ComponentKey {
VESK_TABLE_KEYS(VESK_COMPONENT_XML)
}  // namespace ComponentKey
// With the empty row.
inline constexpr size_t ComponentXMLCount = ComponentKey::order::kEndOfList;

using ComponentXMLTable = ZynLib::LookupKeyName<ComponentXML, ComponentXMLCount>;
using ComponentXMLNameTable = Tables::NameTable<ComponentXML, ComponentXMLCount>;
using ComponentXMLNode = ZynLib::XMLNode;
// Plain values, no format flags: asset files are written by content tools, not by players.
using ComponentXMLFormat = ZynLib::XMLNodeBase<ComponentXMLNode, ComponentXMLTable, false, false>;
using ComponentXMLDoc = XMLDocBase<ComponentXMLFormat>;

// The table, built on first use (and before the game's main work starts). Registered as
// the one ComponentXML table, so the component file reader finds it through ComponentXMLTable.
const ComponentXMLNameTable& GetComponentXMLTable();

// This file's start-up initialiser.
void InitComponentXMLTable();

}  // namespace U
