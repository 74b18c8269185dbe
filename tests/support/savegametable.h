// The savegame key table for tests and benchmarks, and a text form of saved trees to compare.
#pragma once
#include <string>

#include "tables/savexmltable.h"
#include "xmldump.h"
#include "zynlib/xml/savegamexml.h"

namespace SaveTestTable {

using ZynLib::XMLNode;

// The game's own table, the one the tables library registers before main.
inline const U::SaveXMLNameTable& SaveTable() { return U::GetSaveXMLTable(); }

inline int32_t Key(const char* name) { return SaveTable().FindId(name); }

inline std::string Dump(const XMLNode& node) { return TestXML::Dump(node, SaveTable()); }

}  // namespace SaveTestTable
