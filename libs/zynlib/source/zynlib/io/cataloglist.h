// zynlib/io/cataloglist.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zynlib/containers/poolmap.h"

// One added catalog: an index (".cat", text) and a data file (".dat", the contained files'
// bytes back to back). Paths are relative to the game folder, or to the personal folder
// when inPersonalFolder is set.
struct PendingCatalog {
    std::string indexPath;   // base + ".cat"
    std::string dataPath;    // base + ".dat"
    bool inPersonalFolder = false;
    bool personalEntries = false;   // its entries name personal files and go to the personal tree
    int32_t extensionIndex = 0;     // 0 for the base game, else the extension's 1-based number
    std::string prefix;             // put in front of every path of the index
    int64_t dataTime = 0;           // modification time of the data file when it was added
    uint64_t dataSize = 0;          // size of the data file when it was added; no entry may reach past it
};

// One file inside a catalog. Its name (prefix + path, backslashes, lower case) is the key
// of the entry tree that holds it.
struct CatalogEntry {
    uint64_t offset = 0;                      // byte offset in the catalog's data file
    const PendingCatalog* catalog = nullptr;  // the catalog that supplied it (the latest one wins)
    int64_t size = 0;
};

// Entry name -> entry, ordered byte-wise (shorter before longer on a common prefix), so a
// directory is a contiguous range starting at its lower bound.
using CatalogTree = ZynTL::poolmap<std::string, CatalogEntry>;

// The virtual file system built from every catalog. Catalogs are added in priority order
// during start-up, imported once, and from then on only read, from any thread, unlocked.
class CatalogList {
public:
    // A list of its own, which the file layer's lookups do not see (tools, tests).
    CatalogList() = default;
    CatalogList(const CatalogList&) = delete;
    CatalogList& operator=(const CatalogList&) = delete;

    // The process's list, which file lookups and the loader consult; null before Create and
    // after Destroy.
    static CatalogList* Get();
    // Makes the process's list; the game client calls it before adding the first catalog.
    // Returns the existing list when called twice.
    static CatalogList* Create();
    // Frees the process's list at shutdown, after the loader has stopped: entries handed
    // out by lookups die with it.
    static void Destroy();

    // Records the pair base + ".cat" / base + ".dat" (loose files, below the personal folder
    // when inPersonalFolder). False, silently, when either file is missing: callers stop at
    // the first missing number. False with a logged error once entries have been imported.
    // A base-game catalog (extensionIndex 0) without its "_sig" catalog is added with a
    // logged error; extensions' catalogs need none. The prefix goes in front of every entry
    // name as it is (apart from case and separators), so a folder prefix ends in a backslash.
    [[nodiscard]] bool AddNewCatalog(std::string_view base, bool inPersonalFolder, std::string_view prefix, bool personalEntries,
                       int32_t extensionIndex);

    // Adds folder\<namePrefix>01, 02, ... up to the first number that is missing. With
    // maxDiffVersion at least 100, after each number also its "_diff_v<version>" catalogs
    // whose version lies in 100..maxDiffVersion, lowest version first (later ones win).
    // entryPrefix, personalEntries and extensionIndex are passed to every AddNewCatalog.
    void AddNewCatalogs(std::string_view folder, bool inPersonalFolder, std::string_view namePrefix,
                        std::string_view entryPrefix, bool personalEntries, int32_t extensionIndex,
                        uint32_t maxDiffVersion);

    // Reads every recorded index, in the order of adding, through the file loader. Called
    // once after all catalogs are added. An index that cannot be loaded leaves its catalog
    // without entries; faulty lines are logged and skipped.
    void ImportCatalogs();

    // Reads one index text into the tree of the catalog's kind, as ImportCatalogs does for
    // each loaded index. The catalog must outlive the list's entries. Lines that are
    // malformed, name a file outside the game folder or reach past the data file's end
    // (catalog.dataSize) are logged and skipped.
    void ImportIndex(const PendingCatalog& catalog, std::string_view text);

    // The entry of a file name in any form (made canonical first, without allocating for
    // ordinary names), or null.
    const CatalogEntry* Find(std::string_view name, bool personal) const;
    // The entry of a name already in canonical lower-case form, or null: one hash lookup.
    const CatalogEntry* FindCanonical(std::string_view key, bool personal) const;

    // The personal or the game entry tree, for ordered walks (see LowerBound).
    const CatalogTree& GetEntries(bool personal) const { return personal ? personalEntries_ : gameEntries_; }
    // The first entry whose name is not less than prefix; the entries that begin with prefix
    // follow it without a gap.
    CatalogTree::const_iterator LowerBound(const std::string& prefix, bool personal) const {
        return GetEntries(personal).lower_bound(prefix);
    }

    // Every added catalog in the order of adding, signature catalogs included. Records
    // never move, so entries may point at them.
    const std::deque<PendingCatalog>& GetCatalogs() const { return catalogs_; }

    // Whether import has produced entries; from then on the list accepts no catalogs.
    bool HasEntries() const { return !gameEntries_.empty() || !personalEntries_.empty(); }

private:
    // Name -> entry of one tree, for lookups by name; the views are the tree's own keys,
    // which keep their place until erased.
    using CatalogIndex = std::unordered_map<std::string_view, const CatalogEntry*>;

    std::deque<PendingCatalog> catalogs_;   // a deque, so that adding never moves a record
    CatalogTree gameEntries_;
    CatalogTree personalEntries_;
    CatalogIndex gameIndex_;
    CatalogIndex personalIndex_;
};
