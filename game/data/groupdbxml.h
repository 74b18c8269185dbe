// data/groupdbxml.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "tables/componentdbxmltables.h"
#include "tables/nametable.h"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

// The names of the basket format, one list: ROW(key constant, name), a name's id being its
// position counted from 1 (0 is the empty, unknown name). The component group format
// (character, ship, room, prop, module and station groups) is the name tables' one.
#define VESK_BASKET_XML(ROW) \
    ROW(Basket, "basket") \
    ROW(Baskets, "baskets") \
    ROW(Comment, "comment") \
    ROW(Description, "description") \
    ROW(Id, "id") \
    ROW(Index, "index") \
    ROW(Name, "name") \
    ROW(Selection, "selection") \
    ROW(Ware, "ware") \
    ROW(Wares, "wares") \
    ROW(Weight, "weight")

// How one entry of a group is chosen.
#define VESK_SELTYPE(ROW) \
    ROW(First, "") \
    ROW(Choose, "choose") \
    ROW(One, "one") \
    ROW(Random, "random") \
    ROW(RandomExcept, "random_except")

namespace ZynLib {

enum class SelType : int32_t { VESK_SELTYPE(VESK_TABLE_ENUMERATOR) };
inline constexpr size_t SelTypeCount = 0 VESK_SELTYPE(VESK_TABLE_COUNT);
using SelTypeNameTable = Tables::NameTable<SelType, SelTypeCount>;
// The table, built on first use; a name it does not hold reads as SelType::First.
const SelTypeNameTable& GetSelTypeTable();

}  // namespace ZynLib

namespace U {

namespace ComponentGroupKey = ComponentGroupDBKey;

enum BasketDBXML : int32_t {};
namespace BasketKey {
VESK_TABLE_KEYS(VESK_BASKET_XML)
}  // namespace BasketKey
inline constexpr size_t BasketDBXMLCount = BasketKey::order::kEndOfList;
using BasketDBXMLTable = ZynLib::LookupKeyName<BasketDBXML, BasketDBXMLCount>;
using BasketDBXMLNode = ZynLib::XMLNode;
using BasketDBXMLFormat = ZynLib::XMLNodeBase<BasketDBXMLNode, BasketDBXMLTable, false, false>;
using BasketDBXMLDoc = XMLDocBase<BasketDBXMLFormat>;

// Builds the group and basket format tables and the selection table (once).
void InitGroupDBXMLFormats();

}  // namespace U
