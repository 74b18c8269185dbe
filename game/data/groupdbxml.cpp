// data/groupdbxml.cpp
#include "data/groupdbxml.h"

namespace ZynLib {

const SelTypeNameTable& GetSelTypeTable() {
#define VESK_SELTYPE_ROW(key, name) Tables::Row(name, SelType::key),
    static constexpr LookupKeySource kRows[] = {
        VESK_SELTYPE(VESK_SELTYPE_ROW){"", int32_t(SelTypeCount)},   // end record
    };
#undef VESK_SELTYPE_ROW
    static const SelTypeNameTable table("SelType", SelType::First, "", kRows);
    return table;
}

}  // namespace ZynLib

namespace U {

namespace {

#define VESK_COMPONENTGROUP_ROW(key, name) {name, ComponentGroupKey::key},
constexpr ZynLib::LookupKeySource kComponentGroupRows[] = {
    {"", 0}, VESK_COMPONENTGROUP_XML(VESK_COMPONENTGROUP_ROW){"", int32_t(ComponentGroupDBXMLCount)},
};
#undef VESK_COMPONENTGROUP_ROW

#define VESK_BASKET_ROW(key, name) {name, BasketKey::key},
constexpr ZynLib::LookupKeySource kBasketRows[] = {
    {"", 0}, VESK_BASKET_XML(VESK_BASKET_ROW){"", int32_t(BasketDBXMLCount)},
};
#undef VESK_BASKET_ROW

}  // namespace

void InitGroupDBXMLFormats() {
    static const ComponentGroupDBXMLTable componentGroups("ComponentGroupDBXML", 0, "", kComponentGroupRows);
    static const BasketDBXMLTable baskets("BasketDBXML", 0, "", kBasketRows);
    ZynLib::GetSelTypeTable();
}

}  // namespace U
