// zynlib/xml/xmlmanager.cpp
// The manager: its life, libxml2's memory and error reports.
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

namespace {

std::unique_ptr<XMLManager> g_manager;
void ErrorCallback(void*, xmlErrorPtr error) {
    if (!error) {
        Debug::Error("LIBXML2 error: unknown error occurred");
        return;
    }
    if (error->level <= XML_ERR_WARNING)
        return;
    std::string text = "LIBXML2: ";
    text += error->file ? error->file : "";
    text += " line " + std::to_string(error->line) + ", error " + std::to_string(error->code) + ": ";
    text += error->message ? error->message : "unknown error";
    for (const char* extra : {error->str1, error->str2, error->str3})
        if (extra)
            text += extra;
    Debug::Error("%s", text.c_str());
}

// --- libxml2's memory ---------------------------------------------------------------------

constexpr uint32_t kXmlAlignment = 16;

void* XmlAllocate(size_t size) { return SMem::Allocate(size, kXmlAlignment); }

void* XmlReallocate(void* block, size_t size) {
    return SMem::Reallocate(block, size, MemCategory(22), "XmlRealloc", 1, kXmlAlignment);
}

void XmlFree(void* block) {
    if (block)
        SMem::Free(block);
}

char* XmlDuplicate(const char* text) { return ZynLib::DuplicateText(nullptr, text); }

// Once per process, before the first parser of the manager: a block must be freed by the
// allocator that made it, so whatever libxml2 set up with the C allocator before (tools
// and tests may parse without a manager) is cleaned up first, and the hooks then stay for
// the rest of the process, also across a Destroy and a new Create.
void RouteMemoryToEngine() {
    static bool routed = false;
    if (routed)
        return;
    routed = true;
    xmlCleanupParser();
    xmlMemSetup(XmlFree, XmlAllocate, XmlReallocate, XmlDuplicate);
}

}  // namespace

// --- the manager --------------------------------------------------------------------------

XMLManager* XMLManager::Create(const KeySettings& keys, bool enableValidation) {
    if (g_manager)
        return g_manager.get();
    RouteMemoryToEngine();
    g_manager = std::make_unique<XMLManager>(Token{});
    XMLManager& manager = *g_manager;
    xmlInitParser();
    // No catalogs: their system-wide files would be looked for through the masked names.
    xmlCatalogSetDefaults(XML_CATA_ALLOW_NONE);
    PrepareThread();
    // Only masked names may be opened: libxml2 never touches the file system or the network itself.
    xmlCleanupInputCallbacks();
    xmlCleanupOutputCallbacks();
    if (xmlRegisterInputCallbacks(MatchCallback, InputOpenCallback, InputReadCallback, InputCloseCallback) == -1)
        Debug::Error("XMLManager: failed to register input callbacks.");
    else if (xmlRegisterOutputCallbacks(MatchCallback, OutputOpenCallback, OutputWriteCallback, OutputCloseCallback) ==
             -1)
        Debug::Error("XMLManager: failed to register output callbacks.");
    else
        manager.initialised_ = true;
    manager.keySettings_ = keys;
    if (manager.initialised_) {
        manager.SetUpCryptoManager();
        manager.validationEnabled_ = enableValidation;
    }
    return &manager;
}

XMLManager* XMLManager::Create() { return Create(KeySettings(), false); }

void XMLManager::Destroy() {
    if (!g_manager)
        return;
    g_manager.reset();
    xmlCleanupParser();
}

XMLManager* XMLManager::Get() { return g_manager.get(); }

XMLManager::XMLManager(Token) {}

XMLManager::~XMLManager() {
    ZynLib::MutexLock lock(schemaLock_);
    for (auto& [name, schema] : schemaCache_) {
        xmlSchemaFree(schema.schema);
        xmlFreeDoc(schema.doc);
    }
    schemaCache_.clear();
}

void XMLManager::PrepareThread() { xmlSetStructuredErrorFunc(nullptr, ErrorCallback); }
