// tables/unlockxmltable.h
#pragma once
#include <cstdint>

#include "tables/nametable.h"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

// The element and attribute names of the unlock library (scans, distances and view angles,
// information, blueprints, wares bought and sold, discounts and commissions, with their
// conditions), one list: an id is the name's position, 0 the empty, unknown name. The list
// keeps its order where it is not alphabetical ("seed" before "secrecy"): add at the end only.
#define VESK_UNLOCK_DB_XML(ROW) \
    ROW(Actions, "actions") ROW(Adjustment, "adjustment") ROW(Amount, "amount") \
    ROW(Autoadvanceseed, "autoadvanceseed") ROW(Blueprint, "blueprint") \
    ROW(Blueprintsecrecy, "blueprintsecrecy") ROW(Buys, "buys") ROW(Classes, "classes") \
    ROW(Commission, "commission") ROW(Conditions, "conditions") ROW(Description, "description") \
    ROW(Discount, "discount") ROW(Distance, "distance") ROW(Duration, "duration") ROW(Exact, "exact") \
    ROW(Factions, "factions") ROW(Firstperson, "firstperson") ROW(Globals, "globals") ROW(Id, "id") \
    ROW(Information, "information") ROW(Leak, "leak") ROW(Level, "level") ROW(List, "list") \
    ROW(Matchall, "matchall") ROW(Max, "max") ROW(Maxdistance, "maxdistance") ROW(Maxlevel, "maxlevel") \
    ROW(Min, "min") ROW(Name, "name") ROW(Negate, "negate") ROW(Owner, "owner") ROW(Profile, "profile") \
    ROW(Rechecktime, "rechecktime") ROW(Red, "red") ROW(Relation, "relation") ROW(Scale, "scale") \
    ROW(Scan, "scan") ROW(Scannerlevel, "scannerlevel") ROW(Seed, "seed") ROW(Secrecy, "secrecy") \
    ROW(Sells, "sells") ROW(Spacesuit, "spacesuit") ROW(Threshold, "threshold") ROW(Unlocks, "unlocks") \
    ROW(Viewangle, "viewangle") ROW(Wares, "wares") ROW(Weight, "weight")
enum UnlockDBXML : int32_t {};
namespace UnlockDBKey {
VESK_TABLE_KEYS(VESK_UNLOCK_DB_XML)
}  // namespace UnlockDBKey
inline constexpr size_t UnlockDBXMLCount = UnlockDBKey::order::kEndOfList;
static_assert(UnlockDBXMLCount == 48);

using UnlockDBXMLTable = ZynLib::LookupKeyName<UnlockDBXML, UnlockDBXMLCount>;
using UnlockDBXMLNameTable = Tables::NameTable<UnlockDBXML, UnlockDBXMLCount>;
using UnlockDBXMLNode = ZynLib::XMLNode;
using UnlockDBXMLFormat = ZynLib::XMLNodeBase<UnlockDBXMLNode, UnlockDBXMLTable, true, false>;
using UnlockDBXMLDoc = XMLDocBase<UnlockDBXMLFormat>;

// The table, built on first use (and before the game's main work starts), registered as
// the format's one table.
const UnlockDBXMLNameTable& GetUnlockDBXMLTable();

// This file's start-up initialiser.
void InitUnlockDBXMLTable();

}  // namespace U
