// data/databaseitem.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "zynlib/containers/db.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

// The item base of the game's library records.
using DBItem = ZynLib::DBDataItem<MemCategory(3)>;

// The attributes the item base reads, as key ids of the element's own format: the same
// three names have other ids in every format.
struct DBItemKeys {
    int32_t id = 0;
    int32_t name = 0;
    int32_t description = 0;
};

// A text of a library as the player sees it: its text references expanded in the player's
// language. Without a text database (tools, tests of the libraries alone) it stays as written.
std::string ExpandLibraryText(std::string_view raw, const char* sourceName);

// The item fields of an entry element: the id from the element's id attribute (the empty
// text when it has none), "name" and "description" as written and expanded, and the
// extension whose patch supplied the element (0 for base content).
ZynLib::DBDataItemFields ReadDBItemFields(const ZynLib::XMLNode& element, const DBItemKeys& keys);
// The same with an id the record chose itself; keys.id is not read.
ZynLib::DBDataItemFields ReadDBItemFields(const ZynLib::XMLNode& element, std::string id, const DBItemKeys& keys);

}  // namespace U
