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

#define VESK_BASKET_ROW(key, name) {name, BasketKey::key},
constexpr ZynLib::LookupKeySource kBasketRows[] = {
    {"", 0}, VESK_BASKET_XML(VESK_BASKET_ROW){"", int32_t(BasketDBXMLCount)},
};
#undef VESK_BASKET_ROW

}  // namespace

void InitGroupDBXMLFormats() {
    GetComponentGroupDBXMLTable();
    static const BasketDBXMLTable baskets("BasketDBXML", 0, "", kBasketRows);
    ZynLib::GetSelTypeTable();
}

}  // namespace U
