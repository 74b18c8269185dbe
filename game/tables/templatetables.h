// tables/templatetables.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "tables/nametable.h"

namespace U {

// How the tags of a template connection are compared with the tags asked for, one list:
// ROW(enumerator, name), the value being the row's position. Expanded here for the
// enumeration and in templatetables.cpp for the rows, so the two cannot drift. An unknown
// name reads as Invalid, the empty row.
#define VESK_TEMPLATE_COMPATIBILITIES(ROW) \
    ROW(Invalid, "")                       \
    ROW(Any, "any")                        \
    ROW(All, "all")                        \
    ROW(OtherAll, "otherall")              \
    ROW(Exact, "exact")

enum class TemplateCompatibility : int32_t { VESK_TEMPLATE_COMPATIBILITIES(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t TemplateCompatibilityCount = 0 VESK_TEMPLATE_COMPATIBILITIES(VESK_TABLE_COUNT);

using TemplateCompatibilityTable = Tables::NameTable<TemplateCompatibility, TemplateCompatibilityCount>;

// The table, built on first use (and before the game's main work starts).
const TemplateCompatibilityTable& GetTemplateCompatibilityTable();

// This file's start-up initialiser: builds its tables in their fixed order.
void InitTemplateTables();

}  // namespace U
