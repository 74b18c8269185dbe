// data/databaseitem.cpp
#include "data/databaseitem.h"

#include "gamelib/textdb.h"

#include <utility>

namespace U {

namespace {

// Unknown names read as key 0, so key 0 must never match.
const char* Attribute(const ZynLib::XMLNode& element, int32_t key) { return key ? element.FindAttributeValue(key) : ""; }

}  // namespace

std::string ExpandLibraryText(std::string_view raw, const char* sourceName) {
    // Most names are references; one without braces has nothing to expand.
    if (raw.find('{') == std::string_view::npos)
        return std::string(raw);
    if (const TextDB* texts = TextDB::GetInstance())
        return texts->ResolveText(raw, sourceName);
    return std::string(raw);
}

ZynLib::DBDataItemFields ReadDBItemFields(const ZynLib::XMLNode& element, const DBItemKeys& keys) {
    return ReadDBItemFields(element, Attribute(element, keys.id), keys);
}

ZynLib::DBDataItemFields ReadDBItemFields(const ZynLib::XMLNode& element, std::string id, const DBItemKeys& keys) {
    ZynLib::DBDataItemFields fields;
    fields.id = std::move(id);
    fields.rawName = Attribute(element, keys.name);
    fields.rawDescription = Attribute(element, keys.description);
    fields.name = ExpandLibraryText(fields.rawName, fields.id.c_str());
    fields.description = ExpandLibraryText(fields.rawDescription, fields.id.c_str());
    // The diff merge numbers extensions from 1; a negative origin is no extension.
    fields.sourceExtension = element.origin > 0 ? uint32_t(element.origin) : 0;
    return fields;
}

}  // namespace U
