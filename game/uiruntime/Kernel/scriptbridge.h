// uiruntime/Kernel/scriptbridge.h
#pragma once

struct lua_State;

namespace Praxa {

struct SElement;
struct SEventCommand;

// What a presentation asks of its script side: behaviour scripts, their per-frame handlers and
// custom actions. The presentation owns its bridge and releases it with itself.
class IScriptBridge {
public:
    virtual ~IScriptBridge() = default;
    // Destroys the bridge through the allocator that made it.
    virtual void Release() = 0;
    virtual void SetPendingScript(const char* text) = 0;
    virtual void LoadBehavior(SElement* element, const char* scriptName) = 0;
    virtual void Update() = 0;
    virtual void ProcessCustomActions(const SEventCommand& action) = 0;
    // The Lua state the root registers its functions in; none for a bridge without one.
    virtual lua_State* GetLuaState() const { return nullptr; }
};

}  // namespace Praxa
