// tables/componentxmltable.h
#pragma once
#include <cstdint>

#include "tables/nametable.h"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

// The element and attribute names of component template and macro files: id 0 the empty,
// unknown name, then "a" = 1 to "zoom" = 817. An id is the name's position in the list.
enum ComponentXML : int32_t {};
inline constexpr size_t ComponentXMLCount = 818;

// Key ids that code uses by value (checked against the list where the rows are built).
namespace ComponentKey {
inline constexpr int32_t Alias = 17;
inline constexpr int32_t Class = 108;
inline constexpr int32_t Component = 120;
inline constexpr int32_t Components = 121;
inline constexpr int32_t Connection = 124;
inline constexpr int32_t Connections = 125;
inline constexpr int32_t Macro = 372;
inline constexpr int32_t Macros = 373;
inline constexpr int32_t Name = 428;
inline constexpr int32_t Path = 474;
inline constexpr int32_t Properties = 516;
inline constexpr int32_t Ref = 543;
inline constexpr int32_t Referenceable = 544;
inline constexpr int32_t Tags = 716;
inline constexpr int32_t Virtual = 786;
}  // namespace ComponentKey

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
