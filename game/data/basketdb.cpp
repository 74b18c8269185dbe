// data/basketdb.cpp
#include "data/basketdb.h"

#include "data/keyedlibraries.h"

namespace U {

namespace {

ZynLib::GroupKindKeys BasketKeys() {
    using namespace BasketKey;
    ZynLib::GroupKindKeys keys;
    keys.root = Baskets;
    keys.group = Basket;
    keys.key = Id;
    keys.nameText = Name;
    keys.description = Description;
    keys.leaf = Ware;
    keys.reference = Basket;
    keys.entry = Ware;
    keys.selection = Selection;
    keys.weight = Weight;
    keys.order = Index;
    keys.content = Wares;
    return keys;
}

}  // namespace

BasketDB::BasketDB() : GroupDB(BasketKeys()) {}

BasketWare BasketDB::ValueFromText(const std::string& text, const std::string& contextKey) const {
    static_cast<void>(contextKey);
    const KeyedLibraries* libraries = KeyedLibraries::GetInstance();
    const KeyedLibrary* wares = libraries ? libraries->Find("wares") : nullptr;
    return wares ? wares->FindEntry(text) : nullptr;
}

bool BasketDB::AcceptsEntry(const ZynLib::XMLNode& entry, int32_t leafKey) const {
    const ZynLib::XMLAttribute* ware = entry.FindAttribute(leafKey);
    return ware && ValueFromText(ware->value, std::string()) != nullptr;
}

}  // namespace U
