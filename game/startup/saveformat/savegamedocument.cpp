// startup/saveformat/savegamedocument.cpp
#include "startup/saveformat/savegamedocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"

using ZynLib::XMLNode;

namespace SavegameFile {
std::string VersionText(int32_t version) {
    char text[32];
    std::snprintf(text, sizeof(text), "%d.%02d", version / 100, version % 100);
    return text;
}
}  // namespace SavegameFile

std::optional<uint32_t> ParseBuildNumber(std::string_view text) {
    const size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    if (digits == 0)
        return 0u;
    uint64_t value = 0;
    if (!ZynLib::ReadNumber(text.substr(0, digits), value) || value > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return uint32_t(value);
}

namespace SaveXMLRead {
int64_t Int(const XMLNode& node, int32_t key) { return ZynLib::ReadLeadingInt64(node.FindAttributeValue(key, "0")); }
uint64_t Unsigned(const XMLNode& node, int32_t key) {
    return ZynLib::ReadLeadingUInt64(node.FindAttributeValue(key, "0"));
}
double Double(const XMLNode& node, int32_t key) { return ZynLib::ReadLeadingDouble(node.FindAttributeValue(key, "0")); }
}  // namespace SaveXMLRead

bool IsWeakModified(ModifiedKind kind) {
    return kind == ModifiedKind::NotModified || kind == ModifiedKind::CheatBuild ||
           kind == ModifiedKind::NotConsideredModified || kind == ModifiedKind::PermittedModifications;
}

bool SavegamePatch::operator==(const SavegamePatch& other) const {
    return idHash == other.idHash && id == other.id && personal == other.personal && version == other.version &&
           name == other.name;
}

void MergeSavegamePatch(SavegamePatchList& list, const SavegamePatch& patch) {
    auto at = std::lower_bound(list.begin(), list.end(), patch.idHash,
                               [](const SavegamePatch& p, uint32_t hash) { return p.idHash < hash; });
    for (auto same = at; same != list.end() && same->idHash == patch.idHash; ++same) {
        if (same->id == patch.id) {
            if (patch.version > same->version)
                *same = patch;
            return;
        }
    }
    list.insert(at, patch);
}

namespace {

// The names resolved in SaveKeys order; keep both lists in step.
constexpr const char* kKeyNames[] = {
    "savegame", "info", "save", "name", "date", "online", "wasonline", "venture", "game", "id", "version",
    "build", "modified", "time", "code", "original", "originalbuild", "start", "seed", "guid", "player",
    "location", "money", "patches", "patch", "history", "extension", "personal", "versions", "universe",
    "economylog", "stats", "stat", "value", "log", "messages", "tickercache", "script", "md", "missions",
    "aidirector", "operations", "fleetmanager", "ventures", "notifications", "ui", "signature",
};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) * sizeof(int32_t) == offsetof(SaveKeys, complete),
              "every key of SaveKeys has its name");

SaveKeys ResolveKeys() {
    SaveKeys keys{};
    int32_t* slot = &keys.savegame;
    keys.complete = true;
    for (const char* name : kKeyNames) {
        *slot = U::SaveXMLTable::FindName(name);
        if (*slot == 0 && keys.complete) {
            Debug::Error("SaveKeys::Resolve(): The savegame key table has no name '%s'", name);
            keys.complete = false;
        }
        ++slot;
    }
    return keys;
}

using SaveXMLRead::Double;
using SaveXMLRead::Int;
using SaveXMLRead::Unsigned;

std::string ReadText(const XMLNode& node, int32_t key) { return node.FindAttributeValue(key, ""); }
bool ReadFlag(const XMLNode& node, int32_t key) { return Int(node, key) != 0; }

const XMLNode* FirstChild(const XMLNode& node, int32_t key) {
    const ZynLib::XMLChildRange range = node.FindChildren(key);
    return range.AtEnd() ? nullptr : &range.Current();
}

void SetIfNotEmpty(XMLNode& node, int32_t key, const std::string& value) {
    if (!value.empty())
        node.SetAttribute(key, value);
}
void SetIfNotZero(XMLNode& node, int32_t key, int64_t value) {
    if (value != 0)
        node.SetAttribute(key, value);
}

void WritePatch(XMLNode& parent, const SaveKeys& k, const SavegamePatch& patch) {
    XMLNode& node = parent.AddChild(k.patch);
    if (!patch.id.empty()) {
        node.SetAttribute(k.extension, patch.id);
        if (patch.personal)
            node.SetAttribute(k.personal, "1");
    }
    SetIfNotZero(node, k.version, patch.version);
    if (!patch.id.empty())
        SetIfNotEmpty(node, k.name, patch.name);
}

SavegamePatch ReadPatch(const XMLNode& node, const SaveKeys& k) {
    SavegamePatch patch;
    patch.id = ReadText(node, k.extension);
    patch.idHash = uint32_t(ZynLib::FNV1Hash32(patch.id.c_str()));
    patch.personal = ReadFlag(node, k.personal);
    // A version beyond 31 bits would wrap onto a small one that an installed extension
    // meets: it is a requirement nothing meets.
    bool overflow = false;
    const int64_t version = ZynLib::ReadLeadingInt64(node.FindAttributeValue(k.version, "0"), 10, nullptr, &overflow);
    patch.versionOutOfRange = overflow || version < 0 || version > std::numeric_limits<int32_t>::max();
    patch.version = patch.versionOutOfRange ? std::numeric_limits<int32_t>::max() : int32_t(version);
    patch.versionText = SavegameFile::VersionText(patch.version);
    patch.name = ReadText(node, k.name);
    // Entries without an extension stand for the base game; the installed extensions
    // decide the state of the others once the extension database looks at the list.
    if (patch.id.empty())
        patch.state = 1;
    return patch;
}

SavegamePatchList ReadPatchList(const XMLNode& node, const SaveKeys& k) {
    SavegamePatchList list;
    for (const XMLNode& child : node.FindChildren(k.patch))
        MergeSavegamePatch(list, ReadPatch(child, k));
    return list;
}

// Reads the number fields of the info, each within the range its field and the dialogs
// can take; the first field out of range is named and reads as 0.
class FieldReader {
public:
    explicit FieldReader(std::string* error) : error_(error) {}

    int64_t Int(const XMLNode& node, int32_t element, int32_t key, int64_t min, int64_t max) {
        const char* text = node.FindAttributeValue(key, "0");
        bool overflow = false;
        const int64_t value = ZynLib::ReadLeadingInt64(text, 10, nullptr, &overflow);
        if (!overflow && value >= min && value <= max)
            return value;
        return Fail(element, key);
    }
    uint64_t Unsigned(const XMLNode& node, int32_t element, int32_t key, uint64_t max) {
        const char* text = node.FindAttributeValue(key, "0");
        bool overflow = false;
        const uint64_t value = ZynLib::ReadLeadingUInt64(text, 10, nullptr, &overflow);
        // strtoull takes a sign and negates: "-1" would read as the highest value.
        if (!overflow && value <= max && !std::strchr(text, '-'))
            return value;
        return uint64_t(Fail(element, key));
    }
    int32_t Build(const XMLNode& node, int32_t element, int32_t key) {
        const std::optional<uint32_t> build = ParseBuildNumber(node.FindAttributeValue(key, ""));
        if (build && *build <= uint32_t(std::numeric_limits<int32_t>::max()))
            return int32_t(*build);
        return int32_t(Fail(element, key));
    }
    int32_t Version(const XMLNode& node, int32_t element, int32_t key) {
        return int32_t(Int(node, element, key, 0, std::numeric_limits<int32_t>::max()));
    }
    int32_t Int32(const XMLNode& node, int32_t element, int32_t key) {
        return int32_t(
            Int(node, element, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    double Time(const XMLNode& node, int32_t element, int32_t key) {
        bool overflow = false;
        const double value = ZynLib::ReadLeadingDouble(node.FindAttributeValue(key, "0"), nullptr, &overflow);
        if (!overflow && value >= 0.0 && value <= SavegameFile::LongestGameTime)   // false for NaN
            return value;
        return double(Fail(element, key));
    }
    bool Ok() const { return ok_; }

private:
    int64_t Fail(int32_t element, int32_t key) {
        if (ok_ && error_)
            *error_ = std::string("'") + U::SaveXMLTable::FormatXMLName(key) + "' of '" +
                      U::SaveXMLTable::FormatXMLName(element) + "'";
        ok_ = false;
        return 0;
    }

    std::string* error_;
    bool ok_ = true;
};

}  // namespace

const SaveKeys& GetSaveKeys() {
    static const SaveKeys missing{};
    if (!U::SaveXMLTable::Get())
        return missing;
    static const SaveKeys keys = ResolveKeys();
    return keys;
}

void SavegameInfo::WriteToXML(XMLNode& info) const {
    const SaveKeys& k = GetSaveKeys();
    XMLNode& save = info.AddChild(k.save);
    SetIfNotEmpty(save, k.name, displayName);
    save.SetAttribute(k.date, date);
    if (online)
        save.SetAttribute(k.online, "1");
    else if (wasOnline)
        save.SetAttribute(k.wasonline, "1");
    else if (venture)
        save.SetAttribute(k.venture, "1");

    XMLNode& game = info.AddChild(k.game);
    game.SetAttribute(k.id, productId);
    SetIfNotZero(game, k.version, version);
    SetIfNotZero(game, k.build, build);
    game.SetAttribute(k.modified, int32_t(modified));
    game.SetAttribute(k.time, gameTime, 3u);
    SetIfNotZero(game, k.code, code);
    game.SetAttribute(k.original, originalVersion);
    game.SetAttribute(k.originalbuild, originalBuild);
    game.SetAttribute(k.start, gameStartId);
    game.SetAttribute(k.seed, seed);
    game.SetAttribute(k.guid, guid);

    XMLNode& player = info.AddChild(k.player);
    SetIfNotEmpty(player, k.name, playerName);
    SetIfNotEmpty(player, k.location, location);
    // The account keeps hundredths; the document whole units, cut toward zero.
    SetIfNotZero(player, k.money, money / 100);
    if (player.attributes.empty())
        info.children.pop_back();

    const bool hasPatches = patches && !patches->empty();
    const bool hasHistory = patchHistory && !patchHistory->empty();
    if (hasPatches || hasHistory) {
        XMLNode& node = info.AddChild(k.patches);
        if (hasPatches)
            for (const SavegamePatch& patch : *patches)
                WritePatch(node, k, patch);
        if (hasHistory) {
            XMLNode& history = node.AddChild(k.history);
            for (const SavegamePatch& patch : *patchHistory)
                WritePatch(history, k, patch);
        }
    }

    if (versionHistory) {
        XMLNode& versions = info.AddChild(k.versions);
        XMLNode& history = versions.AddChild(k.history);
        for (const SavegameVersionEntry& entry : *versionHistory) {
            XMLNode& node = history.AddChild(k.version);
            SetIfNotZero(node, k.version, entry.version);
            SetIfNotZero(node, k.build, entry.build);
            node.SetAttribute(k.time, entry.time, 3u);
            node.SetAttribute(k.modified, int32_t(entry.modified));
        }
    }
}

bool SavegameInfo::ReadFromXML(const XMLNode& info, std::string* error) {
    const SaveKeys& k = GetSaveKeys();
    const std::string keepFileName = std::move(fileName);
    *this = SavegameInfo();
    fileName = keepFileName;
    if (!k.complete)
        return true;

    FieldReader read(error);
    if (const XMLNode* save = FirstChild(info, k.save)) {
        displayName = ReadText(*save, k.name);
        date = read.Int(*save, k.save, k.date, 0, SavegameFile::LatestDate);
        online = ReadFlag(*save, k.online);
        wasOnline = online || ReadFlag(*save, k.wasonline);
        venture = wasOnline || ReadFlag(*save, k.venture);
    }
    if (const XMLNode* game = FirstChild(info, k.game)) {
        productId = ReadText(*game, k.id);
        version = read.Version(*game, k.game, k.version);
        // Builds may carry a suffix after their number ("611726b"): the digits count.
        build = read.Build(*game, k.game, k.build);
        modified = ModifiedKind(read.Int32(*game, k.game, k.modified));
        gameTime = read.Time(*game, k.game, k.time);
        code = uint32_t(read.Unsigned(*game, k.game, k.code, std::numeric_limits<uint32_t>::max()));
        originalVersion = read.Version(*game, k.game, k.original);
        originalBuild = read.Build(*game, k.game, k.originalbuild);
        if (originalBuild >= 1 && originalBuild <= SavegameFile::LastBuildWithoutOriginal)
            originalBuild = 0;
        gameStartId = ReadText(*game, k.start);
        guid = ReadText(*game, k.guid);
        seed = read.Unsigned(*game, k.game, k.seed, std::numeric_limits<uint64_t>::max());
    }
    versionText = SavegameFile::VersionText(version);
    if (const XMLNode* player = FirstChild(info, k.player)) {
        playerName = ReadText(*player, k.name);
        location = ReadText(*player, k.location);
        // The account keeps hundredths: whole units beyond what that can hold would wrap.
        money = read.Int(*player, k.player, k.money, std::numeric_limits<int64_t>::min() / 100,
                         std::numeric_limits<int64_t>::max() / 100) *
                100;
    }
    if (const XMLNode* node = FirstChild(info, k.patches)) {
        patches = ReadPatchList(*node, k);
        if (const XMLNode* history = FirstChild(*node, k.history))
            patchHistory = ReadPatchList(*history, k);
    }
    if (const XMLNode* versions = FirstChild(info, k.versions)) {
        versionHistory.emplace();
        if (const XMLNode* history = FirstChild(*versions, k.history)) {
            for (const XMLNode& node : history->FindChildren(k.version)) {
                SavegameVersionEntry entry;
                entry.version = read.Version(node, k.version, k.version);
                entry.build = read.Build(node, k.version, k.build);
                entry.time = read.Time(node, k.version, k.time);
                entry.modified = ModifiedKind(read.Int32(node, k.version, k.modified));
                versionHistory->push_back(entry);
            }
        }
    }
    return read.Ok();
}
