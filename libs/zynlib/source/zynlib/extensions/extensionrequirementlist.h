// zynlib/extensions/extensionrequirementlist.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/containers/hashstring.h"

class ExtensionDB;

// One extension that a piece of stored data (a saved game, a construction plan, a loadout)
// needs, in at least a given version.
struct ExtensionRequirement {
    // How a requirement stands against the extension database; its owner decides.
    enum State : int32_t {
        Unknown = 0,
        Met = 1,
        Disabled = 2,
        NotAvailable = 3,    // no version of the extension is installed
        OlderVersion = 4,    // only an older version is installed
        HasError = 5,
    };

    // The requirement for record `index` of the database in its current version; the empty
    // id (content needing no extension) for 0 and unknown indices.
    static ExtensionRequirement FromExtension(const ExtensionDB& db, uint32_t index);

    // Sets version and version text together.
    void SetVersion(int32_t required);

    uint64_t idHash = ZynLib::kEmptyNameHash;   // SimpleHashString of id; the empty id needs no extension
    std::string id;
    std::string name;                  // as the database gives it; empty when it has no such extension
    uint8_t personal = 0;              // lies in the personal folder
    uint8_t secondFlag = 0;            // carried along; 0 when built from the database
    int32_t version = 0;               // minimum, in hundredths
    std::string versionText;           // "%d.%02d"
    int32_t reserved = -1;
    int32_t extensionIndex = 0;        // 1-based index in the database, 0 for none
    int32_t state = Unknown;
    std::string recordedName;          // as written where the requirement was read
};

// The extensions a piece of data needs, sorted by id hash (unsigned) and then by folder
// (game before personal), so lookups are binary searches. One entry per extension and
// folder; adding it again can only raise its version; see Add.
class ExtensionRequirementList {
public:
    // Inserts a copy of the requirement at its place. When the list already holds the
    // extension in the same folder, that entry takes a higher version (and its text) and
    // keeps its other fields; an equal or lower version changes nothing.
    void Add(const ExtensionRequirement& requirement);

    const std::vector<ExtensionRequirement>& GetEntries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const ExtensionRequirement& operator[](size_t i) const { return entries_[i]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<ExtensionRequirement> entries_;
};
