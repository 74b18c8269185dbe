// zynlib/xml/xmlmanagerdocuments.cpp
// Documents: loading, validation against DTDs and schemas, saving to memory.
#include "zynlib/xml/xmlmanager.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/pathname.h"
#include "zynlib/core/smem.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlmanagerinternal.h"

using ZynLib::FileIO;

using namespace ZynLib::XMLManagerDetail;

namespace ZynLib {

bool GetXMLBoolProperty(const xmlNode* element, const char* name, bool defaultValue) {
    const std::string value = GetXMLProperty(element, name);
    if (EqualsNoCase(value, "1") || EqualsNoCase(value, "true") || EqualsNoCase(value, "yes"))
        return true;
    if (EqualsNoCase(value, "0") || EqualsNoCase(value, "false") || EqualsNoCase(value, "no"))
        return false;
    return defaultValue;
}

std::string GetXMLProperty(const xmlNode* element, const char* name) {
    if (!element || !name)
        return {};
    XMLText value(xmlGetProp(element, BAD_CAST name));
    return Text(value.get());
}

}  // namespace ZynLib

XMLDocPtr XMLManager::LoadDocument(const std::string& path, const char* ext, bool personal, int32_t verify,
                                   const char* schema, bool validate) {
    std::string name = path;
    const std::string masked = MaskFilename(name, ext, personal, 0, verify);
    XMLDocPtr doc(xmlReadFile(masked.c_str(), nullptr, kParseOptions));
    if (!doc)
        return nullptr;
    if (!ValidateLoaded(doc.get(), path, personal, schema, validate)) {
        validationFailed_ = true;
        return nullptr;
    }
    return doc;
}

bool XMLManager::ValidateLoaded(xmlDoc* doc, const std::string& path, bool personal, const char* schema,
                                bool validate) {
    if (!validate && !validationEnabled_)
        return true;
    if ((doc->intSubset || doc->extSubset) && !ValidateAgainstDTD(doc))
        return false;
    if (schema && *schema)
        return ValidateAgainstSchema(doc, schema);
    // Personal files are not checked against a schema they name themselves.
    if (personal)
        return true;
    return ValidateAgainstAutoDetectedSchema(doc, path);
}

bool XMLManager::ValidateAgainstAutoDetectedSchema(xmlDoc* doc, const std::string& path) {
    const xmlNode* root = xmlDocGetRootElement(doc);
    std::string location;
    if (root && xmlHasProp(root, BAD_CAST "schemaLocation")) {
        const std::string pairs = ZynLib::GetXMLProperty(root, "schemaLocation");
        const size_t space = pairs.rfind(' ');
        if (space == std::string::npos) {
            Debug::Error("%s() - XSD-validation failure. Invalid schemaLocation in file '%s'.",
                         "ValidateAgainstAutoDetectedSchema", path.c_str());
            return false;
        }
        location = pairs.substr(space + 1);
    } else if (root) {
        location = ZynLib::GetXMLProperty(root, "noNamespaceSchemaLocation");
    }
    if (location.empty())
        return true;
    const size_t dot = location.rfind('.');
    if (dot != std::string::npos)
        location.resize(dot);
    // Patch files name the diff schema, which is not checked here.
    if (location == "diff")
        return true;
    const std::string name = ZynLib::GetDirectoryPart(path) + "\\" + location;
    return ValidateAgainstSchema(doc, name.c_str());
}

bool XMLManager::ValidateAgainstDTD(xmlDoc* doc) {
    xmlValidCtxt* context = xmlNewValidCtxt();
    if (!context) {
        Debug::Error("XMLManager::ValidateAgainstDTD: Failed to get a new parser context.");
        return false;
    }
    const bool valid = doc && xmlValidateDocument(context, doc) == 1;
    xmlFreeValidCtxt(context);
    if (!valid)
        Debug::Error("XMLManager::ValidateAgainstDTD: Document '%s' failed validation", doc ? Text(doc->URL) : "");
    return valid;
}

bool XMLManager::ValidateAgainstSchema(xmlDoc* doc, const char* schema) {
    if (!doc || !schema) {
        Debug::Error("XMLManager::ValidateAgainstSchema(): Invalid call. Pointer to doc or xmlschema is NULL.");
        return false;
    }
    if (schema[0] == '<') {
        xmlSchemaParserCtxt* parser = xmlSchemaNewMemParserCtxt(schema, static_cast<int>(std::strlen(schema)));
        if (!parser) {
            Debug::Error("XMLManager::ValidateAgainstSchema(): Unable to create a parser context for the schema.");
            return false;
        }
        xmlSchema* parsed = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        if (!parsed) {
            Debug::Error("XMLManager::ValidateAgainstSchema(): The schema is invalid.");
            return false;
        }
        xmlSchemaValidCtxt* validator = xmlSchemaNewValidCtxt(parsed);
        if (!validator) {
            Debug::Error("XMLManager::ValidateAgainstSchema(): Unable to create a validation context for schema.");
            xmlSchemaFree(parsed);
            return false;
        }
        const int result = xmlSchemaValidateDoc(validator, doc);
        xmlSchemaFreeValidCtxt(validator);
        xmlSchemaFree(parsed);
        if (result != 0) {
            Debug::Error("XMLManager::ValidateAgainstSchema(): Document '%s' failed validation against schema - "
                         "Errorcode: %d.",
                         Text(doc->URL), result);
            return false;
        }
        return true;
    }

    xmlSchema* parsed = nullptr;
    {
        ZynLib::MutexLock lock(schemaLock_);
        auto found = schemaCache_.find(schema);
        if (found != schemaCache_.end()) {
            parsed = found->second.schema;
        } else {
            // The entry exists before the file is read: a schema that fails is not read again.
            CachedSchema& entry = schemaCache_[schema];
            std::string name = schema;
            const std::string masked = MaskFilename(name, "xsd", false);
            entry.doc = xmlReadFile(masked.c_str(), nullptr, kParseOptions);
            if (!entry.doc) {
                Debug::Error("XMLManager::ValidateAgainstSchema(): XMLSchema '%s' can not be loaded or is not "
                             "well-formed.",
                             schema);
                return false;
            }
            xmlSchemaParserCtxt* parser = xmlSchemaNewDocParserCtxt(entry.doc);
            if (!parser) {
                Debug::Error("XMLManager::ValidateAgainstSchema(): Unable to create a parser context for the schema "
                             "'%s'.",
                             schema);
                xmlFreeDoc(entry.doc);
                entry.doc = nullptr;
                return false;
            }
            entry.schema = parsed = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
            if (!parsed) {
                xmlFreeDoc(entry.doc);
                entry.doc = nullptr;
            }
        }
    }
    if (!parsed) {
        Debug::Error("XMLManager::ValidateAgainstSchema(): The schema '%s' is invalid.", schema);
        return false;
    }
    xmlSchemaValidCtxt* validator = xmlSchemaNewValidCtxt(parsed);
    if (!validator) {
        Debug::Error("XMLManager::ValidateAgainstSchema(): Unable to create a validation context for schema '%s'.",
                     schema);
        return false;
    }
    const int result = xmlSchemaValidateDoc(validator, doc);
    xmlSchemaFreeValidCtxt(validator);
    if (result != 0) {
        Debug::Error("XMLManager::ValidateAgainstSchema(): Document '%s' failed validation against schema '%s' - "
                     "Errorcode: %d.",
                     Text(doc->URL), schema, result);
        return false;
    }
    return true;
}

XMLDocPtr XMLManager::LoadDocumentFromMemory(const char* text, size_t length, const char* name, const char* schema,
                                             bool validate) {
    if (!text || length > INT_MAX) {
        Debug::Error("XMLManager::LoadDocumentFromMemory(): Invalid document '%s'.", name ? name : "");
        return nullptr;
    }
    XMLDocPtr doc(xmlReadMemory(text, static_cast<int>(length), name, nullptr, kParseOptions));
    if (!doc || (!validate && !validationEnabled_))
        return doc;
    bool valid = !(doc->intSubset || doc->extSubset) || ValidateAgainstDTD(doc.get());
    if (valid && schema && *schema)
        valid = ValidateAgainstSchema(doc.get(), schema);
    if (!valid) {
        validationFailed_ = true;
        return nullptr;
    }
    return doc;
}

XMLBufferPtr XMLManager::SaveDocumentToBuffer(const xmlDoc* doc, bool format, bool indent, const char* encoding) {
    XMLBufferPtr buffer(xmlBufferCreate());
    if (!doc || !buffer)
        return buffer;
    int options = XML_SAVE_AS_XML;
    if (format)
        options |= XML_SAVE_FORMAT;
    // libxml2 2.9 has no indent option: the thread's indentation switch decides.
    const int oldIndent = xmlIndentTreeOutput;
    xmlIndentTreeOutput = indent ? 1 : 0;
    bool ok = false;
    if (xmlSaveCtxt* save = xmlSaveToBuffer(buffer.get(), encoding, options)) {
        ok = xmlSaveDoc(save, const_cast<xmlDoc*>(doc)) >= 0;
        ok = xmlSaveClose(save) >= 0 && ok;
    }
    xmlIndentTreeOutput = oldIndent;
    if (!ok)
        xmlBufferEmpty(buffer.get());
    return buffer;
}
