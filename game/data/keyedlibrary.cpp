// data/keyedlibrary.cpp
#include "data/keyedlibrary.h"

#include "zynlib/core/debuglog.h"

namespace U {

LibraryEntryData::LibraryEntryData(const ZynLib::XMLNode& element, ZynLib::DBDataItemFields fields)
    : DBItem(std::move(fields)) {
    static_cast<void>(element);
}

bool ImportKeyedEntries(XMLDocCore& doc, const char* path, bool personal, const KeyedLibraryInfo& info,
                        const char* importer, const KeyedLibraryKeys& keys,
                        const std::function<bool(const ZynLib::XMLNode&, const std::string&)>& add) {
    const char* origin = importer ? importer : info.importer;
    doc.Load(path, personal);
    if (!doc.GetErrorText().empty()) {
        Debug::Error("%s: %s", origin, doc.GetErrorText().c_str());
        return false;
    }
    const ZynLib::XMLNode* root = doc.GetRoot();
    if (!root || !keys.root || root->key != keys.root) {
        Debug::Error("%s: File '%s' is an invalid %s XML file", origin, path, info.kind);
        return false;
    }
    const char* duplicateOrigin = importer ? importer : info.duplicateImporter ? info.duplicateImporter : info.importer;
    if (!keys.entry)
        return true;
    for (const ZynLib::XMLNode& element : root->FindChildren(keys.entry)) {
        const std::string id = keys.item.id ? element.FindAttributeValue(keys.item.id) : "";
        if (!add(element, id))
            Debug::Error("%s: Duplicate definition of '%s' in file '%s'", duplicateOrigin, id.c_str(), path);
    }
    return true;
}

}  // namespace U
