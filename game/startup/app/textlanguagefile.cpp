// startup/app/textlanguagefile.cpp
#include "startup/app/textlanguagefile.h"

#include <libxml/tree.h>

#include <limits>
#include <string>

#include "gamelib/textconversion.h"
#include "gamelib/textdb.h"
#include "startup/config/configoptions.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/io/fileio.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

constexpr const char* kTextFileExtensions = "xml.gz xml";

bool IsElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

// An unsigned 32-bit id attribute; missing means 0. False (logged) for a value that is no
// such number, which must not wrap onto another id.
bool ReadIdAttribute(const xmlNode* element, const char* fileName, uint32_t& id) {
    id = 0;
    if (!xmlHasProp(element, BAD_CAST "id"))
        return true;
    const std::string text = ZynLib::GetXMLProperty(element, "id");
    uint64_t value = 0;
    if (ZynLib::ReadNumber(std::string_view(text), value) && value <= std::numeric_limits<uint32_t>::max()) {
        id = uint32_t(value);
        return true;
    }
    Debug::Error("XMLImportTextLanguage(): Invalid %s id '%s' in text file %s (line %d); the element is skipped",
                 reinterpret_cast<const char*>(element->name), text.c_str(), fileName, int(xmlGetLineNo(element)));
    return false;
}

// Each variant points at the first variant with the same bytes, so equal variants share
// one recording.
void ComputeVoiceIndexes(TextEntry& entry) {
    for (size_t j = 0; j < entry.size(); ++j)
        for (size_t k = 0; k <= j; ++k)
            if (entry[k].text == entry[j].text) {
                entry[j].voiceIndex = uint32_t(k);
                break;
            }
}

// Null with `exists` cleared when a fallback file is nowhere, which is no error.
XMLDocPtr LoadTextDocument(const char* fileName, bool skipExtensions, bool isFallback, bool& exists) {
    exists = true;
    XMLManager* manager = XMLManager::Get();
    if (!manager)
        return nullptr;
    XMLManager::PatchList copies;
    if (!skipExtensions)
        if (const ExtensionDB* extensions = ExtensionDB::Get())
            extensions->FindFileVariants(copies, fileName, kTextFileExtensions, false, true, true);
    if (isFallback && !ZynLib::FileIO::FindFile(fileName, kTextFileExtensions, 0, false, true, false).found) {
        // Only extensions carry the fallback texts: the first copy is the base the others amend.
        if (copies.empty()) {
            exists = false;
            return nullptr;
        }
        const XMLManager::PatchFile base = copies.front();
        copies.erase(copies.begin());
        return manager->LoadWithPatches(base.name.c_str(), kTextFileExtensions, base.personal, copies, 3, "", false);
    }
    return manager->LoadWithPatches(fileName, kTextFileExtensions, false, copies, 3, "", false);
}

}  // namespace

void XMLImportTextLanguage(TextDB& db, const char* fileName, bool skipExtensions, bool isFallback) {
    if (isFallback && !db.useFallbackText)
        return;
    bool exists = true;
    XMLDocPtr document = LoadTextDocument(fileName, skipExtensions, isFallback, exists);
    if (!document) {
        if (exists)
            Debug::Error("Error parsing text file %s with libxml2", fileName);
        return;
    }
    const xmlNode* language = nullptr;
    for (const xmlNode* node = document->children; node && !language; node = node->next)
        if (IsElement(node, "language"))
            language = node;
    if (!language || !xmlHasProp(language, BAD_CAST "id"))
        return;
    int64_t languageId = 0;
    const std::string languageText = ZynLib::GetXMLProperty(language, "id");
    if (!ZynLib::ReadNumber(std::string_view(languageText), languageId)) {
        Debug::Error("XMLImportTextLanguage(): Invalid language id '%s' in text file %s; the file is skipped",
                     languageText.c_str(), fileName);
        return;
    }
    if (languageId <= 0)
        return;
    if (!isFallback && uint64_t(languageId) != db.languageId)
        Debug::Error("XMLImportTextLanguage() imported text language ID %d is different from game language ID %d",
                     int32_t(languageId), int32_t(db.languageId));

    // Kept from page to page, so its nodes are reused.
    ZynTL::poolmap<uint32_t, TextEntry> pending;
    for (const xmlNode* pageNode = language->children; pageNode; pageNode = pageNode->next) {
        if (!IsElement(pageNode, "page"))
            continue;
        uint32_t pageId = 0;
        if (!ReadIdAttribute(pageNode, fileName, pageId))
            continue;
        bool isVoice = false;
        if (xmlHasProp(pageNode, BAD_CAST "voice"))
            isVoice = xmlStrcasecmp(BAD_CAST ZynLib::GetXMLProperty(pageNode, "voice").c_str(), BAD_CAST "no") != 0;

        pending.clear();
        for (const xmlNode* textNode = pageNode->children; textNode; textNode = textNode->next) {
            if (!IsElement(textNode, "t"))
                continue;
            uint32_t textId = 0;
            if (!ReadIdAttribute(textNode, fileName, textId) || pending.contains(textId))
                continue;
            xmlChar* content = xmlNodeGetContent(textNode);
            if (!content)
                continue;
            const std::string_view raw(reinterpret_cast<const char*>(content));
            if (!raw.empty())
                ConvertVariantString(pending[textId], pageId, textId, raw, isVoice, isFallback);
            xmlFree(content);
        }

        TextPageTable& page = db.pages[pageId];
        page.pageId = pageId;
        page.isVoice = isVoice;
        for (auto& [textId, entry] : pending) {
            if (isVoice)
                ComputeVoiceIndexes(entry);
            const auto [stored, added] = page.texts.try_emplace(textId, std::move(entry));
            if (!added)
                stored->second = std::move(entry);   // the later file wins
        }
    }
}

namespace Vesk {

void CreateTextDatabase(int32_t language) {
    TextDB* db = TextDB::GetInstance();
    if (db)
        return;
    db = TextDB::Create();
    db->languageId = uint32_t(language);
    XMLImportTextLanguage(*db, "t/0002", true, false);
}

void LoadLanguageTexts(const ClientOptions& options) {
    TextDB* db = TextDB::GetInstance();
    if (!db)
        return;
    db->useFallbackText = options.useFallbackText.value_or(db->useFallbackText);
    db->warnOnFallbackText = options.warnOnFallbackText.value_or(db->warnOnFallbackText);
    db->highlightFallbackText = options.highlightFallbackText.value_or(db->highlightFallbackText);
    XMLImportTextLanguage(*db, "t/0001", false, false);
    XMLImportTextLanguage(*db, "t/0000", false, true);
}

}  // namespace Vesk
