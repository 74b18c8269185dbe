// uiruntime/Framework/luaengine.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/akstring.h"
#include "uiruntime/Kernel/scriptbridge.h"

struct lua_State;

namespace Praxa {

class CPresentation;
class CElementManager;

// Receives the text that scripts print.
class IScriptLog {
public:
    virtual ~IScriptLog() = default;
    virtual void Output(const char* text) = 0;
};

// A presentation's Lua state: loads its behaviour scripts, calls their handlers once a frame in
// a fixed order, runs custom actions and a pending chunk of Lua text.
class CLuaEngine : public IScriptBridge {
public:
    // Registry slots of the state.
    static constexpr int REGISTRY_PRESENTATION = 1;
    static constexpr int REGISTRY_SCRIPTS = 2;
    static constexpr int REGISTRY_LOG = 3;
    static constexpr int REGISTRY_EVENTCALLBACKS = 4;
    static constexpr int REGISTRY_CHANGECALLBACKS = 5;
    static constexpr int REGISTRY_FUNCTIONS = 6;
    // Stack room a handler call needs beyond its arguments.
    static constexpr int STACK_RESERVE = 8;

    struct SCallbackData;

    // The engine of a presentation, or null (logged) when no Lua state can be had.
    static CLuaEngine* Create(CPresentation& presentation);
    // Without a Lua state until Initialize: make engines through Create.
    explicit CLuaEngine(CPresentation& presentation);
    ~CLuaEngine() override;
    CLuaEngine(const CLuaEngine&) = delete;
    CLuaEngine& operator=(const CLuaEngine&) = delete;

    void Release() override;
    void SetPendingScript(const char* text) override { m_PendingChunk.Set(text ? text : ""); }
    // Loads and runs the behaviour's script; a failure is logged and leaves the element without script.
    void LoadBehavior(SElement* element, const char* scriptName) override;
    void SetScriptLog(IScriptLog* log);
    void InitializeBehavior(CElementManager& elements, SElement* behavior);
    void Update() override;
    void ProcessCustomActions(const SEventCommand& action) override;
    // Compiles the script (below the presentation's folder) and leaves the chunk on the stack;
    // the Lua status. Absolute names and names that climb out with ".." are refused.
    virtual int LoadScript(const char* scriptName);
    virtual void OnScriptLoaded(const char* /*scriptName*/) {}

    // True when the behaviour's table has a function of that name (it was called then).
    bool CallScriptFunction(int32_t scriptIndex, const char* name);
    lua_State* GetLuaState() const override { return m_State; }
    const CString& GetScriptDirectory() const { return m_ScriptDirectory; }
    // Whether a path a script or file names stays below its folder: not absolute, no "..".
    static bool IsSafeRelativePath(const char* path);

protected:
    [[nodiscard]] bool Initialize();

private:
    static int ErrorHandler(lua_State* state);
    static int Print(lua_State* state);
    void CallHandlers(const CArray<SElement*>& elements, uint16_t requiredFlag, const char* handler);
    void CallFirstChildHandler(const CArray<SElement*>& components, const char* handler);
    // Pushes the error handler and the behaviour's table; false (nothing pushed) when the
    // stack has no room or the index names no table.
    bool PushBehaviorTable(int32_t scriptIndex);

    CPresentation& m_Presentation;
    lua_State* m_State = nullptr;
    CString m_ScriptDirectory;
    CString m_PendingChunk;
    CArray<SCallbackData*> m_EventCallbacks{"EventCallbackList"};
    CArray<SCallbackData*> m_ChangeCallbacks{"ChangeCallbackList"};
};

}  // namespace Praxa
