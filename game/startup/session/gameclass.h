// startup/session/gameclass.h
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "startup/saveformat/logbook.h"
#include "startup/saveformat/requiredextensions.h"
#include "startup/saveformat/savegame.h"
#include "startup/saveformat/savegamedocument.h"

class ConfigStore;
class ExtensionDB;
class ProgressTracker;

namespace U {
class GameStart;
class UModule;
class UniverseClass;
}  // namespace U

// What the running game takes from the game client. The client fills it once at its start;
// a game without a client (tests, tools) leaves parts empty.
struct GameClientLink {
    // The command line's seed and its text; 0: none given.
    uint64_t seed = 0;
    std::string seedText;
    std::function<U::UModule*()> currentModule;
    ProgressTracker* progress = nullptr;
    // The user's own settings store, where story states are remembered.
    ConfigStore* userData = nullptr;
};

// Bits of the game's state word that the per-frame work and the UI look at.
namespace GameStateFlags {
inline constexpr uint32_t Loading = 4;            // a saved game is being read
inline constexpr uint32_t Resetting = 8;          // the game is being torn down; skip per-game work
inline constexpr uint32_t PreparingScripts = 64;  // raised once the scripts may set themselves up
}  // namespace GameStateFlags

// Sets a bit of a state word for its lifetime. The bit is cleared on exit only when this
// scope set it, so nested scopes (a reset inside a load) keep the outer one's bit.
class GameStateFlagScope {
public:
    GameStateFlagScope(uint32_t& word, uint32_t bit) : word_(word), bit_(bit), set_(!(word & bit)) { word_ |= bit_; }
    ~GameStateFlagScope() {
        if (set_)
            word_ &= ~bit_;
    }
    GameStateFlagScope(const GameStateFlagScope&) = delete;
    GameStateFlagScope& operator=(const GameStateFlagScope&) = delete;

private:
    uint32_t& word_;
    uint32_t bit_;
    bool set_;
};

// Reads one section of a saved game in one of the two load passes (0 first, 1 second).
// The first pass creates the objects and the references between them, the second fills in
// the data that refers to them. False ends the load.
using SavegameSectionReader = std::function<bool(const ZynLib::XMLNode& section, int pass)>;

// The readers of the sections after "info", registered by the systems that own their
// content (universe import, economy log, statistics, logbooks, scripts, ...). A section
// without a reader, whose system is not part of the game yet, is passed over.
class SavegameReaders {
public:
    // False for a name that is not a section of the document (or is "info").
    bool Set(std::string_view section, SavegameSectionReader reader);
    // The reader of the section with the key id, or null.
    const SavegameSectionReader* Find(int32_t key) const;

private:
    std::array<SavegameSectionReader, std::size(U::SaveGameSections)> readers_;
};

// The extensions of `indices` as a saved game records them: only those whose content is
// available and whose manifest lets saves record them, in id-hash order.
SavegamePatchList MakeSavegamePatches(const ExtensionDB& db, const std::vector<uint32_t>& indices);

// The running game: what a load replaces, a save writes and a reset clears.
class GameClass {
public:
    // The logbook, message system and news ticker belong to the game and take part in its
    // saves, loads and resets from the start.
    GameClass();
    // The section readers and writers it registers refer to this object.
    GameClass(const GameClass&) = delete;
    GameClass& operator=(const GameClass&) = delete;
    ~GameClass();

    void SetClientLink(GameClientLink link) { client_ = std::move(link); }

    // Replaces the running game by a new one built on the galaxy macro `map`: the game's
    // identity (seed, guid, versions), its libraries and parameters, the universe object and
    // the galaxy. `startMenu`: the start menu's background, without scripts, story states
    // and spawn rules. `gameStart` may be null. False (logged) when the libraries or the
    // galaxy failed; the game is then reset, so no half-built universe stays behind.
    bool NewGame(const std::string& map, bool startMenu, const U::GameStart* gameStart);
    // Refills every game database from its library in the fixed order; the component and
    // macro indices among them. True when every library that counts loaded.
    bool ImportLibraries(const U::GameStart* gameStart);

    uint64_t GetSeed() const { return setup_.seed; }
    const std::string& GetSeedText() const { return setup_.seedText; }
    double GetEntryTime() const { return setup_.entryTime; }
    uint8_t GetPlayerGender() const { return setup_.playerGender; }
    bool AreJobsEnabled() const { return setup_.jobsEnabled; }
    bool IsGodEngineEnabled() const { return setup_.godEngineEnabled; }
    bool IsZoneJobTrafficEnabled() const { return setup_.zoneJobTrafficEnabled; }
    // The universe generator's random state for this game.
    uint64_t GetGodSeed() const { return setup_.godSeed; }
    // A story state that is not set reads as 0.
    int32_t GetStoryState(const std::string& name) const {
        const auto found = setup_.storyStates.find(name);
        return found == setup_.storyStates.end() ? 0 : found->second;
    }
    const std::map<std::string, int32_t>& GetStoryStates() const { return setup_.storyStates; }
    U::UniverseClass* GetUniverse() const { return setup_.universe.get(); }

    // Records where the next save goes: the save name (a file name in the save folder) and
    // the name the player gave it, and whether it is the online game's save.
    void RecordSaveRequest(std::string saveName, std::string displayName, bool online);
    const std::string& GetRequestedSaveName() const { return saveRequest_.saveName; }
    const std::string& GetRequestedDisplayName() const { return saveRequest_.displayName; }
    bool IsRequestedSaveOnline() const { return saveRequest_.online; }

    // Writes the running game under the recorded save name. True only when the complete
    // document stands under its final name; the game's own info then describes it. On false
    // the game's info, its lists and the old save stay as they were.
    bool Save(bool online);

    // Replaces the running game by the save `saveName` of the save folder. The document is
    // read through and checked before the running game is touched: an unreadable,
    // truncated, foreign or too new save is refused with its message and the game stays as
    // it was. Each pass then reads the file again, one section at a time, so that no more
    // than the largest section stands in memory. A failure after the check leaves the game
    // reset. True when the game stands loaded.
    // `gameStart`: the game start the save was played from, when it is defined; it chooses
    // the seed and the universe settings as for a new game.
    bool Load(const std::string& saveName, const U::GameStart* gameStart = nullptr);

    // Clears everything that belongs to one game. `final`: the program is shutting down;
    // the modified kind is then kept. `loadLock`: called by a load that holds the pathing
    // manager. The `Resetting` state bit is set while it runs.
    void Reset(bool final = false, bool loadLock = false);

    void SetModified(ModifiedKind kind) { record_.modified = kind; }
    ModifiedKind GetModified() const { return record_.modified; }
    // The kind the game counts as for new version entries. Until the client reports changed
    // game files, the game's own kind.
    ModifiedKind GetEffectiveModified() const { return record_.modified; }

    // The modified kind after a load, from the kind `current` read from the save, the
    // result of its signature check (positive: valid) and the save's version. Logs why.
    static ModifiedKind ModifiedFromSignature(ModifiedKind current, int signature, int32_t version);

    const SavegameInfo& GetInfo() const { return record_.info; }
    const std::vector<SavegameVersionEntry>& GetVersionHistory() const { return record_.versionHistory; }
    double GetGameTime() const { return record_.gameTime; }
    const std::string& GetGuid() const { return record_.guid; }
    uint32_t GetStateFlags() const { return record_.stateFlags; }
    bool IsNewGame() const { return record_.isNewGame; }
    bool HasUniverse() const { return record_.hasUniverse; }

    SavegameReaders& Readers() { return hooks_.readers; }
    SavegameSections& Writers() { return hooks_.writers; }
    void SetSaveSettings(const SaveSettings& settings) { hooks_.settings = settings; }
    // The extensions the game uses now (from the loaded libraries) and those enabled when
    // the client started; a save records the first and adds both to the patch history.
    void SetExtensions(SavegamePatchList inUse, SavegamePatchList enabledAtStart) {
        record_.extensionsInUse = std::move(inUse);
        record_.extensionsAtStart = std::move(enabledAtStart);
    }
    // Saves are looked up as ".xml.gz" first when compressed saves are on, else ".xml" first.
    void SetCompressedSaves(bool compressed) { hooks_.compressed = compressed; }
    // Sets the state of an extension a save requires (see SavegamePatch::state) from the
    // installed extensions and returns the installed version (0 when none). The default
    // asks the process's extension database; without one (or with a null resolver) the
    // requirements are not checked.
    using ExtensionResolver = std::function<int32_t(SavegamePatch&)>;
    void SetExtensionResolver(ExtensionResolver resolver) {
        hooks_.extensionResolver = std::move(resolver);
    }
    // Clear operations of the game systems, run by Reset in the order they were added.
    void AddResetStep(std::function<void(bool final)> step) { hooks_.resetSteps.push_back(std::move(step)); }

    U::Logbook& GetLogbook() { return journal_.logbook; }
    U::MessageSystem& GetMessageSystem() { return journal_.messages; }
    U::TickerCache& GetTickerCache() { return journal_.tickerCache; }

private:
    // Offset of the universe generator's random state from the game seed ("god2" in ASCII).
    static constexpr uint64_t kGodSeedOffset = 0x32646F67;

    // The seed (command line, game start, else drawn) and the player's gender of the game start.
    void ChooseSeedAndGender(const U::GameStart* gameStart);
    void WriteStoryStates(const U::GameStart& gameStart);
    bool CreateGalaxy(const std::string& map);
    // The universe object for a game start (or none), replacing any universe object.
    void CreateUniverse(const U::GameStart* gameStart);
    // One streamed read of the save at `path` (name without extension), each section handed
    // to its reader with the pass.
    // One pass over the sections of the save; `checked`: the sections the check before
    // kept for it, read instead of the file.
    bool ReadPass(const std::string& path, int pass, const std::string& saveName,
                  std::vector<ZynLib::XMLNode::Ptr>* checked);
    bool ReadInfoForUniverse(const std::string& saveName);
    bool CheckExtensions();
    // The info a save writes: the game's own, brought up to the running game's state.
    SavegameInfo MakeSaveInfo(bool online) const;
    // The online extension's content, unlocked by a save or load with venture content.
    static void SetVentureContentAvailable(bool available);

    // What the game systems registered to take part in saves, loads and resets.
    struct SaveHooks {
        SavegameReaders readers;
        SavegameSections writers;
        SaveSettings settings;
        ExtensionResolver extensionResolver;
        std::vector<std::function<void(bool)>> resetSteps;
        bool compressed = true;
    };
    // The game's record as its saves carry it: identity, history and modification state.
    struct Record {
        SavegameInfo info;
        ModifiedKind modified = ModifiedKind::NotModified;
        std::vector<SavegameVersionEntry> versionHistory;
        double gameTime = 0.0;
        std::string guid;
        uint32_t stateFlags = 0;
        bool isNewGame = true;
        bool hasUniverse = false;
        SavegamePatchList extensionsInUse;
        SavegamePatchList extensionsAtStart;
    };
    // The game's own message systems, saved, loaded and reset with it.
    struct Journal {
        U::Logbook logbook;
        U::MessageSystem messages;
        U::TickerCache tickerCache;
    };
    // What a new game or a load chose for this game: its seeds, game start settings and universe.
    struct Setup {
        uint64_t seed = 0;
        std::string seedText;
        double entryTime = 0.0;
        uint8_t playerGender = 0;
        bool jobsEnabled = false;
        bool godEngineEnabled = false;
        bool zoneJobTrafficEnabled = false;
        uint64_t godSeed = 0;
        std::map<std::string, int32_t> storyStates;
        std::unique_ptr<U::UniverseClass> universe;
    };
    // Where the next save goes.
    struct SaveRequest {
        std::string saveName;
        std::string displayName;
        bool online = false;
    };
    // State of one load.
    struct LoadState {
        ZynLib::XMLNode::Ptr info;   // the first pass's "info", kept until the universe comes
        const U::GameStart* gameStart = nullptr;
    };

    SaveHooks hooks_;
    Record record_;
    Journal journal_;
    GameClientLink client_;
    Setup setup_;
    SaveRequest saveRequest_;
    LoadState load_;
};
