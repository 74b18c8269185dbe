// startup/session/savegameload.cpp
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/gamestart.h"
#include "data/parameterlist.h"
#include "startup/session/gameclass.h"
#include "universe/importidmap.h"
#include "universe/universeclass.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/core/mutex.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/xml/xmlchildreader.h"
#include "zynlib/xml/xmlmanager.h"

using ZynLib::XMLNode;

namespace {

constexpr const char* kSaveFolder = "save/";

// Sections that only the second pass reads: their content refers to the objects of the first.
bool SecondPassOnly(const SaveKeys& keys, int32_t key) {
    return key == keys.log || key == keys.messages || key == keys.tickercache || key == keys.missions ||
           key == keys.stats || key == keys.notifications || key == keys.ventures || key == keys.ui;
}

// "%dd %Hh %Mm" of a game time in seconds.
std::string GameTimeText(double seconds) {
    const int64_t total = seconds > 0.0 && std::isfinite(seconds) ? int64_t(seconds) : 0;
    char text[64];
    std::snprintf(text, sizeof(text), "%" PRId64 "d %02dh %02dm", total / 86400, int((total / 3600) % 24),
                  int((total / 60) % 60));
    return text;
}

const char* ModifiedText(ModifiedKind kind) {
    switch (kind) {
        case ModifiedKind::NotModified: return "not modified";
        case ModifiedKind::ModifiedGameFiles: return "modified game files";
        case ModifiedKind::ModifiedEmulation: return "modified emulation";
        case ModifiedKind::Unknown: return "unknown modification";
        case ModifiedKind::UnverifiedSave: return "unverified savegame";
        case ModifiedKind::CheatBuild: return "cheat build";
        case ModifiedKind::CustomGameStart: return "custom game start";
        case ModifiedKind::NotConsideredModified: return "not considered modified";
        case ModifiedKind::ModdingExecutable: return "modding executable";
        case ModifiedKind::PermittedModifications: return "permitted modifications";
        case ModifiedKind::UnexpectedChange: return "unexpected change";
    }
    return "unknown";
}

void LogModified(ModifiedKind kind) {
    if (kind != ModifiedKind::NotModified)
        Debug::Print(Debug::Cat::Init, Debug::LevelWarning, "- %s (modified=%u)", ModifiedText(kind),
                     uint32_t(kind));
}

// What a later version wrote may mean something else to this one. False (logged) for a
// save of a later version; `fileName` is the name with its variants.
bool VersionLoadable(int32_t version, const std::string& fileName) {
    if (version <= SavegameFile::Version)
        return true;
    Debug::Error("GameClass::Load(): Invalid savegame. \"%s\" was saved in version %s; this game is version %s.",
                 fileName.c_str(), SavegameFile::VersionText(version).c_str(),
                 SavegameFile::VersionText(SavegameFile::Version).c_str());
    return false;
}

// The info of the save to load. False (logged) when a field is out of range: a version that
// wrapped could pass the version check.
bool ReadLoadInfo(SavegameInfo& info, const XMLNode& node, const std::string& fileName) {
    std::string field;
    if (info.ReadFromXML(node, &field))
        return true;
    Debug::Error("GameClass::Load(): Invalid savegame. The savegame info of \"%s\" has an out-of-range %s.",
                 fileName.c_str(), field.c_str());
    return false;
}

// One streamed read of a save: its root checked, then its sections one at a time, each
// read whole only when asked for. Failures are logged in the load's words. Or the sections
// that the check before already read, handed out again in their order.
class SaveSectionStream {
public:
    // `path`: the save's name below the personal folder, without extension. `readAhead`: a
    // job inflates and parses ahead while the sections are read.
    SaveSectionStream(const std::string& path, bool compressedFirst, bool readAhead) : sections_(doc_, path) {
        doc_.Load(path.c_str(), true, true, "", false, 0, false, false, compressedFirst, false, readAhead);
    }
    // The sections a check kept, their content read; the file is not read again.
    explicit SaveSectionStream(std::vector<XMLNode::Ptr> kept)
        : sections_(doc_, std::string()), kept_(std::move(kept)), replay_(true) {}

    // False (logged) when the file cannot be read or is not a savegame. `fileName`: the
    // name with its variants, for the message.
    bool Open(const std::string& fileName) {
        if (replay_)
            return true;
        if (!doc_.GetErrorText().empty()) {
            Debug::Error("GameClass::Load(): %s", doc_.GetErrorText().c_str());
            return false;
        }
        const XMLNode* root = doc_.GetRoot();
        if (!root || root->key != GetSaveKeys().savegame) {
            Debug::Error("GameClass::Load(): Invalid savegame. File \"%s\" is not a savegame.", fileName.c_str());
            return false;
        }
        return true;
    }
    // The next section with its start tag read; null after the end of a sound document.
    bool Next(XMLNode::Ptr& section) {
        if (replay_) {
            section = nextKept_ < kept_.size() ? std::move(kept_[nextKept_++]) : nullptr;
            return true;
        }
        return sections_.Next(section) || Broken();
    }
    bool ReadContent(XMLNode& section) { return replay_ || sections_.ReadContent(section) || Broken(); }
    void Release(XMLNode::Ptr section) {
        if (!replay_)
            sections_.Release(std::move(section));
    }

private:
    bool Broken() const {
        Debug::Error("GameClass::Load(): %s", sections_.GetErrorText().c_str());
        return false;
    }

    U::SaveXMLDoc doc_;
    ZynLib::XMLChildReader sections_;
    std::vector<XMLNode::Ptr> kept_;
    size_t nextKept_ = 0;
    bool replay_ = false;
};

// The check of the save's embedded signature, which reads the file on its own: a job runs
// it while the passes read, and its answer is taken at the end. A load that fails first
// waits for the job as this goes out of scope. Without a job pool it runs at once.
class SignatureCheck {
public:
    SignatureCheck(XMLManager& manager, std::string path, bool compressed)
        : manager_(manager), path_(std::move(path)), compressed_(compressed) {
        ZynLib::JobThreadManager* pool = ZynLib::JobThreadManager::Get();
        if (pool) {
            running_ = true;
            SignatureCheck* self = this;
            // No kind bits: a paused or cancelled job would leave the load waiting forever.
            if (pool->QueueJobWith(&Run, self, 0) != ZynLib::InvalidJobId)
                return;
            running_ = false;
        }
        result_ = manager_.VerifyEmbeddedSignature(path_.c_str(), compressed_);
    }
    ~SignatureCheck() { Wait(); }
    SignatureCheck(const SignatureCheck&) = delete;
    SignatureCheck& operator=(const SignatureCheck&) = delete;

    // XMLManager::VerifyEmbeddedSignature's answer.
    int Result() {
        Wait();
        return result_;
    }

private:
    static void Run(void* data, void*) {
        SignatureCheck* self;
        std::memcpy(&self, data, sizeof(self));
        const int result = self->manager_.VerifyEmbeddedSignature(self->path_.c_str(), self->compressed_);
        ZynLib::MutexLock lock(self->lock_);
        self->result_ = result;
        self->running_ = false;
        self->done_.Broadcast();
    }
    void Wait() {
        ZynLib::MutexLock lock(lock_);
        while (running_)
            done_.Wait(lock_);
    }

    XMLManager& manager_;
    const std::string path_;
    const bool compressed_;
    ZynLib::Mutex lock_;
    ZynLib::ConditionVariable done_;
    bool running_ = false;
    int result_ = -1;
};

}  // namespace

bool SavegameReaders::Set(std::string_view section, SavegameSectionReader reader) {
    for (size_t index = 1; index < std::size(U::SaveGameSections); ++index) {
        if (section == U::SaveGameSections[index].name) {
            readers_[index] = std::move(reader);
            return true;
        }
    }
    return false;
}

const SavegameSectionReader* SavegameReaders::Find(int32_t key) const {
    for (size_t index = 1; index < std::size(U::SaveGameSections); ++index) {
        if (U::SaveXMLTable::FindName(U::SaveGameSections[index].name) == key)
            return readers_[index] ? &readers_[index] : nullptr;
    }
    return nullptr;
}

ModifiedKind GameClass::ModifiedFromSignature(ModifiedKind current, int signature, int32_t version) {
    if (current == ModifiedKind::NotModified) {
        if (signature > 0)
            return current;
        // Saves of these versions were written with an empty signature element.
        if (version >= 200 && version <= 250 && signature == -3)
            return ModifiedKind::NotConsideredModified;
        if (version < 70)
            Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                         "Loading a pre-release savegame taken before savegame compatibility was added. The "
                         "savegame might load successfully, but the game will be tagged as modified.");
        else if (version <= 89 && signature == -2)
            Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                         "Loading a pre-0.90 based savegame. The savegame might be mis-flagged as modified.");
        Debug::Error("Savegame signature verification failed!");
        return ModifiedKind::UnverifiedSave;
    }
    if (version == 70 && current == ModifiedKind::Unknown)
        Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                     "Loading a 0.70 based savegame with an ambiguous modification record. The savegame will "
                     "load, but the game might be mis-flagged as modified.");
    if (signature <= 0) {
        Debug::Error("Savegame signature verification failed!");
        return ModifiedKind::UnverifiedSave;
    }
    return current;
}

bool GameClass::Load(const std::string& saveName, const U::GameStart* gameStart) {
    const SaveKeys& keys = GetSaveKeys();
    XMLManager* manager = XMLManager::Get();
    if (!keys.complete || !manager) {
        Debug::Error("GameClass::Load(): Cannot load '%s' before the XML manager and the savegame keys exist",
                     saveName.c_str());
        return false;
    }
    // A save name is a file name in the save folder, never a path out of it.
    if (saveName.empty() || saveName.find_first_of("/\\") != std::string::npos || saveName == "." ||
        saveName == "..") {
        Debug::Error("GameClass::Load(): Invalid save name '%s'", saveName.c_str());
        return false;
    }
    const std::string path = kSaveFolder + saveName;
    const std::string fileName = path + XMLManager::GetExtensionPattern(!hooks_.compressed);

    // The whole document is read through and checked before the running game is reset, so
    // that a save that cannot be loaded costs the player nothing: it must be well-formed,
    // of a loadable version, and hold the sections no load can do without ("info", then
    // "universe"). The same read keeps what the first pass reads ("info", "modified",
    // "universe" and the sections with a reader that are not the second pass's alone), so
    // the first pass does not parse the file again; the rest is passed over without
    // building nodes. A job parsing ahead (which builds them all) would only cost time here.
    std::vector<XMLNode::Ptr> firstPass;
    {
        SaveSectionStream stream(path, hooks_.compressed, false);
        if (!stream.Open(fileName))
            return false;
        const XMLNode* info = nullptr;
        bool universe = false;
        for (;;) {
            XMLNode::Ptr section;
            if (!stream.Next(section))
                return false;
            if (!section)
                break;
            const int32_t key = section->key;
            if (key == keys.info) {
                // Only the first one counts, here and in the first pass.
                if (info) {
                    stream.Release(std::move(section));
                    continue;
                }
                if (!stream.ReadContent(*section))
                    return false;
                info = section.get();
                firstPass.push_back(std::move(section));
                continue;
            }
            if (key == keys.universe) {
                if (!info) {
                    Debug::Error("GameClass::Load(): Invalid savegame. Save information not found in \"%s\".",
                                 fileName.c_str());
                    return false;
                }
                universe = true;
            }
            const bool read = !SecondPassOnly(keys, key) && hooks_.readers.Find(key);
            if (!read && key != keys.universe && key != keys.modified) {
                stream.Release(std::move(section));
                continue;
            }
            if (read && key != keys.modified && !stream.ReadContent(*section))
                return false;
            firstPass.push_back(std::move(section));
        }
        if (!info) {
            Debug::Error("GameClass::Load(): Invalid savegame. Save information not found in \"%s\".",
                         fileName.c_str());
            return false;
        }
        SavegameInfo read;
        read.fileName = saveName;
        if (!ReadLoadInfo(read, *info, fileName) || !VersionLoadable(read.version, fileName))
            return false;
        if (!universe) {
            Debug::Error("GameClass::Load(): Invalid savegame. Universe not found in \"%s\".", fileName.c_str());
            return false;
        }
    }

    const GameStateFlagScope loading(record_.stateFlags, GameStateFlags::Loading);
    Reset(false, true);
    load_.gameStart = gameStart;
    ChooseSeedAndGender(gameStart);
    ParameterList* parameters = ParameterList::GetInstance();
    if (parameters)
        parameters->LoadFromFile("parameters", 0);
    if (!ImportLibraries(gameStart)) {
        Reset(false, true);
        return false;
    }
    if (parameters)
        parameters->LoadFromFile("parameters", 1);
    // Call points of the systems that take part in a load, in their order, once they exist:
    // the player's rules, the pathing manager's hold, the script reference registries and
    // the region manager.
    SignatureCheck signature(*manager, path, hooks_.compressed);

    load_.info.reset();
    for (int pass = 0; pass < 2; ++pass) {
        Debug::Print(Debug::Cat::Init, Debug::LevelWarning, "Loading saved game '%s', %s pass", saveName.c_str(),
                     pass == 0 ? "first" : "second");
        if (!ReadPass(path, pass, saveName, pass == 0 ? &firstPass : nullptr)) {
            load_.info.reset();
            load_.gameStart = nullptr;
            Reset(false, true);
            return false;
        }
        // End of the first pass: the spawn libraries, mission quotas, AI scripts, statistics
        // library and cutscene manager are set up here once they exist.
    }
    load_.info.reset();
    load_.gameStart = nullptr;
    if (!record_.hasUniverse) {
        Debug::Error("GameClass::Load(): Invalid savegame. Universe not found in \"%s\".", fileName.c_str());
        Reset(false, true);
        return false;
    }
    record_.stateFlags |= GameStateFlags::PreparingScripts;
    record_.stateFlags &= ~GameStateFlags::PreparingScripts;
    setup_.jobsEnabled = gameStart && gameStart->playerData.jobsEnabled;
    setup_.godEngineEnabled = gameStart && gameStart->playerData.godEnabled;
    if (setup_.godEngineEnabled)
        setup_.godSeed = setup_.seed + kGodSeedOffset;
    if (parameters)
        parameters->LoadFromFile("parameters", 2);
    record_.modified = ModifiedFromSignature(record_.modified, signature.Result(), record_.info.version);
    record_.isNewGame = false;
    // The saved ids are resolved; the map would only hold memory until the next reset.
    U::ImportIDMap::Destroy();
    return true;
}

bool GameClass::ReadPass(const std::string& path, int pass, const std::string& saveName,
                         std::vector<XMLNode::Ptr>* checked) {
    const SaveKeys& keys = GetSaveKeys();
    // The save's worker switch also decides whether a job parses ahead of the passes.
    SaveSectionStream stream = checked ? SaveSectionStream(std::move(*checked))
                                       : SaveSectionStream(path, hooks_.compressed, hooks_.settings.asyncReading);
    if (!stream.Open(path + XMLManager::GetExtensionPattern(!hooks_.compressed)))
        return false;
    bool firstInfo = true;
    for (;;) {
        XMLNode::Ptr section;
        if (!stream.Next(section))
            return false;
        if (!section)
            return true;
        if (section->key == keys.info) {
            // The first one, as the check before took it: a second one could slip a version
            // past that check.
            if (pass == 0 && !load_.info) {
                if (!stream.ReadContent(*section))
                    return false;
                load_.info = std::move(section);
            } else if (pass == 1 && firstInfo) {
                // The second pass reads the file anew: one replaced since the check must pass it again.
                if (!stream.ReadContent(*section))
                    return false;
                SavegameInfo info;
                info.fileName = saveName;
                const std::string fileName =
                    kSaveFolder + saveName + XMLManager::GetExtensionPattern(!hooks_.compressed);
                if (!ReadLoadInfo(info, *section, fileName) || !VersionLoadable(info.version, fileName))
                    return false;
            }
            firstInfo = false;
            stream.Release(std::move(section));
            continue;
        }
        if (section->key == keys.modified) {
            // The start tag carries all it says.
            if (pass == 0) {
                const ZynLib::XMLAttribute* value = section->FindAttribute(keys.modified);
                const auto kind = ModifiedKind(value ? int32_t(SaveXMLRead::Int(*section, keys.modified)) : 3);
                if (kind != record_.modified) {
                    SetModified(kind);
                    LogModified(kind);
                }
            }
            stream.Release(std::move(section));
            continue;
        }
        if (section->key == keys.universe && pass == 0 && !ReadInfoForUniverse(saveName))
            return false;
        const SavegameSectionReader* reader =
            pass == 0 && SecondPassOnly(keys, section->key) ? nullptr : hooks_.readers.Find(section->key);
        // A section nobody reads is passed over without building its nodes.
        if (!reader) {
            stream.Release(std::move(section));
            continue;
        }
        if (!stream.ReadContent(*section))
            return false;
        const bool read = (*reader)(*section, pass);
        const int32_t key = section->key;
        stream.Release(std::move(section));
        if (!read) {
            if (key == keys.universe)
                Debug::Error("GameClass::Load(): Invalid savegame. Failed to load the universe from \"%s\".",
                             path.c_str());
            else
                Debug::Error("GameClass::Load(): Failed to read the section '%s' of \"%s\".",
                             U::SaveXMLTable::FormatXMLName(key), path.c_str());
            return false;
        }
    }
}

bool GameClass::ReadInfoForUniverse(const std::string& saveName) {
    if (!load_.info) {
        Debug::Error("GameClass::Load(): Invalid savegame. Save information not found in \"%s\".",
                     (kSaveFolder + saveName).c_str());
        return false;
    }
    SavegameInfo info;
    info.fileName = saveName;
    // The check's own "info" (kept for this pass), so its version passed already; a caller
    // without the check gets it checked here.
    const std::string fileName = kSaveFolder + saveName + XMLManager::GetExtensionPattern(!hooks_.compressed);
    if (!ReadLoadInfo(info, *load_.info, fileName) || !VersionLoadable(info.version, fileName))
        return false;
    if (info.online && saveName != SavegameFile::OnlineName) {
        Debug::Error("GameClass::Load(): Invalid savegame. Trying to load an online savegame stored in an offline "
                     "savegame slot '%s'.",
                     saveName.c_str());
        info.online = false;
    }
    if (info.venture) {
        Debug::Print(Debug::Cat::General, Debug::LevelWarning, "Loading %s - venture extension assets available",
                     info.online      ? "online save"
                     : info.wasOnline ? "former online save"
                                      : "save with unlocked venture content");
        SetVentureContentAvailable(true);
    }
    if (info.modified != record_.modified)
        SetModified(info.modified);
    const std::string time = GameTimeText(info.gameTime);
    if (info.originalBuild != 0)
        Debug::Print(Debug::Cat::Init, Debug::LevelWarning,
                     "- Saved in %u.%02u (%u), game time = %s, gamestart '%s' started in %u.%02u (%u)",
                     uint32_t(info.version) / 100, uint32_t(info.version) % 100, uint32_t(info.build), time.c_str(),
                     info.gameStartId.c_str(), uint32_t(info.originalVersion) / 100,
                     uint32_t(info.originalVersion) % 100, uint32_t(info.originalBuild));
    else
        Debug::Print(Debug::Cat::Init, Debug::LevelWarning,
                     "- Saved in %u.%02u (%u), game time = %s, gamestart '%s' started in %u.%02u",
                     uint32_t(info.version) / 100, uint32_t(info.version) % 100, uint32_t(info.build), time.c_str(),
                     info.gameStartId.c_str(), uint32_t(info.originalVersion) / 100,
                     uint32_t(info.originalVersion) % 100);
    LogModified(record_.modified);
    record_.info = std::move(info);
    record_.gameTime = record_.info.gameTime;
    record_.guid = record_.info.guid;
    if (!CheckExtensions())
        return false;

    const ModifiedKind effective =
        record_.modified == ModifiedKind::ModifiedGameFiles ? ModifiedKind::ModifiedGameFiles : GetEffectiveModified();
    record_.versionHistory = record_.info.versionHistory.value_or(std::vector<SavegameVersionEntry>{});
    if (record_.info.version < SavegameFile::Version || record_.info.modified != effective) {
        const SavegameVersionEntry entry{SavegameFile::Version, SavegameFile::Build, record_.info.gameTime, effective};
        record_.versionHistory.push_back(entry);
        if (!record_.info.versionHistory)
            record_.info.versionHistory.emplace();
        record_.info.versionHistory->push_back(entry);
    }
    // The game continues at its saved time; the object-code counter is the info's code.
    ZynLib::GameClock::Instance().SetTime(record_.info.gameTime);
    setup_.entryTime = ZynLib::UpdateCurTime();
    // The patch actions are collected for the universe import here once they exist.
    CreateUniverse(load_.gameStart);
    return true;
}

bool GameClass::CheckExtensions() {
    if (!record_.info.patches || !hooks_.extensionResolver)
        return true;
    std::string lines;
    for (SavegamePatch& patch : *record_.info.patches) {
        const int32_t installedVersion = hooks_.extensionResolver(patch);
        const char* folder = patch.personal ? "personal" : "game";
        char line[1024];
        switch (patch.state) {
            case 2:
                std::snprintf(line, sizeof(line),
                              "\nSavegame requires extension '%s' version %d or greater in the %s folder but the "
                              "extension is disabled.",
                              patch.id.c_str(), patch.version, folder);
                break;
            case 3:
                std::snprintf(line, sizeof(line),
                              "\nSavegame requires extension '%s' version %d or greater in the %s folder but no "
                              "version is available.",
                              patch.id.c_str(), patch.version, folder);
                break;
            case 4:
                std::snprintf(line, sizeof(line),
                              "\nSavegame requires extension '%s' version %d or greater in the %s folder but only "
                              "version %d is available.",
                              patch.id.c_str(), patch.version, folder, installedVersion);
                break;
            case 5:
                std::snprintf(line, sizeof(line),
                              "\nSavegame requires extension '%s' version %d or greater in the %s folder but the "
                              "extension contains an error.",
                              patch.id.c_str(), patch.version, folder);
                break;
            default: continue;
        }
        lines += line;
    }
    if (lines.empty())
        return true;
    Debug::Error("GameClass::Load():%s", lines.c_str());
    return false;
}
