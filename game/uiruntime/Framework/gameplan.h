// uiruntime/Framework/gameplan.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/akstring.h"

struct lua_State;

namespace Praxa {

class CDataStore;
class CPresentation;
class CStage;

// A presentation or data table the gameplan names; the presentation is loaded on demand.
struct SGameplanAsset {
    uint32_t m_NameHash = 0;
    uint32_t m_TypeHash = 0;
    CPresentation* m_Presentation = nullptr;
    CString* m_Path = nullptr;
};

struct SGameplanExpression {
    uint32_t m_Command = 0;
    uint32_t m_AssetHash = 0;
    bool m_WarnedMissing = false;  // an asset the gameplan does not list is reported once
};

struct SGameplanTransition {
    uint32_t m_TargetHash = 0;
    uint32_t m_EventHash = 0;
    CArray<SGameplanExpression*> m_Expressions{"GameplanExpressions"};
};

struct SGameplanState {
    uint32_t m_NameHash = 0;
    CArray<SGameplanExpression*> m_Enter{"GameplanEnter"};
    CArray<SGameplanExpression*> m_Exit{"GameplanExit"};
    CArray<SGameplanTransition*> m_Transitions{"GameplanTransitions"};
};

// The UI's top-level state machine: named states whose entry, exit and transitions on named
// events load, show, hide, pause, resume, lock or kill presentations.
class CGameplan {
public:
    enum ECommand : uint32_t {
        COMMAND_PRELOAD,
        COMMAND_SHOW,
        COMMAND_HIDE,
        COMMAND_KILL,
        COMMAND_PAUSE,
        COMMAND_RESUME,
        COMMAND_LOCKUPDATE,
        COMMAND_UNLOCKUPDATE,
        // What an unknown keyword stores: the expression does nothing.
        COMMAND_NONE,
    };
    static constexpr uint32_t MAX_TEXT_BYTES = 4096;

    // root may be null for a gameplan that is only read (its expressions then load nothing).
    CGameplan(CStage* root, CDataStore& dataStore);
    CGameplan(const CGameplan&) = delete;
    CGameplan& operator=(const CGameplan&) = delete;
    ~CGameplan();

    // Reads a gameplan file and starts it. A file that is cut off, holds counts its bytes cannot
    // hold, a text over 4096 bytes or without its zero, or an asset path that leaves its folder
    // is refused whole (logged): the gameplan stays as it was. Asset paths are below assetRoot
    // when given, else below the file's folder.
    [[nodiscard]] bool Load(const char* path, const char* assetRoot = nullptr);
    [[nodiscard]] bool LoadBytes(const uint8_t* data, uint64_t size, const char* directory);
    // Starts on the first frame, later takes the transition of the first queued event that has
    // one. Without states the queued events are dropped.
    void Update() { Start(false); }
    void Start(bool force);
    uint32_t QueueEvent(const char* name);
    bool HasQueuedEvents() const { return m_Events.GetCount() != 0; }
    SGameplanAsset* FindAsset(uint32_t nameHash) const;
    void GoToStateByID(uint32_t nameHash, bool force);
    void ExecuteExpression(SGameplanExpression& expression);
    // Fires the event at the presentation's first contract: false when no asset has the name;
    // a presentation not loaded, or without contracts, is left alone.
    bool FireEventOnPresentation(const char* assetName, const char* eventName);
    // "AKGameplan", fireGameplanEvent and fireEventOnPresentation as globals of the state.
    void RegisterLua(lua_State* state);
    // The presentation is going away: no asset refers to it any more.
    void ForgetPresentation(const CPresentation* presentation);
    // Releases every asset, state and queued event; loaded presentations stay with the kernel.
    void Clear();

    uint32_t GetStateCount() const { return uint32_t(m_States.GetCount()); }
    uint32_t GetAssetCount() const { return uint32_t(m_Assets.GetCount()); }
    uint64_t GetCurrentStateIndex() const { return m_CurrentState; }
    uint32_t GetCurrentStateHash() const;
    bool IsStarted() const { return m_Started; }

private:
    struct SParsed;
    void ProcessEvents();
    void RunExpressions(CArray<SGameplanExpression*>& expressions);
    CPresentation* LoadAssetPresentation(SGameplanAsset& asset, const char* failure);

    CStage* m_Root;
    CDataStore& m_DataStore;
    CArray<SGameplanAsset*> m_Assets{"GameplanAssets"};
    CArray<SGameplanState*> m_States{"GameplanStates"};
    CArray<uint32_t> m_Events{"GameplanEvents"};
    uint64_t m_CurrentState = 0;
    bool m_Started = false;
};

}  // namespace Praxa
