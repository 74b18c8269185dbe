// data/basketdb.h
#pragma once
#include <string>

#include "data/databaseitem.h"
#include "data/groupdb.h"

namespace U {

// A ware of a basket: the ware's record in the ware library, or null for no ware.
using BasketWare = const DBItem*;

// Ware baskets: named groups of wares for loadouts, cargo, stock, jobs, game starts and
// scripts. Read after the wares, whose records the baskets point to.
class BasketDB : public ZynLib::GroupDB<BasketDB, BasketDBXMLFormat, BasketWare>, public ZynLib::Singleton<BasketDB> {
public:
    static constexpr const char* kLibrary = "baskets";

    BasketDB();

    BasketWare DefaultValue() const override { return nullptr; }
    // The ware whose id is the text, or no ware.
    BasketWare ValueFromText(const std::string& text, const std::string& contextKey) const override;
    // Only entries that name an existing ware.
    bool AcceptsEntry(const ZynLib::XMLNode& entry, int32_t leafKey) const override;
};

}  // namespace U
