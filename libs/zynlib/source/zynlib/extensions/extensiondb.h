// zynlib/extensions/extensiondb.h
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/containers/hashstring.h"
#include "zynlib/xml/xmlmanager.h"

namespace ZynLib {

// Told when the online extension's content becomes usable or unusable (the ware database
// implements it). Called on the thread that changes the state.
class VentureExtensionCallbackInterface {
public:
    virtual void OnVentureContentAvailable(bool available) = 0;

protected:
    ~VentureExtensionCallbackInterface() = default;
};

}  // namespace ZynLib

// The add-on content packages found in the folders "extensions\<name>\" of the game folder
// and of the personal folder, each described by its manifest "content.xml(.gz)".
// Extensions are addressed by a 1-based index; index 0 is the base game everywhere.
//
// One per process (Create/Get/Destroy). Start-up, on the main thread before other threads
// read data:
//     ExtensionDB* db = ExtensionDB::Create();
//     db->SetTextLookup(...);                 // page 120 holds the error texts (optional)
//     db->LoadExtensionList(9, 0, noMods);     // reads both folders, checks, orders
//     db->ScanFolders(900);                    // before CatalogList::ImportCatalogs
//     XMLManager::Get()->SetFileVariantFinder(&ExtensionDB::FindProcessFileVariants);
// Afterwards the records do not change and any thread may read them without a lock; the
// one later write is the online content flag.
class ExtensionDB {
public:
    // Text page of the error messages; text number = error code.
    static constexpr uint32_t kErrorTextPage = 120;
    // Folder-name and id prefix of the extensions made by the game's maker.
    static constexpr std::string_view kMakerPrefix = "vrd_";
    // The online extension: always on, hidden, usable only while the online mode allows it.
    static constexpr const char* kVentureExtensionId = "vrd_dlc_ventures";
    static constexpr uint32_t kNoMaxVersion = 0xFFFFFFFFu;

    // Error codes of a record (Extension::errorCode); the text database holds their texts.
    enum ErrorCode : uint32_t {
        ErrorNone = 0,
        ErrorMissingDependency = 1,
        ErrorDependencyDisabled = 2,
        ErrorDependencyFailed = 3,    // the dependency has an error, or a dependency cycle
        ErrorDependencyTooOld = 4,
        ErrorGameTooOld = 5,
        ErrorManifest = 7,            // text gets "$FOLDERNAME$" from the manifest's "errorparam"
        ErrorDependencyTooNew = 8,
        ErrorGameTooNew = 9,
    };

    // One "dependency" element of a manifest.
    struct Dependency {
        ZynLib::HashString id;        // empty: the base game
        std::string name;
        bool personal = false;        // looked for among the personal folder's extensions
        bool optional = false;        // missing or unusable is no error
        uint32_t version = 0;         // minimum, in hundredths
        std::string versionText;      // "1.00"
        uint32_t maxVersion = kNoMaxVersion;
    };

    // One extension folder whose manifest could be read.
    struct Extension {
        ZynLib::HashString id;
        std::string name;
        std::string description;
        std::string author;
        std::string date;
        std::string location;         // folder name + "\", relative to "extensions\"
        bool maker = false;           // folder name begins with "vrd_"
        bool enabledByDefault = false;
        bool enabled = false;
        bool syncByDefault = false;
        bool sync = false;
        bool personal = false;
        bool save = false;            // saved data that uses its content depends on it
        bool alwaysOn = false;        // only the online extension
        bool hidden = false;          // only the online extension
        uint32_t version = 0;         // in hundredths
        std::string versionText;
        uint32_t lastUpdate = 0;
        uint32_t errorCode = ErrorNone;
        std::string errorText;
        std::vector<Dependency> dependencies;
    };

    // (page, text number) -> text, empty when absent. Supplied by the game once its text
    // database exists; without one every error text is empty.
    using TextLookup = std::function<std::string(uint32_t page, uint32_t id)>;

    // The process's database, or null before Create and after Destroy. Create returns the
    // existing one when called twice.
    static ExtensionDB* Create();
    static ExtensionDB* Get();
    static void Destroy();

    // An empty database waiting for LoadExtensionList (tools and tests may make their own).
    ExtensionDB() = default;
    ExtensionDB(const ExtensionDB&) = delete;
    ExtensionDB& operator=(const ExtensionDB&) = delete;

    void SetTextLookup(TextLookup lookup) { textLookup_ = std::move(lookup); }

    // --- filling (main thread, start-up) ---

    // Runs once (while the needs-init flag is set): empties the database, reads the game
    // folder's extensions, then the personal folder's (when the file layer is initialised),
    // applies the user's settings file "content.xml" of the personal folder, switches off
    // third-party extensions when noUserExtensions, records dependency and version errors
    // and computes the load order. The game version is major * 100 + minor.
    void LoadExtensionList(uint32_t gameVersionMajor, uint32_t gameVersionMinor, bool noUserExtensions);
    // Appends a record for every folder below "extensions\" of the game (false) or personal
    // (true) folder, in byte order of the folder names (not the file system's listing order,
    // which differs between machines); names beginning with "." are skipped.
    void LoadExtensions(bool personal);
    // Reads one folder's manifest and appends its record. A missing folder or manifest, an
    // unreadable manifest or a root other than "content" adds nothing silently (the file and
    // XML layers log their failures); a refused id adds nothing and is logged.
    void LoadExtension(std::string_view folderName, bool personal);
    // Stores the code and its text (placeholders "$ID$", "$VERSION$", "$DEPID$", "$DEPNAME$",
    // "$DEPVERSION$", "$DEPMAXVERSION$" filled) in the record; logged only for enabled maker
    // and always-on extensions. An empty display name falls back to the dependency's name,
    // then its id.
    void SetError(Extension& record, uint32_t code, const Dependency& dependency, std::string_view displayName);
    // Registers the catalogs of every extension in the load order with the process's catalog
    // list: "subst_NN" and "subst_vVVV" under the base game's paths, "ext_NN" and "ext_vVVV"
    // below the extension's own folder. Once, before the catalogs are imported.
    void ScanFolders(uint32_t gameVersion);

    // --- queries (any thread once filled) ---

    // Record index - 1; the empty record for 0 and for indices beyond the last. Never fails.
    const Extension& GetExtension(uint32_t index) const;
    // The number of records; indices run from 1 to it.
    int32_t GetCount() const { return static_cast<int32_t>(records_.size()); }
    // Enabled extensions without error, in the order their content is applied.
    const std::vector<uint32_t>& GetLoadOrder() const { return loadOrder_; }
    // Replaces result with the indices of everything the extension needs, directly or not,
    // nearest first, each once; the extension itself is never part of it (cycles end).
    // Optional dependencies count only when asked for and when usable.
    void GetDependencies(std::vector<uint32_t>& result, uint32_t index, bool includeOptional) const;
    // The first record with the id hash, the personal flag and at least the version; 0 for
    // none and for the empty id.
    uint32_t FindExtension(uint64_t idHash, bool personal, uint32_t minVersion) const;
    // The enabled flag of that extension (false for unknown and empty ids); with
    // requireNoError an enabled extension counts only without error.
    bool IsEnabled(uint64_t idHash, bool personal, bool requireNoError) const;
    // The extension that a path "extensions\<folder>\..." belongs to, or 0. Game-folder
    // records win unless preferPersonal and a personal record matches. Case is ignored and
    // "/" counts as "\".
    uint32_t FindByPath(std::string_view path, bool preferPersonal) const;
    // False only for the game folder's online extension while its content is locked.
    bool IsContentAvailable(uint32_t index) const;
    // The game folder's online extension.
    bool IsVentureExtension(uint32_t index) const;
    // The load order (loadOrderOnly) or every index, without hidden ones unless asked.
    void GetExtensionIndices(std::vector<uint32_t>& result, bool loadOrderOnly, bool includeHidden) const;
    // Appends the id texts of the load order, without hidden ones unless asked.
    void GetLoadedExtensionIDs(std::vector<std::string>& result, bool includeHidden) const;

    // The extension half of XMLManager::FindFiles: for every extension of the load order
    // that has "extensions\<folder>\" + name with one of `extensions` (space-separated), in
    // its own folder root, appends that path (without extension), its personal flag and its
    // index. alwaysOnOnly keeps the always-on extensions only; includeVentureExtension false
    // leaves out the game folder's online extension.
    void FindFileVariants(XMLManager::PatchList& result, std::string_view name, const char* extensions,
                          bool alwaysOnOnly, bool includeVentureExtension, bool clearFirst) const;
    // FindFileVariants of the process's database (nothing without one), in the form that
    // XMLManager::SetFileVariantFinder takes; the client registers it after LoadExtensionList.
    static void FindProcessFileVariants(XMLManager::PatchList& result, const char* name, const char* extensions,
                                        bool alwaysOnOnly, bool includeVentureExtension);

    // The one variant of a replaced (not amended) file to use: the game folder's file when
    // baseFirst, then every extension in turn (the load order when useLoadOrder, else every
    // record), so the last match wins and a later extension overrides an earlier one. An
    // empty name in the result means nothing was found.
    XMLManager::PatchFile FindTopmostFile(std::string_view name, const char* extensions, bool baseFirst,
                                          bool useLoadOrder, bool alwaysOnOnly, bool makerOnly) const;
    // The number of a folder named "ws_" followed only by decimal digits; 0 for any other
    // name and for a number beyond 64 bits.
    static uint64_t ParseWorkshopNumber(std::string_view folderName);

    uint64_t GetHiddenCount() const { return hiddenCount_; }
    // The last maker extension in the load order, 0 when there is none.
    uint32_t GetLastMakerExtension() const { return lastMakerExtension_; }
    bool GetSyncSetting() const { return syncSetting_; }
    bool AreAllDisabledByUser() const { return allDisabledByUser_; }

    // --- online extension ---

    // Sets the online content flag; unless quiet, tells the listener (if any).
    void SetVentureContentAvailable(bool available, bool quiet);
    bool IsVentureContentAvailable() const { return onlineContentAvailable_.load(std::memory_order_acquire); }
    void SetVentureListener(ZynLib::VentureExtensionCallbackInterface* listener) { ventureListener_ = listener; }

    // --- item table and the client's check value (held, not interpreted) ---

    int32_t GetItemValue(uint64_t item) const;
    // Empty when the table has no such item.
    const std::string& GetItemText(uint64_t item) const;
    void SetItem(uint64_t item, int32_t value, std::string text);
    uint64_t GetModificationCheckValue() const { return modificationCheck_; }
    void SetModificationCheckValue(uint64_t value) { modificationCheck_ = value; }

private:
    struct Item {
        int32_t value = 0;
        std::string text;
    };

    std::string GetText(uint32_t page, uint32_t id) const;
    // One pass over the records; true when it recorded an error (the caller starts again).
    [[nodiscard]] bool CheckDependencies(uint32_t gameVersion);
    void ComputeLoadOrder();
    void ApplyUserSettings();

    std::vector<Extension> records_;
    std::vector<uint32_t> loadOrder_;
    uint64_t hiddenCount_ = 0;
    uint64_t modificationCheck_ = 0;
    uint32_t lastMakerExtension_ = 0;
    bool needsInit_ = true;
    bool syncSetting_ = true;
    bool allDisabledByUser_ = false;
    // Written by the online mode while other threads read.
    std::atomic<bool> onlineContentAvailable_{false};
    ZynLib::VentureExtensionCallbackInterface* ventureListener_ = nullptr;
    std::map<uint64_t, Item> items_;
    TextLookup textLookup_;
};

// Formats a version in hundredths as "1.05".
std::string FormatExtensionVersion(uint32_t version);
