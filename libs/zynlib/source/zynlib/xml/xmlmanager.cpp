// zynlib/xml/xmlmanager.cpp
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

using ZynLib::FileIO;

namespace {

// Pedantic parsing without blank text nodes; never the network. Entities stay unexpanded
// and no external DTD is read while parsing, so a file cannot pull in other data.
constexpr int kParseOptions = XML_PARSE_PEDANTIC | XML_PARSE_NOBLANKS | XML_PARSE_NONET;

constexpr std::string_view kFileScheme = "file:///";
constexpr std::string_view kPersonalScheme = "personal:///";
constexpr std::string_view kPlaceholder = "<signature/>";
constexpr int32_t kDefaultVerify = 3;

std::unique_ptr<XMLManager> g_manager;

// Only one signed output at a time: they share the crypto manager's signing digest.
struct SignedOutputSlot {
    ZynLib::Mutex lock;
    ZynLib::ConditionVariable freed;
    bool taken = false;

    void Take() {
        ZynLib::MutexLock guard(lock);
        while (taken)
            freed.Wait(lock);
        taken = true;
    }
    void Give() {
        ZynLib::MutexLock guard(lock);
        taken = false;
        freed.Broadcast();
    }
};

SignedOutputSlot& SigningSlot() {
    static SignedOutputSlot slot;
    return slot;
}

struct XMLFree {
    void operator()(void* p) const { xmlFree(p); }
};
using XMLText = std::unique_ptr<xmlChar, XMLFree>;

const char* Text(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

std::string Escape(std::string_view text, const char* extra) {
    const std::string copy(text);
    XMLText escaped(xmlURIEscapeStr(BAD_CAST copy.c_str(), BAD_CAST extra));
    return escaped ? Text(escaped.get()) : std::string();   // libxml2 answers null for ""
}

bool Unescape(std::string_view text, std::string& out) {
    if (text.empty()) {
        out.clear();
        return true;
    }
    std::unique_ptr<char, XMLFree> decoded(xmlURIUnescapeString(text.data(), static_cast<int>(text.size()), nullptr));
    if (!decoded)
        return false;
    out = decoded.get();   // the decoded text ends at its first zero byte
    return true;
}

// Decimal or "0x" hexadecimal up to the first byte that is no digit; anything else,
// a sign included (strtoull would wrap "-1" round to the largest size), is 0.
uint64_t ParseMaxSize(const std::string& value) {
    const char* text = value.c_str();
    if (!std::isdigit(static_cast<unsigned char>(text[0])))
        return 0;
    const bool hex = value.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex && !std::isxdigit(static_cast<unsigned char>(text[2])))
        return 0;
    return std::strtoull(hex ? text + 2 : text, nullptr, hex ? 16 : 10);
}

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

// --- reading key files --------------------------------------------------------------------

// A file's bytes in OpenSSL memory, wiped when dropped: key files hold secrets.
class SecretFile {
public:
    ~SecretFile() { SecureFree(data_, size_ + 1); }
    bool Read(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        bool ok = std::fseek(file, 0, SEEK_END) == 0;
        const long length = ok ? std::ftell(file) : -1;
        ok = ok && length >= 0 && length < (1 << 20) && std::fseek(file, 0, SEEK_SET) == 0;
        if (ok) {
            data_ = static_cast<char*>(OPENSSL_zalloc(static_cast<size_t>(length) + 1));
            size_ = static_cast<size_t>(length);
            ok = data_ && std::fread(data_, 1, size_, file) == size_;
        }
        std::fclose(file);
        return ok;
    }
    const char* Data() const { return data_; }
    size_t Size() const { return size_; }
    // The first line without its line break.
    size_t FirstLineLength() const {
        size_t length = 0;
        while (length < size_ && data_[length] != '\n' && data_[length] != '\r' && data_[length] != '\0')
            ++length;
        return length;
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
};

// A relative setting names a file of the personal folder, else of the game folder.
bool ReadKeyFile(const std::string& setting, SecretFile& file) {
    if (setting.empty())
        return false;
    if (setting[0] == '/')
        return file.Read(setting);
    const FileIO* fileIO = FileIO::Get();
    if (fileIO && fileIO->IsInitialised() && file.Read(fileIO->GetPersonalRoot() + setting))
        return true;
    const std::string gameRoot = fileIO && fileIO->IsInitialised() ? fileIO->GetGameRoot() : std::string("./");
    return file.Read(gameRoot + setting);
}

// --- patches ------------------------------------------------------------------------------

bool IsNamed(const xmlNode* node, const char* name) {
    return node && node->name && ZynLib::EqualsNoCase(Text(node->name), name);
}

// One evaluation of a patch's path expression; frees everything it made.
class PathQuery {
public:
    PathQuery(xmlDoc* doc, const std::string& expression) {
        context_ = xmlXPathNewContext(doc);
        if (context_)
            result_ = xmlXPathEvalExpression(BAD_CAST expression.c_str(), context_);
    }
    ~PathQuery() {
        xmlXPathFreeObject(result_);
        xmlXPathFreeContext(context_);
    }
    bool HasContext() const { return context_ != nullptr; }
    xmlXPathObject* Result() const { return result_; }

private:
    xmlXPathContext* context_ = nullptr;
    xmlXPathObject* result_ = nullptr;
};

class PatchApplier {
public:
    PatchApplier(xmlDoc* base, const std::string& patchName, uint32_t extension)
        : base_(base), file_(patchName), tag_(std::to_string(extension)) {}

    void ApplyDiff(xmlNode* diffRoot) {
        for (xmlNode* op = diffRoot->children; op; op = op->next)
            if (op->type == XML_ELEMENT_NODE)
                ApplyOperation(op);
    }

    void Merge(xmlNode* baseRoot, xmlNode* patchRoot) {
        for (xmlAttr* attr = patchRoot->properties; attr; attr = attr->next) {
            if (attr->ns)
                continue;
            XMLText value(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr)));
            xmlNewProp(baseRoot, attr->name, value.get());
        }
        for (xmlNode* child = patchRoot->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                xmlAddChild(baseRoot, TaggedCopy(child));
            } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                xmlNodeAddContent(baseRoot, child->content);
            }
        }
    }

private:
    // The element copied into the base, marked with the extension that supplied it.
    xmlNode* TaggedCopy(xmlNode* element) {
        xmlSetProp(element, BAD_CAST "xxi", BAD_CAST tag_.c_str());
        return xmlDocCopyNode(element, base_, 1);
    }

    void PathMessage(const char* text, const std::string& path, const char* tail) const {
        std::string format = text;
        format += " in %s file '%s'.%s";
        Debug::Error(format.c_str(), path.c_str(), "patch", file_.c_str(), tail);
    }

    bool Condition(const std::string& expression, bool silent) const {
        PathQuery query(base_, expression);
        if (!query.HasContext()) {
            if (!silent)
                PathMessage("Unable to create evaluation context for path '%s'", expression, " Assuming condition true.");
            return true;
        }
        if (!query.Result()) {
            if (!silent)
                PathMessage("Unable to evaluate xpath expression for path '%s'", expression, " Assuming condition true.");
            return true;
        }
        return xmlXPathCastToBoolean(query.Result()) != 0;
    }

    void ApplyOperation(xmlNode* op) {
        const char* name = Text(op->name);
        if (!IsNamed(op, "add") && !IsNamed(op, "replace") && !IsNamed(op, "remove")) {
            Debug::Error("Unknown node '%s' in XML patch file '%s'. Skipping node.", name, file_.c_str());
            return;
        }
        std::string sel, type, pos;
        bool silent = false;
        bool condition = true;
        // Attributes in document order: a "silent" after "if" does not quiet that "if".
        for (xmlAttr* attr = op->properties; attr; attr = attr->next) {
            XMLText value(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr)));
            const std::string text = Text(value.get());
            const std::string_view key = Text(attr->name);
            if (ZynLib::EqualsNoCase(key, "sel"))
                sel = text;
            else if (ZynLib::EqualsNoCase(key, "type"))
                type = text;
            else if (ZynLib::EqualsNoCase(key, "pos"))
                pos = text;
            else if (ZynLib::EqualsNoCase(key, "silent"))
                silent = ZynLib::GetXMLBoolProperty(op, Text(attr->name), silent);
            else if (ZynLib::EqualsNoCase(key, "if"))
                condition = Condition(text, silent);
        }
        if (sel.empty()) {
            Debug::Error("Missing 'sel' attribute in '%s' node in patch file '%s'. Skipping node.", name,
                         file_.c_str());
            return;
        }
        if (!condition)
            return;

        xmlNode* target = nullptr;
        {
            // The query is gone before the document changes: freeing its node set reads the nodes.
            PathQuery query(base_, sel);
            const char* failure = nullptr;
            if (!query.HasContext())
                failure = "Unable to create evaluation context for path '%s'";
            else if (!query.Result())
                failure = "Unable to evaluate xpath expression for path '%s'";
            else if (query.Result()->type != XPATH_NODESET || xmlXPathNodeSetIsEmpty(query.Result()->nodesetval))
                failure = "No matching node for path '%s'";
            else if (query.Result()->nodesetval->nodeNr > 1)
                failure = "Multiple matching nodes for path '%s'";
            else if (query.Result()->nodesetval->nodeTab[0]->type == XML_NAMESPACE_DECL)
                failure = "No matching node for path '%s'";   // a copy that dies with the query
            if (failure) {
                if (!silent)
                    PathMessage(failure, sel, " Skipping node.");
                return;
            }
            target = query.Result()->nodesetval->nodeTab[0];
        }
        if (IsNamed(op, "remove"))
            Remove(target);
        else
            Insert(op, target, sel, type, pos, IsNamed(op, "replace"));
    }

    void Remove(xmlNode* target) {
        switch (target->type) {
        case XML_ATTRIBUTE_NODE:
            xmlRemoveProp(reinterpret_cast<xmlAttr*>(target));
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (target->parent && target->parent->type == XML_ELEMENT_NODE)
                xmlNodeSetContent(target->parent, nullptr);
            break;
        case XML_ELEMENT_NODE:
            xmlUnlinkNode(target);
            xmlFreeNode(target);
            break;
        default:
            break;
        }
    }

    void Insert(xmlNode* op, xmlNode* target, const std::string& sel, const std::string& type, const std::string& pos,
                bool replace) {
        const bool attributeType = !type.empty() && type[0] == '@';
        xmlNode* inserted = nullptr;
        for (xmlNode* child = op->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                if (inserted) {
                    inserted = xmlAddNextSibling(inserted, TaggedCopy(child));
                } else if (replace) {
                    inserted = ReplaceTarget(target, child, sel);
                    if (inserted)
                        target = inserted;   // the old target is freed; later children see the new one
                } else if (attributeType) {
                    Debug::Error("Cannot add a node as an attribute '%s' for path '%s' node in patch file '%s'. "
                                 "Skipping node.",
                                 type.c_str(), sel.c_str(), file_.c_str());
                } else {
                    inserted = AddElement(target, child, sel, pos);
                }
            } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                target = InsertText(target, child->content, sel, type, replace, attributeType);
            }
        }
    }

    xmlNode* AddElement(xmlNode* target, xmlNode* child, const std::string& sel, const std::string& pos) {
        const bool asChild = pos.empty() || ZynLib::EqualsNoCase(pos, "prepend");
        const bool asSibling = ZynLib::EqualsNoCase(pos, "before") || ZynLib::EqualsNoCase(pos, "after");
        if (!asChild && !asSibling) {
            Debug::Error("Invalid pos attribute '%s' for path '%s' node in patch file '%s'. Skipping node.",
                         pos.c_str(), sel.c_str(), file_.c_str());
            return nullptr;
        }
        // Children go into elements only, siblings only beside an element's children: a
        // second root or an element inside text would make the document malformed.
        const bool fits = asChild ? target->type == XML_ELEMENT_NODE
                                  : target->parent && target->parent->type == XML_ELEMENT_NODE;
        if (!fits) {
            Debug::Error("Cannot add a node at '%s' for path '%s' node in patch file '%s'. Skipping node.",
                         pos.c_str(), sel.c_str(), file_.c_str());
            return nullptr;
        }
        xmlNode* copy = TaggedCopy(child);
        if (pos.empty())
            return xmlAddChild(target, copy);
        if (ZynLib::EqualsNoCase(pos, "prepend"))
            return target->children ? xmlAddPrevSibling(target->children, copy) : xmlAddChild(target, copy);
        if (ZynLib::EqualsNoCase(pos, "before"))
            return xmlAddPrevSibling(target, copy);
        return xmlAddNextSibling(target, copy);
    }

    xmlNode* ReplaceTarget(xmlNode* target, xmlNode* child, const std::string& sel) {
        if (target->type != XML_ELEMENT_NODE && target->type != XML_COMMENT_NODE) {
            Debug::Error("Cannot replace a node with an attribute or text for path '%s' node in patch file '%s'. "
                         "Skipping node.",
                         sel.c_str(), file_.c_str());
            return nullptr;
        }
        if (!target->parent) {
            Debug::Error("Cannot replace root node for path '%s' node in patch file '%s'. Skipping node.", sel.c_str(),
                         file_.c_str());
            return nullptr;
        }
        xmlNode* copy = TaggedCopy(child);
        xmlReplaceNode(target, copy);
        xmlFreeNode(target);
        return copy;
    }

    // Returns the node that stands for the target afterwards (a text target is replaced).
    xmlNode* InsertText(xmlNode* target, const xmlChar* text, const std::string& sel, const std::string& type,
                        bool replace, bool attributeType) {
        if (!replace) {
            if (attributeType) {
                if (target->type == XML_ELEMENT_NODE && type.size() > 1)
                    xmlSetProp(target, BAD_CAST type.c_str() + 1, text);
            } else if (target->type == XML_ELEMENT_NODE) {
                xmlNodeAddContent(target, text);
            }
            return target;
        }
        if (target->type == XML_ATTRIBUTE_NODE) {
            xmlNodeSetContent(target, text);
            return target;
        }
        if ((target->type == XML_TEXT_NODE || target->type == XML_CDATA_SECTION_NODE) && target->parent &&
            target->parent->type == XML_ELEMENT_NODE) {
            xmlNode* parent = target->parent;
            xmlNodeSetContent(parent, text);   // frees the old text node
            return parent->children ? parent->children : parent;
        }
        Debug::Error("Cannot replace a node as an attribute or text for path '%s' node in patch file '%s'. "
                     "Skipping node.",
                     sel.c_str(), file_.c_str());
        return target;
    }

    xmlDoc* base_;
    const std::string& file_;
    std::string tag_;
};

}  // namespace

// --- the output of masked names -----------------------------------------------------------

struct XMLManager::OutputContext {
    std::string path;
    std::string tempPath;   // written first and renamed into place, so a failed save keeps the old file
    bool personal = false;
    bool gz = false;
    bool sign = false;
    FILE* file = nullptr;
    gzFile gzStream = nullptr;
    bool signatureSeen = false;
    std::string pending;    // bytes not yet signed: the placeholder may straddle two chunks
    std::string heldBack;   // from the placeholder on, kept until close
    CryptoManager* signer = nullptr;
    bool failed = false;       // some step failed: close reports it
    bool writeFailed = false;  // the file's bytes are incomplete: it must not replace the old one
    bool abandoned = false;    // the document's writer failed: it must not replace the old one either

    ~OutputContext() {
        if (sign)
            SigningSlot().Give();
    }

    bool Open() {
        FileIO* fileIO = FileIO::Get();
        if (!fileIO || !fileIO->IsInitialised()) {
            Debug::Error("XMLManager::OutputOpenCallback(): Failed to create file for writing: %s", path.c_str());
            return false;
        }
        tempPath = path + ".tmp";
        if (gz) {
            const std::string full = fileIO->GetFullPath(tempPath, personal);
            gzStream = gzopen(full.c_str(), "wb");
            if (!gzStream)
                Debug::Error("GZOpenForWriting(%s): Error %d '%s'", path.c_str(), errno, std::strerror(errno));
            return gzStream != nullptr;
        }
        file = fileIO->FOpenForWriting(tempPath, false, true, personal, 0);
        return file != nullptr;
    }

    bool WriteBytes(const char* bytes, size_t length) {
        if (length == 0)
            return true;
        bool ok = true;
        if (gzStream)
            ok = gzfwrite(bytes, 1, length, gzStream) != 0;
        else if (file)
            ok = std::fwrite(bytes, length, 1, file) == 1;
        if (!ok)
            writeFailed = failed = true;
        return ok;
    }

    // Closes the file and puts it in place of the old one when every byte was written.
    void Finish() {
        if (gzStream && gzclose(gzStream) != Z_OK)
            writeFailed = true;
        if (file && std::fclose(file) != 0)
            writeFailed = true;
        gzStream = nullptr;
        file = nullptr;
        FileIO* fileIO = FileIO::Get();
        if (!fileIO || tempPath.empty())
            return;
        if (writeFailed) {
            Debug::Error("XMLManager::OutputCloseCallback(): Failed to write the file: %s", path.c_str());
            fileIO->RemoveFile(tempPath, personal, 0);
            failed = true;
        } else if (abandoned) {
            Debug::Error("XMLManager::OutputCloseCallback(): The document was not completed; the file is kept as it "
                         "was: %s",
                         path.c_str());
            fileIO->RemoveFile(tempPath, personal, 0);
            failed = true;
        } else if (!fileIO->RenameFile(tempPath, path, personal, 0)) {
            Debug::Error("XMLManager::OutputCloseCallback(): Failed to replace the file: %s", path.c_str());
            fileIO->RemoveFile(tempPath, personal, 0);
            failed = true;
        }
    }
};

namespace ZynLib {

bool XMLOutputWriteCallback(XMLManager::OutputContext* context, const char* bytes, size_t length) {
    if (!context->signer)
        return context->WriteBytes(bytes, length);
    if (context->signatureSeen) {
        context->heldBack.append(bytes, length);
        return true;
    }
    std::string& pending = context->pending;
    pending.append(bytes, length);
    size_t ready = pending.size();
    const size_t at = pending.find(kPlaceholder);
    if (at != std::string::npos) {
        context->signatureSeen = true;
        context->heldBack.assign(pending, at);
        pending.resize(at);
        ready = at;
    } else {
        // The bytes that may begin a placeholder wait for the next chunk.
        ready -= std::min(pending.size(), kPlaceholder.size() - 1);
    }
    if (!context->signer->SignDataChunkUpdate(pending.data(), ready)) {
        Debug::Error("ZynLib::XMLOutputWriteCallback(): Signature update failed for file '%s'", context->path.c_str());
        context->signer = nullptr;
        context->failed = true;
        // The rest goes out unsigned and complete; refusing the bytes would cut the document short.
        pending += context->heldBack;
        context->heldBack.clear();
        context->signatureSeen = false;
        ready = pending.size();
    }
    const bool written = context->WriteBytes(pending.data(), ready);
    pending.erase(0, ready);
    return written;
}

void XMLOutputCloseCallback(XMLManager::OutputContext* context) {
    if (!context->sign)
        return;
    CryptoManager* signer = context->signer;
    context->signer = nullptr;
    std::string& held = context->heldBack;
    if (!signer) {
        context->WriteBytes(context->pending.data(), context->pending.size());
    } else if (!context->signatureSeen) {
        context->failed = true;
        Debug::Error("ZynLib::XMLOutputCloseCallback(): Signature requested for file '%s' but there was no signature node",
                     context->path.c_str());
        context->WriteBytes(context->pending.data(), context->pending.size());
    } else {
        const size_t at = held.find(kPlaceholder);
        held.erase(at, kPlaceholder.size());
        const bool updated = signer->SignDataChunkUpdate(held.data(), held.size());
        const char* signature = updated ? signer->SignDataChunkFinish() : nullptr;
        if (!updated) {
            context->failed = true;
            Debug::Error("ZynLib::XMLOutputCloseCallback(): Signature update failed for file '%s'",
                         context->path.c_str());
        } else if (!signature) {
            context->failed = true;
            Debug::Error("ZynLib::XMLOutputCloseCallback(): Signature construction failed for file '%s'",
                         context->path.c_str());
        } else {
            held.insert(at, std::string("<signature>") + signature + "</signature>");
        }
    }
    context->pending.clear();
    context->WriteBytes(held.data(), held.size());
    held.clear();
}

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

// --- keys ---------------------------------------------------------------------------------

void XMLManager::SetUpCryptoManager() {
    cryptoManager_.reset();
    auto manager = std::make_unique<CryptoManager>();

    SecretFile phraseFile, privateKey, publicKey;
    const bool havePhrase = ReadKeyFile(keySettings_.passPhrase, phraseFile);
    const bool havePrivate = ReadKeyFile(keySettings_.privateKey, privateKey);
    const bool havePublic = ReadKeyFile(keySettings_.publicKey, publicKey);
    if (!havePhrase && !havePrivate && !havePublic) {
        // An installation without keys (the bundled content has none) is not broken: it
        // only cannot sign, so one warning in the XML category says so rather than an
        // error per file; a signed save then reports its own failure.
        if (Debug::IsEnabled(Debug::Cat::XML))
            Debug::Print(Debug::Cat::XML, Debug::LevelWarning,
                         "XMLManager::SetUpCryptoManager(): No signing key installed ('%s'): signed files cannot be "
                         "written and embedded signatures not checked",
                         keySettings_.privateKey.c_str());
        cryptoManager_ = std::move(manager);
        return;
    }

    const size_t phraseLength = havePhrase ? phraseFile.FirstLineLength() : 0;
    if (!havePhrase)
        Debug::Error("XMLManager::SetUpCryptoManager(): Failed to read the pass phrase file '%s'",
                     keySettings_.passPhrase.c_str());
    CryptoString phrase(std::max<size_t>(phraseLength, 17));
    if (phraseLength)
        phrase.AddString(phraseFile.Data(), phraseLength);

    if (!havePrivate) {
        Debug::Error("XMLManager::SetUpCryptoManager(): Failed to read the signing key '%s'",
                     keySettings_.privateKey.c_str());
    } else if (!manager->SetPrivateKey(privateKey.Data(), privateKey.Size(), &phrase)) {
        Debug::Error("XMLManager::SetUpCryptoManager(): Failed to decode the signing key '%s' - %s",
                     keySettings_.privateKey.c_str(), OpenSSLErrorText());
    } else {
        const char* error =
            havePublic ? manager->SetPublicKey(publicKey.Data(), publicKey.Size()) : "the file could not be read";
        if (error && *error)
            Debug::Error("XMLManager::SetUpCryptoManager(): Failed to decode the public key '%s' - %s",
                         keySettings_.publicKey.c_str(), error);
        manager->SetReady(!error || !*error);
    }
    phrase.Release();
    cryptoManager_ = std::move(manager);
}

int XMLManager::VerifyEmbeddedSignature(const char* fileName, bool preferGz) {
    if (!cryptoManager_)
        return -4;
    if (!fileName || !FileIO::Get() || !FileIO::Get()->IsInitialised()) {
        Debug::Error("XMLManager::VerifyEmbeddedSignature(): Failed to open the file: %s", fileName ? fileName : "");
        return -1;
    }
    const ZynLib::FileInfo info = FileIO::FindFile(fileName, GetExtensionList(!preferGz), 0, true, true, true);
    FileIO::RequestInfo request = FileIO::RequestInfo::FromFileInfo(info);
    FileIO::RequestPtr handle;
    FileIO::LoadFile(handle, request);
    FileIO::ResultData data;
    const uint32_t result = FileIO::WaitForResult(handle, &data);
    if (result > FileIO::ResultSignatureFailed) {
        ZynLib::FreeRequestData(data);
        Debug::Error("XMLManager::VerifyEmbeddedSignature(): Failed to open the file: %s", fileName);
        return -1;
    }
    const int verified = data.data && data.size ? cryptoManager_->VerifySignatureElement(
                                                      static_cast<const char*>(data.data), data.size)
                                                : -2;
    ZynLib::FreeRequestData(data);
    return verified;
}

// --- masked names -------------------------------------------------------------------------

std::string XMLManager::MaskFilename(std::string& path, const char* ext, bool personal, uint64_t maxSize,
                                     int32_t verify, bool sign, bool useThread, bool async) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::string masked(personal ? kPersonalScheme : kFileScheme);
    masked += Escape(path, "/");
    masked += "?ext=";
    masked += Escape(ext ? ext : "", "");
    if (maxSize != 0) {
        char size[32];
        std::snprintf(size, sizeof(size), "0x%llx", static_cast<unsigned long long>(maxSize));
        masked += "&maxsize=";
        masked += Escape(size, "");
    }
    if (verify != kDefaultVerify)
        masked += "&verify=" + std::to_string(verify);
    if (sign)
        masked += "&sign=";
    if (useThread)
        masked += async ? "&usethread=async" : "&usethread=";
    return masked;
}

bool XMLManager::UnmaskFilename(const char* masked, FileOptions& options) {
    std::string_view name = masked ? masked : "";
    if (name.size() > 7 && name.substr(0, kFileScheme.size()) == kFileScheme) {
        options.personal = false;
        name.remove_prefix(kFileScheme.size());
    } else if (name.size() >= kPersonalScheme.size() && name.substr(0, kPersonalScheme.size()) == kPersonalScheme) {
        options.personal = true;
        name.remove_prefix(kPersonalScheme.size());
    } else {
        Debug::Error("XMLManager::UnmaskFilename(): The provided filename '%s' does neither begin with file:/// nor "
                     "with personal:///.",
                     masked ? masked : "");
        return false;
    }
    options.gz = false;
    options.verify = kDefaultVerify;
    options.maxSize = 0;
    options.sign = options.useThread = options.async = false;

    const std::string schemeless(name);
    const size_t question = name.find('?');
    if (question != std::string_view::npos) {
        std::string_view rest = name.substr(question + 1);
        while (!rest.empty()) {
            const size_t amp = rest.find('&');
            const std::string_view segment = rest.substr(0, amp);
            const size_t equals = segment.find('=');
            if (equals == std::string_view::npos) {
                if (rest.find('=') == std::string_view::npos)
                    break;
            } else {
                std::string key, value;
                if (!Unescape(segment.substr(0, equals), key)) {
                    Debug::Error("XMLManager::UnmaskFilename(): Failed to unescape key '%s' in filename '%s'.",
                                 std::string(segment.substr(0, equals)).c_str(), schemeless.c_str());
                    return false;
                }
                if (!Unescape(segment.substr(equals + 1), value)) {
                    Debug::Error("XMLManager::UnmaskFilename(): Failed to unescape value '%s' for key '%s' in "
                                 "filename '%s'.",
                                 std::string(segment.substr(equals + 1)).c_str(), key.c_str(), schemeless.c_str());
                    return false;
                }
                if (key == "ext")
                    options.ext = value;
                else if (key == "maxsize")
                    options.maxSize = ParseMaxSize(value);
                else if (key == "verify")
                    options.verify = ZynLib::ParseInt32(value.c_str(), 0, ';');
                else if (key == "sign")
                    options.sign = true;
                else if (key == "usethread") {
                    options.useThread = true;
                    options.async = value == "async";
                }
            }
            if (amp == std::string_view::npos)
                break;
            rest.remove_prefix(amp + 1);
        }
        name = name.substr(0, question);
    }
    if (!Unescape(name, options.path)) {
        Debug::Error("XMLManager::UnmaskFilename(): Failed to unescape filename '%s'.", std::string(name).c_str());
        return false;
    }
    // Checked after unescaping, so that "%2e%2e" is the ".." it decodes to. Names come from
    // documents too (schema and DTD references), and the path is below a root by definition.
    if (ZynLib::LeavesFolder(options.path)) {
        Debug::Error("XMLManager::UnmaskFilename(): The path '%s' of filename '%s' leads outside its folder.",
                     options.path.c_str(), masked);
        return false;
    }
    options.gz = ZynLib::EndsWith(options.path, ".gz");
    return true;
}

// --- libxml2 callbacks --------------------------------------------------------------------

namespace {

struct InputContext {
    FileIO::ResultData content;
    uint64_t position = 0;

    ~InputContext() { ZynLib::FreeRequestData(content); }
};

}  // namespace

int XMLManager::MatchCallback(const char* name) {
    if (!name)
        return 0;
    const std::string_view text(name);
    return (text.size() > kFileScheme.size() - 1 && text.substr(0, kFileScheme.size()) == kFileScheme) ||
           (text.size() > kPersonalScheme.size() - 1 && text.substr(0, kPersonalScheme.size()) == kPersonalScheme);
}

void* XMLManager::InputOpenCallback(const char* name) {
    FileOptions options;
    if (!UnmaskFilename(name, options)) {
        Debug::Error("XMLManager::InputOpenCallback(): Failed to unmask the filename: %s", name ? name : "");
        return nullptr;
    }
    if (!FileIO::Get() || !FileIO::Get()->IsInitialised()) {
        Debug::Error("XMLManager::InputOpenCallback(): Failed to open the file: %s", options.path.c_str());
        return nullptr;
    }
    // A mode outside 0-4 is no way to turn the check off: it checks as a name without one does.
    const uint32_t verify = static_cast<uint32_t>(options.verify >= 0 && options.verify <= 4 ? options.verify
                                                                                             : kDefaultVerify);
    FileIO::RequestInfo request = FileIO::MakeLookupRequest(options.path, options.ext, options.personal, verify);
    if (options.maxSize) {
        request.size = options.maxSize;
        if (request.flags & FileIO::Gzip)
            request.flags |= FileIO::PartialGzip;
    }
    auto context = std::make_unique<InputContext>();
    FileIO::RequestPtr handle;
    FileIO::LoadFile(handle, request);
    const uint32_t result = FileIO::WaitForResult(handle, &context->content);
    if (result > FileIO::ResultSignatureFailed) {
        Debug::Error("XMLManager::InputOpenCallback(): Failed to open the file: %s", options.path.c_str());
        return nullptr;
    }
    return context.release();
}

int XMLManager::InputReadCallback(void* context, char* buffer, int length) {
    if (length < 0) {
        Debug::Error("XMLManager::InputReadCallback(): Invalid call. Specified len '%d' is negative.", length);
        return -1;
    }
    auto* input = static_cast<InputContext*>(context);
    if (input && input->position >= input->content.size)
        return 0;
    if (!input || !buffer || !input->content.data) {
        if (buffer)
            std::memset(buffer, 0, static_cast<size_t>(length));
        errno = EINVAL;
        Debug::Error("ZynLib::XMLInputReadCallback(): Error reading the data. Errorcode: %d", EINVAL);
        return -1;
    }
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(length), input->content.size - input->position);
    std::memcpy(buffer, static_cast<const char*>(input->content.data) + input->position, count);
    input->position += count;
    return static_cast<int>(count);
}

int XMLManager::InputCloseCallback(void* context) {
    std::unique_ptr<InputContext> owned(static_cast<InputContext*>(context));
    return 1;
}

void* XMLManager::OutputOpenCallback(const char* name) {
    FileOptions options;
    if (!UnmaskFilename(name, options)) {
        Debug::Error("XMLManager::OutputOpenCallback(): Failed to unmask the filename: %s", name ? name : "");
        return nullptr;
    }
    auto context = std::make_unique<OutputContext>();
    context->path = options.path;
    context->personal = options.personal;
    context->gz = options.gz;
    if (options.sign) {
        SigningSlot().Take();
        context->sign = true;
        XMLManager* manager = Get();
        CryptoManager* signer = manager ? manager->GetCryptoManager() : nullptr;
        if (signer && signer->SignDataChunkInit()) {
            context->signer = signer;
        } else {
            // Written unsigned; the close reports the failure.
            Debug::Error("XMLManager::OutputOpenCallback(): Signature initialization failed for file '%s'",
                         context->path.c_str());
            context->failed = true;
        }
    }
    if (!context->Open())
        return nullptr;
    return context.release();
}

int XMLManager::OutputWriteCallback(void* context, const char* buffer, int length) {
    if (length <= 0)
        return length;
    auto* output = static_cast<OutputContext*>(context);
    return ZynLib::XMLOutputWriteCallback(output, buffer, static_cast<size_t>(length)) ? length : -1;
}

int XMLManager::OutputCloseCallback(void* context) {
    std::unique_ptr<OutputContext> output(static_cast<OutputContext*>(context));
    if (!output)
        return 0;
    ZynLib::XMLOutputCloseCallback(output.get());
    output->Finish();
    return output->failed ? -1 : 0;
}

void XMLManager::AbandonOutput(void* context) {
    if (context)
        static_cast<OutputContext*>(context)->abandoned = true;
}

// --- documents ----------------------------------------------------------------------------

void XMLManager::FindFiles(PatchList& patches, const char* fileName, bool personal, bool alwaysOnOnly, bool gzFirst,
                           bool numbered, bool includeOnlineExtension) const {
    if (!fileName || !FileIO::Get())
        return;
    const char* extensions = GetExtensionList(!gzFirst);
    // The first missing number ends the parts: a later one is an orphan, not a part.
    for (int number = 1; numbered; ++number) {
        std::string name = std::string(fileName) + "_" + std::to_string(number);
        if (!FileIO::FindFile(name, extensions, 0, personal, true, true).found)
            break;
        patches.push_back({std::move(name), personal, 0});
    }
    // Files of the personal folder have no extension variants.
    if (personal || !fileVariantFinder_)
        return;
    fileVariantFinder_(patches, fileName, extensions, alwaysOnOnly, includeOnlineExtension);
}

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

XMLDocPtr XMLManager::LoadWithPatches(const char* fileName, const char* ext, bool personal, const PatchList& patches,
                                      int32_t verify, const char* schema, bool validate) {
    const std::string baseName = fileName ? fileName : "";
    XMLDocPtr base = LoadDocument(baseName, ext, personal, verify, schema, validate);
    if (!base || patches.empty() || !xmlDocGetRootElement(base.get()))
        return base;
    for (const PatchFile& patchFile : patches) {
        XMLDocPtr patch = LoadDocument(patchFile.name, ext, patchFile.personal, verify, schema, validate);
        if (!patch) {
            Debug::Error("Error loading from XML merge/patch file '%s'. Check the log for further information. "
                         "Skipping file.",
                         patchFile.name.c_str());
            continue;
        }
        xmlNode* patchRoot = xmlDocGetRootElement(patch.get());
        if (!patchRoot) {
            Debug::Error("Root node is missing in file '%s' while loading '%s'. Skipping file.",
                         patchFile.name.c_str(), baseName.c_str());
            continue;
        }
        // Re-read each time: a patch may have removed or replaced the root.
        xmlNode* baseRoot = xmlDocGetRootElement(base.get());
        PatchApplier applier(base.get(), patchFile.name, patchFile.extension);
        if (IsNamed(patchRoot, "diff")) {
            applier.ApplyDiff(patchRoot);
        } else if (baseRoot && baseRoot->name && IsNamed(patchRoot, Text(baseRoot->name))) {
            applier.Merge(baseRoot, patchRoot);
        } else {
            Debug::Error("Root node name '%s' in file '%s' is not 'diff' for patch file or '%s' for merge file while "
                         "loading '%s'. Skipping file.",
                         patchRoot->name ? Text(patchRoot->name) : "(none)", patchFile.name.c_str(),
                         baseRoot && baseRoot->name ? Text(baseRoot->name) : "(none)", baseName.c_str());
        }
    }
    return base;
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
