// zynlib/xml/xmlmanager.h
#pragma once
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zynlib/io/cryptomanager.h"
#include "zynlib/core/mutex.h"

// Owners of libxml2 objects handed out by the XML manager.
struct XMLDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XMLBufferFree {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
using XMLDocPtr = std::unique_ptr<xmlDoc, XMLDocFree>;
using XMLBufferPtr = std::unique_ptr<xmlBuffer, XMLBufferFree>;

// Where libxml2 meets the engine: masked file names whose input and output go through the
// file layer, whole-document loading with validation and patches, and the crypto manager
// that signs and verifies the XML files the game writes. One per process.
class XMLManager {
public:
    // A file that amends a loaded document: a numbered part file or an extension's patch.
    struct PatchFile {
        std::string name;         // relative path without extension
        bool personal = false;    // lies below the personal folder
        uint32_t extension = 0;   // 1-based extension number, 0 for the base game's part files
    };
    using PatchList = std::vector<PatchFile>;

    // What a masked file name says (UnmaskFilename).
    struct FileOptions {
        std::string path;        // relative path, unescaped, "/" as separator
        std::string ext;         // space-separated extensions without dots
        bool personal = false;
        uint64_t maxSize = 0;    // bytes to read, 0 for the whole file
        bool gz = false;         // the path ends with ".gz": written gzip-compressed
        int32_t verify = 3;      // signature-check mode of the file layer
        bool sign = false;       // output only: fill the "<signature/>" placeholder
        bool useThread = false;  // output only: write on a writer job
        bool async = false;      // output only: also open the file on that job
    };

    // Files holding the signing key pair and its pass phrase: settings of the installation,
    // never part of the source tree. A relative path is looked for in the personal folder
    // (once the file layer is initialised), then in the game folder.
    struct KeySettings {
        std::string publicKey = "keys/xmlsign-public.pem";     // PEM SubjectPublicKeyInfo
        std::string privateKey = "keys/xmlsign-private.pem";   // PEM RSA key, encrypted with the pass phrase
        std::string passPhrase = "keys/xmlsign-passphrase";    // the pass phrase, first line of the file
    };

    // Start-up, before any XML file is read: routes libxml2's memory to the engine allocator
    // (once per process), initialises libxml2, routes its errors to the log and replaces its
    // file handlers (and catalogs) by the masked-name callbacks. A failed registration is
    // logged; the manager then exists but opens no masked names and sets up no keys. Otherwise
    // the signing keys are read from the files `keys` names (SetUpCryptoManager) and
    // `enableValidation` (the option "enablexmlvalidation") makes every whole-document load
    // validate. Returns the manager (the existing one, unchanged, when called twice).
    static XMLManager* Create(const KeySettings& keys, bool enableValidation);
    // Create with the default key files and validation off.
    static XMLManager* Create();
    // Shutdown: frees the schemas and the crypto manager and cleans libxml2 up.
    static void Destroy();
    // The manager, or null before Create and after Destroy.
    static XMLManager* Get();

    // Only Create makes a manager: the token cannot be made outside the class.
    class Token {
        friend class XMLManager;
        explicit Token() = default;
    };
    explicit XMLManager(Token);
    ~XMLManager();
    XMLManager(const XMLManager&) = delete;
    XMLManager& operator=(const XMLManager&) = delete;

    bool IsInitialised() const { return initialised_; }
    // Set at start-up by "enablexmlvalidation": every whole-document load validates.
    void SetValidationEnabled(bool enabled) { validationEnabled_ = enabled; }
    bool IsValidationEnabled() const { return validationEnabled_; }
    // Set when a validation failed; stays set until cleared.
    bool HasValidationFailed() const { return validationFailed_; }
    void ClearValidationFailure() { validationFailed_ = false; }

    // The key files SetUpCryptoManager reads; the game client sets them from its settings.
    void SetKeySettings(const KeySettings& settings) { keySettings_ = settings; }
    const KeySettings& GetKeySettings() const { return keySettings_; }
    // Replaces the crypto manager by one made from the key files. A key that is missing or
    // does not decode leaves a manager that is not ready: signing and verification then
    // fail with their messages. An installation without any of the three files (the bundled
    // content ships none) gets one warning (category XML) instead of an error per file. The
    // pass phrase exists in clear only while OpenSSL reads it. Relative key paths look in the
    // personal folder only once the file layer is initialised: a client that creates the
    // manager first calls this again after FileIO::Init to use keys installed there.
    void SetUpCryptoManager();
    // The manager that signs written files and checks embedded signatures, or null.
    CryptoManager* GetCryptoManager() const { return cryptoManager_.get(); }

    // Checks the signature element of a file of the personal folder (".xml" or ".xml.gz",
    // the compressed one first when preferGz): 1 matches, 0 does not, -1 the file could not
    // be read, -2 no data or no complete element, -3 empty element, -4 no crypto manager.
    // The file is read and inflated piece by piece and never held whole.
    [[nodiscard]] int VerifyEmbeddedSignature(const char* fileName, bool preferGz);
    // Called by VerifyEmbeddedSignature after each piece read from the file with the bytes
    // read and the bytes the check holds back; null removes it. For tests.
    using VerifyPieceHook = void (*)(size_t readBytes, size_t heldBytes);
    static void SetVerifyPieceHook(VerifyPieceHook hook);

    // Builds a masked name: "personal:///" or "file:///", the escaped path ("\" turned into
    // "/" in the caller's string too), "?ext=" and the escaped list, then the options that
    // differ from their defaults. Never fails.
    static std::string MaskFilename(std::string& path, const char* ext, bool personal, uint64_t maxSize = 0,
                                    int32_t verify = 3, bool sign = false, bool useThread = false,
                                    bool async = false);
    // Parses a masked name; options may come in any order, unknown ones are ignored. False
    // (logged) for a name without one of the two schemes, with escapes that cannot be undone
    // or with a path that leads outside its folder (absolute, a colon, a ".." step, also
    // escaped). The verify mode is given as written; opening a file checks as with the
    // default mode 3 when it is not one of 0-4.
    static bool UnmaskFilename(const char* masked, FileOptions& options);
    // "xml xml.gz", or "xml.gz xml" when the compressed form comes first.
    static const char* GetExtensionList(bool plainFirst) { return plainFirst ? "xml xml.gz" : "xml.gz xml"; }
    // The same preference as a name pattern: ".(xml|xml.gz)" or ".(xml.gz|xml)".
    static const char* GetExtensionPattern(bool plainFirst) { return plainFirst ? ".(xml|xml.gz)" : ".(xml.gz|xml)"; }

    // Appends to `patches` the files that amend `fileName` (relative path, no extension), in
    // the order they are to be applied. With `numbered`: the part files "<name>_1",
    // "<name>_2", ... of the same folder (game or personal by `personal`), up to the first
    // missing number. Then, unless `personal`, the extensions' files of the same relative
    // path through the registered FileVariantFinder (nothing without one). Every file may
    // exist as ".xml" or ".xml.gz" (the compressed one tried first with `gzFirst`); entries
    // carry the name without extension.
    void FindFiles(PatchList& patches, const char* fileName, bool personal, bool alwaysOnOnly, bool gzFirst,
                   bool numbered, bool includeOnlineExtension) const;

    // The extension half of FindFiles, supplied by the extension database once it exists:
    // appends, in the extensions' load order, an entry ("extensions\" + folder + name, the
    // extension's personal flag, its 1-based number) for every extension that has `name`
    // with one of `extensions`. `alwaysOnOnly` keeps only extensions that are always on;
    // `includeOnlineExtension` false leaves out the online mode's extension unless it lies
    // below the personal folder. Called on the loading thread; must not touch libxml2.
    using FileVariantFinder = void (*)(PatchList& patches, const char* name, const char* extensions,
                                       bool alwaysOnOnly, bool includeOnlineExtension);
    // Null unregisters. Set before loading starts and cleared before the finder goes away.
    void SetFileVariantFinder(FileVariantFinder finder) { fileVariantFinder_ = finder; }

    // Reads a whole document through its masked name (game or personal folder, first of the
    // extensions found, signature mode `verify`). When `validate` or validation is enabled:
    // its DTD when it has one, then `schema` when given (inline text or a schema name), else,
    // for game-folder files, the schema its root names ("schemaLocation" or
    // "noNamespaceSchemaLocation", resolved beside the file; "diff" is never checked). Null
    // when the file cannot be read or parsed or a check fails; the reason is logged.
    XMLDocPtr LoadDocument(const std::string& path, const char* ext, bool personal, int32_t verify, const char* schema,
                           bool validate);
    // Loads a document through its masked name, validates it when asked (or when validation
    // is enabled) and applies the patch files in order: "diff" roots by their add, replace
    // and remove operations, roots of the base's name by merging. A patch file that fails
    // is skipped with a message; null only when the base file fails to load or validate.
    XMLDocPtr LoadWithPatches(const char* fileName, const char* ext, bool personal, const PatchList& patches,
                              int32_t verify, const char* schema, bool validate);
    // Parses a document from memory; `name` only names it in messages. Validates (DTD, then
    // the schema when given) when asked or when validation is enabled; null on failure.
    XMLDocPtr LoadDocumentFromMemory(const char* text, size_t length, const char* name, const char* schema,
                                     bool validate);
    // The document's text in a new buffer, empty (never null) when there is no document or
    // saving fails.
    static XMLBufferPtr SaveDocumentToBuffer(const xmlDoc* doc, bool format, bool indent, const char* encoding);
    // Earlier names of LoadDocumentFromMemory and SaveDocumentToBuffer, kept for their callers.
    XMLDocPtr ParseMemory(const char* text, size_t length, const char* name, const char* schema, bool validate) {
        return LoadDocumentFromMemory(text, length, name, schema, validate);
    }
    static XMLBufferPtr SaveToBuffer(const xmlDoc* doc, bool format, bool indent, const char* encoding) {
        return SaveDocumentToBuffer(doc, format, indent, encoding);
    }
    // Frees a document handed out as a raw pointer; null is ignored.
    static void FreeDocument(xmlDoc* doc) { xmlFreeDoc(doc); }

    // Validation against the document's own DTD.
    [[nodiscard]] bool ValidateAgainstDTD(xmlDoc* doc);
    // Validation against an XSD schema: inline text when it begins with "<", else the name
    // of a game-folder ".xsd" file (without extension), parsed once and kept for the run.
    [[nodiscard]] bool ValidateAgainstSchema(xmlDoc* doc, const char* schema);

    // libxml2's input callbacks for masked names; public for the tests and the fuzzers.
    static int MatchCallback(const char* name);
    static void* InputOpenCallback(const char* name);
    static int InputReadCallback(void* context, char* buffer, int length);
    static int InputCloseCallback(void* context);
    // libxml2's output callbacks for masked names. The file is written under a temporary
    // name and put in place at close, unless a write failed. A signed output waits until no
    // other signed output is open (they share the signing digest). Close returns -1 when
    // any step failed, the signature included.
    struct OutputContext;
    static void* OutputOpenCallback(const char* name);
    static int OutputWriteCallback(void* context, const char* buffer, int length);
    static int OutputCloseCallback(void* context);
    // Marks an open output as holding an incomplete document (its writer failed): the close
    // then drops it and keeps the old file, and reports the failure.
    static void AbandonOutput(void* context);

    // Routes libxml2's errors of the calling thread to the log; every thread that parses calls it once.
    static void PrepareThread();

private:
    struct CachedSchema {
        xmlSchemaPtr schema = nullptr;   // null when the file failed to load or parse
        xmlDocPtr doc = nullptr;         // the schema's document, kept as long as the schema
    };

    [[nodiscard]] bool ValidateLoaded(xmlDoc* doc, const std::string& path, bool personal, const char* schema, bool validate);
    [[nodiscard]] bool ValidateAgainstAutoDetectedSchema(xmlDoc* doc, const std::string& path);

    bool initialised_ = false;
    bool validationEnabled_ = false;
    std::atomic<bool> validationFailed_{false};   // set by whichever thread loads
    KeySettings keySettings_;
    std::unique_ptr<CryptoManager> cryptoManager_;
    FileVariantFinder fileVariantFinder_ = nullptr;
    ZynLib::Mutex schemaLock_;   // named schemas are parsed on first use, from any loading thread
    std::map<std::string, CachedSchema> schemaCache_;   // a schema that failed stays, empty
};

namespace ZynLib {

// Passes written bytes to the file and, for signed output, to the signature; the bytes
// from the "<signature/>" placeholder on are held back until close. False when a write
// or the signature failed.
[[nodiscard]] bool XMLOutputWriteCallback(XMLManager::OutputContext* context, const char* bytes, size_t length);
// Completes a signed output: the placeholder becomes "<signature>...</signature>" and the
// held-back bytes are written. Failures mark the output failed.
void XMLOutputCloseCallback(XMLManager::OutputContext* context);

// The attribute's value; empty when the element or the attribute is missing.
std::string GetXMLProperty(const xmlNode* element, const char* name);
// "1", "true", "yes" and "0", "false", "no" (any case); anything else gives the default.
bool GetXMLBoolProperty(const xmlNode* element, const char* name, bool defaultValue);

}  // namespace ZynLib
