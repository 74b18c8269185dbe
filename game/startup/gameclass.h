// startup/gameclass.h
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "startup/savegamedocument.h"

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

// The running game: what a load replaces and a reset clears.
class GameClass {
public:
    // Replaces the running game by the save `saveName` of the save folder. The document is
    // read and checked whole before the running game is touched: an unreadable, truncated,
    // foreign or too new save is refused with its message and the game stays as it was.
    // A failure after that point leaves the game reset. True when the game stands loaded.
    bool Load(const std::string& saveName);

    // Clears everything that belongs to one game. `final`: the program is shutting down;
    // the modified kind is then kept. `loadLock`: called by a load that holds the pathing
    // manager. The `Resetting` state bit is set while it runs.
    void Reset(bool final = false, bool loadLock = false);

    void SetModified(ModifiedKind kind) { modified_ = kind; }
    ModifiedKind GetModified() const { return modified_; }
    // The kind the game counts as for new version entries. Until the client reports changed
    // game files, the game's own kind.
    ModifiedKind GetEffectiveModified() const { return modified_; }

    // The modified kind after a load, from the kind `current` read from the save, the
    // result of its signature check (positive: valid) and the save's version. Logs why.
    static ModifiedKind ModifiedFromSignature(ModifiedKind current, int signature, int32_t version);

    const SavegameInfo& GetInfo() const { return info_; }
    const std::vector<SavegameVersionEntry>& GetVersionHistory() const { return versionHistory_; }
    double GetGameTime() const { return gameTime_; }
    const std::string& GetGuid() const { return guid_; }
    uint32_t GetStateFlags() const { return stateFlags_; }
    bool IsNewGame() const { return isNewGame_; }
    bool HasUniverse() const { return hasUniverse_; }

    SavegameReaders& Readers() { return readers_; }
    // Saves are looked up as ".xml.gz" first when compressed saves are on, else ".xml" first.
    void SetCompressedSaves(bool compressed) { compressedSaves_ = compressed; }
    // Sets the state of an extension a save requires (see SavegamePatch::state) from the
    // installed extensions and returns the installed version (0 when none). Without a
    // resolver the requirements are not checked.
    using ExtensionResolver = std::function<int32_t(SavegamePatch&)>;
    void SetExtensionResolver(ExtensionResolver resolver) {
        extensionResolver_ = std::move(resolver);
    }
    // Clear operations of the game systems, run by Reset in the order they were added.
    void AddResetStep(std::function<void(bool final)> step) { resetSteps_.push_back(std::move(step)); }

private:
    bool ReadPass(const ZynLib::XMLNode& root, int pass, const std::string& saveName);
    bool ReadInfoForUniverse(const std::string& saveName);
    bool CheckExtensions();

    SavegameReaders readers_;
    ExtensionResolver extensionResolver_;
    std::vector<std::function<void(bool)>> resetSteps_;
    bool compressedSaves_ = true;

    SavegameInfo info_;
    ModifiedKind modified_ = ModifiedKind::NotModified;
    std::vector<SavegameVersionEntry> versionHistory_;
    double gameTime_ = 0.0;
    std::string guid_;
    uint32_t stateFlags_ = 0;
    bool isNewGame_ = true;
    bool hasUniverse_ = false;

    // State of one load.
    const ZynLib::XMLNode* loadInfo_ = nullptr;
};
