// startup/saveformat/savegamedocument.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/containers/hashstring.h"
#include "zynlib/xml/savegamexml.h"

// Names and numbers of a saved game that the writer, the reader and the savegame list share.
namespace SavegameFile {
inline constexpr const char* Folder = "save\\";            // below the personal folder
inline constexpr const char* TempName = "temp_save";         // the document while it is written
inline constexpr const char* OnlineName = "online_save";     // the one save name of an online game
inline constexpr const char* ProductId = "Vesk";
inline constexpr int32_t Version = 900;                      // 100 * major + minor
inline constexpr int32_t Build = 611726;
// Builds from 1 up to this one did not record the original build correctly: they read as 0.
inline constexpr int32_t LastBuildWithoutOriginal = 471711;
// The latest date a save may carry (9999-12-31 23:59:59 UTC) and the longest game time, in
// seconds: beyond them a date or a play time is no value the game can show.
inline constexpr int64_t LatestDate = 253402300799;
inline constexpr double LongestGameTime = 1e12;

inline const char* Extension(bool compressed) { return compressed ? ".xml.gz" : ".xml"; }
// "%d.%02d" of a version number.
std::string VersionText(int32_t version);
}  // namespace SavegameFile

// Why a game counts as modified; the values are stored in saved games.
enum class ModifiedKind : int32_t {
    NotModified = 0,
    ModifiedGameFiles = 1,
    ModifiedEmulation = 2,
    Unknown = 3,
    UnverifiedSave = 4,
    CheatBuild = 5,
    CustomGameStart = 6,
    NotConsideredModified = 7,
    ModdingExecutable = 8,
    PermittedModifications = 9,
    UnexpectedChange = 10,
};
// Weak kinds (0, 5, 7, 9) leave the game counted as unmodified.
bool IsWeakModified(ModifiedKind kind);

// One extension a game uses or has used.
struct SavegamePatch {
    uint32_t idHash = uint32_t(ZynLib::kEmptyNameHash);   // 32-bit FNV-1 of the id; list order
    std::string id;
    bool personal = false;
    int32_t version = 0;         // the version the game requires
    std::string versionText;     // "%d.%02d" of version
    std::string name;            // display name
    int32_t index = -1;          // the matching installed extension, -1 when none
    // 1 found and enabled, 2 found but disabled, 3 missing, 4 only in a lower version,
    // 5 found with an error; 0 until the installed extensions have been looked at.
    int32_t state = 0;
    // The saved version does not fit a version number: no installed version meets it, and
    // `version` holds the highest one.
    bool versionOutOfRange = false;

    bool operator==(const SavegamePatch& other) const;
};
using SavegamePatchList = std::vector<SavegamePatch>;
// Inserts in id-hash order; an entry already there keeps the higher version.
void MergeSavegamePatch(SavegamePatchList& list, const SavegamePatch& patch);

struct SavegameVersionEntry {
    int32_t version = 0;
    int32_t build = 0;
    double time = 0.0;
    ModifiedKind modified = ModifiedKind::NotModified;

    bool operator==(const SavegameVersionEntry& other) const = default;
};

// The description a saved game carries in its "info" section; the running game keeps one
// for itself and the savegame list one per file.
struct SavegameInfo {
    std::string fileName;        // the save name; not stored in the document
    std::string displayName;
    int64_t date = 0;            // seconds since 1970-01-01 UTC
    bool online = false;
    bool wasOnline = false;
    bool venture = false;
    std::string productId;
    int32_t version = 0;
    int32_t build = 0;
    std::string versionText;     // made on reading
    ModifiedKind modified = ModifiedKind::NotModified;
    double gameTime = 0.0;
    uint32_t code = 0;           // counter of the object code generator
    int32_t originalVersion = 0;
    int32_t originalBuild = 0;
    std::string gameStartId;
    std::string guid;            // upper-case UUID with hyphens
    uint64_t seed = 0;
    std::string playerName;
    std::string location;
    int64_t money = 0;           // hundredths
    std::optional<SavegamePatchList> patches;
    std::optional<SavegamePatchList> patchHistory;
    std::optional<std::vector<SavegameVersionEntry>> versionHistory;
    // The savegame list's entry of a file that cannot be read: the display name is the
    // message that says why, and nothing else is set.
    bool error = false;

    // Fills `info` (an "info" element, usually empty) with the children the writer puts
    // there, in their order; empty elements are left out.
    void WriteToXML(ZynLib::XMLNode& info) const;
    // Takes everything the document stores from a parsed "info" element; missing attributes
    // read as 0 or empty, and only the first child of each kind counts. The file name stays.
    // False when a number does not fit its field (a version or build beyond 31 bits, a
    // negative or far-future date, a play time that is negative or no number, money beyond
    // what the account holds): `error`, when given, then names the first such field, as
    // "'version' of 'game'", and that field reads as 0.
    [[nodiscard]] bool ReadFromXML(const ZynLib::XMLNode& info, std::string* error = nullptr);
};

// The leading decimal digits of a build text ("611726b" gives 611726; no digits give 0);
// none when they do not fit 32 bits.
std::optional<uint32_t> ParseBuildNumber(std::string_view text);

// Attribute readers of saved trees: a missing attribute reads as 0.
namespace SaveXMLRead {
int64_t Int(const ZynLib::XMLNode& node, int32_t key);
uint64_t Unsigned(const ZynLib::XMLNode& node, int32_t key);
double Double(const ZynLib::XMLNode& node, int32_t key);
}  // namespace SaveXMLRead

// The key ids of the savegame format that this code uses, looked up once by name.
struct SaveKeys {
    int32_t savegame, info, save, name, date, online, wasonline, venture, game, id, version, build, modified, time,
        code, original, originalbuild, start, seed, guid, player, location, money, patches, patch, history,
        extension, personal, versions, universe, economylog, stats, stat, value, log, messages, tickercache, script,
        md, missions, aidirector, operations, fleetmanager, ventures, notifications, ui, signature;
    // True when the table knows every name the saver writes.
    bool complete = false;
};
// The keys of the registered savegame table; `complete` is false without one, or when a
// name is missing (the first missing name is logged once).
const SaveKeys& GetSaveKeys();
