// uiruntime/Framework/gameplan.cpp
#include "uiruntime/Framework/gameplan.h"

#include <string>

#include <lua.hpp>

#include "uiruntime/Framework/bytereader.h"
#include "uiruntime/Framework/datastore.h"
#include "uiruntime/Framework/luaengine.h"
#include "uiruntime/Framework/stage.h"
#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

namespace {
const char* const kGlobalName = "AKGameplan";
const char* const kKeywords[CGameplan::COMMAND_NONE] = {"preload", "show",  "hide",       "kill",
                                                         "pause",   "resume", "lockupdate", "unlockupdate"};

// The least bytes of each record, for checking counts before anything is made from them: a
// text is its length and its zero.
constexpr uint64_t kTextBytes = 5;
constexpr uint64_t kAssetBytes = 3 * kTextBytes;
constexpr uint64_t kStateBytes = kTextBytes + 3 * 4;
constexpr uint64_t kTransitionBytes = 2 * kTextBytes + 4;
constexpr uint64_t kExpressionBytes = 2 * kTextBytes;

uint32_t HashOrZero(const char* text) { return text && *text ? HashName(text) : 0; }

void DestroyExpressions(CArray<SGameplanExpression*>& expressions) {
    for (SGameplanExpression* expression : expressions) AkDelete(expression);
    expressions.Clear(true);
}

void DestroyState(SGameplanState* state) {
    if (!state) return;
    DestroyExpressions(state->m_Enter);
    DestroyExpressions(state->m_Exit);
    for (SGameplanTransition* transition : state->m_Transitions) {
        if (!transition) continue;
        DestroyExpressions(transition->m_Expressions);
        AkDelete(transition);
    }
    state->m_Transitions.Clear(true);
    AkDelete(state);
}

void DestroyAsset(SGameplanAsset* asset) {
    if (!asset) return;
    AkDelete(asset->m_Path);
    AkDelete(asset);
}

// A count of records that must all still fit in the file; a negative count means none.
bool ReadCount(CByteReader& file, uint64_t recordBytes, uint32_t& count) {
    int32_t value = 0;
    if (!file.I32(value)) return false;
    count = value > 0 ? uint32_t(value) : 0;
    return file.Fits(count, recordBytes);
}
}  // namespace

// What one file adds, kept apart until the whole file has been read.
struct CGameplan::SParsed {
    CArray<SGameplanAsset*> m_Assets{"GameplanAssets"};
    CArray<const char*> m_AssetNames{"GameplanAssetNames"};
    CArray<SGameplanState*> m_States{"GameplanStates"};
    ~SParsed() {
        for (SGameplanAsset* asset : m_Assets) DestroyAsset(asset);
        for (SGameplanState* state : m_States) DestroyState(state);
    }

    bool ReadExpressions(CByteReader& file, CArray<SGameplanExpression*>& out) {
        uint32_t count = 0;
        if (!ReadCount(file, kExpressionBytes, count) || !out.Reserve(count)) return false;
        for (uint32_t e = 0; e < count; ++e) {
            const char* keyword = nullptr;
            const char* asset = nullptr;
            if (!file.ZeroEndedText(keyword, MAX_TEXT_BYTES) || !file.ZeroEndedText(asset, MAX_TEXT_BYTES)) return false;
            SGameplanExpression* expression = AK_NEW(SGameplanExpression);
            if (!expression) return false;
            (void)out.Push(expression);
            expression->m_AssetHash = HashOrZero(asset);
            expression->m_Command = COMMAND_NONE;
            const uint32_t hash = HashName(keyword);
            for (uint32_t c = 0; c < COMMAND_NONE; ++c)
                if (HashName(kKeywords[c]) == hash) expression->m_Command = c;
            if (expression->m_Command == COMMAND_NONE)
                Log(LOGLEVEL_ERROR, "CGameplan::CreateExpression(): unknown command '%s'; the expression does nothing", keyword);
        }
        return true;
    }
};

CGameplan::CGameplan(CStage* root, CDataStore& dataStore) : m_Root(root), m_DataStore(dataStore) {}

CGameplan::~CGameplan() { Clear(); }

void CGameplan::Clear() {
    for (SGameplanAsset* asset : m_Assets) DestroyAsset(asset);
    for (SGameplanState* state : m_States) DestroyState(state);
    m_Assets.Clear(true);
    m_States.Clear(true);
    m_Events.Clear(true);
}

bool CGameplan::Load(const char* path, const char* assetRoot) {
    if (!path) return false;
    const std::string text = path;
    const size_t cut = text.find_last_of("/\\");
    const std::string directory = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    CFileBytes file;
    if (!file.Load(path)) {
        Log(LOGLEVEL_ERROR, "CGameplan::Load(): cannot open '%s'", path);
        return false;
    }
    const bool loaded = LoadBytes(file.GetData(), file.GetSize(), assetRoot ? assetRoot : directory.c_str());
    if (!loaded) Log(LOGLEVEL_ERROR, "CGameplan::Load(): '%s' refused", path);
    return loaded;
}

bool CGameplan::LoadBytes(const uint8_t* data, uint64_t size, const char* directory) {
    CByteReader file(data, size, false);
    SParsed parsed;
    const char* failure = nullptr;
    uint8_t order = 0;
    uint32_t count = 0;
    if (!file.U8(order)) failure = "byte order missing";
    file.SetSwap(order != 0);
    if (!failure && (!ReadCount(file, kAssetBytes, count) || !parsed.m_Assets.Reserve(count) || !parsed.m_AssetNames.Reserve(count)))
        failure = "asset count exceeds the file";
    for (uint32_t a = 0; !failure && a < count; ++a) {
        const char *type = nullptr, *name = nullptr, *relative = nullptr;
        if (!file.ZeroEndedText(type, MAX_TEXT_BYTES) || !file.ZeroEndedText(name, MAX_TEXT_BYTES) ||
            !file.ZeroEndedText(relative, MAX_TEXT_BYTES)) {
            failure = "asset cut off or a text without its zero";
        } else if (!CLuaEngine::IsSafeRelativePath(relative)) {
            // The file names what is loaded: it stays below the gameplan's folder.
            Log(LOGLEVEL_ERROR, "CGameplan::Load(): asset '%s' has the path '%s' outside its folder", name, relative);
            failure = "asset path refused";
        } else if (SGameplanAsset* asset = AK_NEW(SGameplanAsset)) {
            (void)parsed.m_Assets.Push(asset);
            (void)parsed.m_AssetNames.Push(name);
            asset->m_TypeHash = HashName(type);
            asset->m_NameHash = HashName(name);
            asset->m_Path = AK_NEW(CString, (std::string(directory ? directory : "") + relative).c_str());
            if (!asset->m_Path) failure = "out of memory";
        } else {
            failure = "out of memory";
        }
    }
    if (!failure && (!ReadCount(file, kStateBytes, count) || !parsed.m_States.Reserve(count))) failure = "state count exceeds the file";
    for (uint32_t s = 0; !failure && s < count; ++s) {
        SGameplanState* state = AK_NEW(SGameplanState);
        const char* name = nullptr;
        if (!state) {
            failure = "out of memory";
            break;
        }
        (void)parsed.m_States.Push(state);
        uint32_t transitions = 0;
        if (!file.ZeroEndedText(name, MAX_TEXT_BYTES) || !parsed.ReadExpressions(file, state->m_Enter) ||
            !ReadCount(file, kTransitionBytes, transitions) || !state->m_Transitions.Reserve(transitions)) {
            failure = "state cut off or a count exceeds the file";
            break;
        }
        state->m_NameHash = HashName(name);
        for (uint32_t t = 0; !failure && t < transitions; ++t) {
            SGameplanTransition* transition = AK_NEW(SGameplanTransition);
            const char *target = nullptr, *event = nullptr;
            if (!transition) {
                failure = "out of memory";
                break;
            }
            (void)state->m_Transitions.Push(transition);
            if (!file.ZeroEndedText(target, MAX_TEXT_BYTES) || !file.ZeroEndedText(event, MAX_TEXT_BYTES) ||
                !parsed.ReadExpressions(file, transition->m_Expressions))
                failure = "transition cut off or a count exceeds the file";
            transition->m_TargetHash = HashName(target);
            transition->m_EventHash = HashName(event);
        }
        if (!failure && !parsed.ReadExpressions(file, state->m_Exit)) failure = "exit expressions cut off";
    }
    if (!failure && !file.Done()) failure = "bytes left after the last state";
    if (!failure && (!m_Assets.Reserve(m_Assets.GetCount() + parsed.m_Assets.GetCount()) ||
                     !m_States.Reserve(m_States.GetCount() + parsed.m_States.GetCount())))
        failure = "out of memory";
    if (failure) {
        Log(LOGLEVEL_ERROR, "CGameplan::Load(): %s", failure);
        return false;
    }

    // The whole file is good: its records join the gameplan and its tables load.
    static const uint32_t kDataType = HashName("data");
    for (size_t a = 0; a < parsed.m_Assets.GetCount(); ++a) {
        SGameplanAsset* asset = parsed.m_Assets[a];
        if (asset->m_TypeHash == kDataType) (void)m_DataStore.LoadTable(asset->m_Path->GetCString(), parsed.m_AssetNames[a]);
        (void)m_Assets.Push(asset);
    }
    for (SGameplanState* state : parsed.m_States) (void)m_States.Push(state);
    parsed.m_Assets.Clear();
    parsed.m_States.Clear();
    Start(true);
    return true;
}

void CGameplan::ForgetPresentation(const CPresentation* presentation) {
    for (SGameplanAsset* asset : m_Assets)
        if (asset->m_Presentation == presentation) asset->m_Presentation = nullptr;
}

uint32_t CGameplan::GetCurrentStateHash() const {
    return m_CurrentState < m_States.GetCount() ? m_States[size_t(m_CurrentState)]->m_NameHash : 0;
}

void CGameplan::Start(bool force) {
    if (m_States.GetCount() == 0) {
        // Nothing can ever take these events: they would pile up for the life of the root.
        m_Events.Clear();
        return;
    }
    if (m_Started && m_CurrentState <= m_States.GetCount()) {
        ProcessEvents();
        return;
    }
    m_Started = true;
    m_CurrentState = 0;
    GoToStateByID(m_States[0]->m_NameHash, force);
}

uint32_t CGameplan::QueueEvent(const char* name) {
    (void)m_Events.Push(HashName(name ? name : ""));
    return uint32_t(m_Events.GetCount());
}

SGameplanAsset* CGameplan::FindAsset(uint32_t nameHash) const {
    for (SGameplanAsset* asset : m_Assets)
        if (asset->m_NameHash == nameHash) return asset;
    return nullptr;
}

void CGameplan::RunExpressions(CArray<SGameplanExpression*>& expressions) {
    for (SGameplanExpression* expression : expressions) ExecuteExpression(*expression);
}

void CGameplan::GoToStateByID(uint32_t nameHash, bool force) {
    size_t index = 0;
    bool found = false;
    for (size_t s = 0; s < m_States.GetCount() && !found; ++s)
        if (m_States[s]->m_NameHash == nameHash) index = s, found = true;
    AK_CHECK(found, "indexFound");
    if (m_States.GetCount() == 0 || (!force && index == m_CurrentState)) return;
    if (m_CurrentState < m_States.GetCount()) RunExpressions(m_States[size_t(m_CurrentState)]->m_Exit);
    m_CurrentState = index;
    m_Started = true;
    RunExpressions(m_States[index]->m_Enter);
}

void CGameplan::ProcessEvents() {
    const size_t count = m_Events.GetCount();
    if (count > 1) Log(LOGLEVEL_WARNING, "More than one event was queued. Only the first matching event will be executed.");
    if (count == 0 || m_CurrentState >= m_States.GetCount()) {
        m_Events.Clear();
        return;
    }
    SGameplanState& state = *m_States[size_t(m_CurrentState)];
    for (size_t e = 0; e < count; ++e) {
        for (SGameplanTransition* transition : state.m_Transitions) {
            if (transition->m_EventHash != m_Events[e]) continue;
            m_Events.Clear();
            RunExpressions(transition->m_Expressions);
            GoToStateByID(transition->m_TargetHash, false);
            return;
        }
    }
    m_Events.Clear();
}

CPresentation* CGameplan::LoadAssetPresentation(SGameplanAsset& asset, const char* failure) {
    if (asset.m_Presentation) return asset.m_Presentation;
    if (!m_Root) return nullptr;
    asset.m_Presentation = m_Root->LoadPresentation(asset.m_Path->GetCString(), asset.m_NameHash);
    if (!asset.m_Presentation) Log(LOGLEVEL_ERROR, "%s", failure);
    return asset.m_Presentation;
}

void CGameplan::ExecuteExpression(SGameplanExpression& expression) {
    if (expression.m_Command >= COMMAND_NONE) return;
    SGameplanAsset* asset = FindAsset(expression.m_AssetHash);
    if (!asset) {
        if (!expression.m_WarnedMissing)
            Log(LOGLEVEL_WARNING, "CGameplan::ExecuteExpression(): '%s' names an asset the gameplan does not list",
                kKeywords[expression.m_Command]);
        expression.m_WarnedMissing = true;
        return;
    }
    CPresentation* presentation = asset->m_Presentation;
    auto skipped = [presentation](const char* what) {
        if (!presentation)
            Log(LOGLEVEL_WARNING, "%s expression skipped. The specified presentation has not bee loaded yet.", what);
        return !presentation;
    };
    switch (expression.m_Command) {
        case COMMAND_PRELOAD:
            if (presentation) break;
            if ((presentation = LoadAssetPresentation(*asset, "Failed to load presentation during preload expression."))) {
                presentation->SetHidden(true);
                m_Root->NotifyPresentationHidden(presentation);
            }
            break;
        case COMMAND_SHOW:
            if (!presentation && !(presentation = LoadAssetPresentation(*asset, "Failed to load presentation during show expression.")))
                break;
            if (presentation->IsHidden()) {
                presentation->SetHidden(false);
                m_Root->NotifyPresentationShown(presentation);
            }
            break;
        case COMMAND_HIDE:
            if (skipped("Hide")) break;
            presentation->SetHidden(true);
            if (m_Root) m_Root->NotifyPresentationHidden(presentation);
            break;
        case COMMAND_KILL:
            if (!presentation) break;
            asset->m_Presentation = nullptr;
            if (m_Root) m_Root->UnloadPresentation(presentation);
            break;
        case COMMAND_PAUSE:
            if (!skipped("Pause")) presentation->SetPaused(true);
            break;
        case COMMAND_RESUME:
            if (!skipped("Resume")) presentation->SetPaused(false);
            break;
        case COMMAND_LOCKUPDATE:
            if (!skipped("Lock")) presentation->SetUpdateLock(true);
            break;
        case COMMAND_UNLOCKUPDATE:
            if (!skipped("Unlock")) presentation->SetUpdateLock(false);
            break;
        default: break;
    }
}

bool CGameplan::FireEventOnPresentation(const char* assetName, const char* eventName) {
    SGameplanAsset* asset = FindAsset(HashName(assetName ? assetName : ""));
    if (!asset) return false;
    CPresentation* presentation = asset->m_Presentation;
    if (!presentation) return true;
    CContractManager& contracts = presentation->GetContractManager();
    // A presentation without contracts has nowhere to take the event.
    SElement* element = contracts.GetContractCount() ? contracts.GetContractByIndex(0, nullptr) : nullptr;
    if (!element) return true;
    const uint32_t hash = eventName && *eventName ? HashName(eventName) & 0x7FFFFFFFu : 0;
    presentation->FireEvent(hash, element);
    return true;
}

namespace {
CGameplan* GameplanOf(lua_State* L) {
    lua_getglobal(L, kGlobalName);
    auto* gameplan = static_cast<CGameplan*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return gameplan;
}

// fireGameplanEvent(name): queued for the gameplan's next update.
int LuaFireGameplanEvent(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    if (CGameplan* gameplan = GameplanOf(L)) gameplan->QueueEvent(name);
    return 0;
}

// fireEventOnPresentation(asset, event): the event at that presentation's contract.
int LuaFireEventOnPresentation(lua_State* L) {
    const char* asset = luaL_checkstring(L, 1);
    const char* event = luaL_checkstring(L, 2);
    if (CGameplan* gameplan = GameplanOf(L)) (void)gameplan->FireEventOnPresentation(asset, event);
    return 0;
}
}  // namespace

void CGameplan::RegisterLua(lua_State* L) {
    if (!L) return;
    lua_pushlightuserdata(L, this);
    lua_setglobal(L, kGlobalName);
    lua_register(L, "fireGameplanEvent", &LuaFireGameplanEvent);
    lua_register(L, "fireEventOnPresentation", &LuaFireEventOnPresentation);
}

}  // namespace Praxa
