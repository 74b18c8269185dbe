// startup/session/savegamesave.cpp
#include <algorithm>
#include <ctime>

#include "data/savelist.h"
#include "startup/session/gameclass.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/extensions/extensiondb.h"

namespace {

// The running game's entry of the version history: the first save of a game, and the
// first save after its modified kind changed, add one; later saves of the same state don't.
void AppendCurrentVersion(std::vector<SavegameVersionEntry>& history, double gameTime, ModifiedKind kind) {
    if (!history.empty()) {
        const SavegameVersionEntry& last = history.back();
        if (last.version == SavegameFile::Version && last.build == SavegameFile::Build && last.modified == kind)
            return;
    }
    history.push_back({SavegameFile::Version, SavegameFile::Build, gameTime, kind});
}

}  // namespace

SavegamePatchList MakeSavegamePatches(const ExtensionDB& db, const std::vector<uint32_t>& indices) {
    SavegamePatchList list;
    for (const uint32_t index : indices) {
        const ExtensionDB::Extension& record = db.GetExtension(index);
        if (index == 0 || !record.save || !db.IsContentAvailable(index))
            continue;
        SavegamePatch patch;
        patch.id = record.id.GetText();
        patch.idHash = uint32_t(record.id.GetHash());
        patch.personal = record.personal;
        patch.version = int32_t(record.version);
        patch.versionText = SavegameFile::VersionText(patch.version);
        patch.name = record.name;
        patch.index = int32_t(index);
        patch.state = 1;
        MergeSavegamePatch(list, patch);
    }
    return list;
}

void GameClass::SetVentureContentAvailable(bool available) {
    ExtensionDB* db = ExtensionDB::Get();
    if (!db || db->IsVentureContentAvailable() == available)
        return;
    // Unlocking tells the ware database; locking again belongs to a reset, whose databases
    // are cleared anyway.
    db->SetVentureContentAvailable(available, !available);
}

void GameClass::RecordSaveRequest(std::string saveName, std::string displayName, bool online) {
    saveRequest_.saveName = std::move(saveName);
    saveRequest_.displayName = std::move(displayName);
    saveRequest_.online = online;
}

SavegameInfo GameClass::MakeSaveInfo(bool online) const {
    SavegameInfo info = record_.info;
    info.fileName = saveRequest_.saveName;
    info.displayName = saveRequest_.displayName;
    // Once online, always "was online"; the flags only ever grow.
    if (online) {
        info.online = true;
        info.wasOnline = true;
        info.venture = true;
    } else {
        info.online = false;
    }
    info.modified =
        record_.modified == ModifiedKind::ModifiedGameFiles ? ModifiedKind::ModifiedGameFiles : GetEffectiveModified();
    info.date = int64_t(std::time(nullptr));
    info.productId = SavegameFile::ProductId;
    info.version = SavegameFile::Version;
    info.build = SavegameFile::Build;
    info.versionText = SavegameFile::VersionText(SavegameFile::Version);
    info.gameTime = record_.gameTime;
    info.guid = record_.guid;
    // The player and its account are not part of the game yet: the texts of a game without one.
    info.playerName = "Unknown";
    info.location = "Unknown";
    info.money = 0;

    info.patches = record_.extensionsInUse;
    if (!info.venture)
        std::erase_if(*info.patches,
                      [](const SavegamePatch& patch) { return patch.id == ExtensionDB::kVentureExtensionId; });
    SavegamePatchList history = record_.info.patchHistory.value_or(record_.extensionsInUse);
    for (const SavegamePatch& patch : record_.extensionsInUse)
        MergeSavegamePatch(history, patch);
    for (const SavegamePatch& patch : record_.extensionsAtStart)
        MergeSavegamePatch(history, patch);
    info.patchHistory = std::move(history);

    std::vector<SavegameVersionEntry> versions = record_.versionHistory;
    AppendCurrentVersion(versions, record_.gameTime, info.modified);
    info.versionHistory = std::move(versions);
    return info;
}

bool GameClass::Save(bool online) {
    // Permission, the modified-kind guard and the construction generator are asked here once
    // the systems that answer them exist.
    if (!record_.hasUniverse) {
        Debug::Error("GameClass::Save(): No game is running; nothing to save as '%s'", saveRequest_.saveName.c_str());
        return false;
    }
    const SavegameInfo info = MakeSaveInfo(online);
    if (!SavegameWriter::Write(saveRequest_.saveName, info, hooks_.writers, hooks_.settings))
        return false;

    if (info.venture && !record_.info.venture) {
        Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                     "Starting online mode - venture extension assets available");
        SetVentureContentAvailable(true);
    }
    record_.info = info;
    record_.versionHistory = *info.versionHistory;
    if (U::SaveList* list = U::SaveList::GetInstance())
        list->StoreSavedGame(saveRequest_.saveName, info);
    return true;
}
