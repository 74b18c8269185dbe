// uiruntime/Framework/luaengine.cpp
#include "uiruntime/Framework/luaengine.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include <lua.hpp>

#include "uiruntime/Framework/luaelementfunctions.h"
#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

namespace {
const char* const kSelf = "self";

// Raw file floats reach scripts as integers: non-finite values as 0, others clamped first.
lua_Integer TruncateFloat(float value) {
    if (!std::isfinite(value)) return 0;
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    return lua_Integer(int32_t(std::fmax(-kLimit, std::fmin(kLimit, value))));
}

float FloatOf(uint64_t raw) {
    float value = 0;
    const uint32_t bits = uint32_t(raw);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
}  // namespace

CLuaEngine* CLuaEngine::Create(CPresentation& presentation) {
    CLuaEngine* engine = AK_NEW(CLuaEngine, presentation);
    if (engine && !engine->Initialize()) {
        Log(LOGLEVEL_ERROR, "CLuaEngine::Create(): no Lua state for presentation '%s'", presentation.GetName());
        AkDelete(engine);
        return nullptr;
    }
    return engine;
}

CLuaEngine::CLuaEngine(CPresentation& presentation) : m_Presentation(presentation) {}

CLuaEngine::~CLuaEngine() {
    if (m_State) lua_close(m_State);
}

void CLuaEngine::Release() { AkDelete(this); }

bool CLuaEngine::Initialize() {
    m_State = luaL_newstate();
    if (!m_State) return false;
    lua_State* L = m_State;
    lua_gc(L, LUA_GCSETPAUSE, 200);
    luaL_openlibs(L);
    lua_pushlightuserdata(L, &m_Presentation);
    lua_rawseti(L, LUA_REGISTRYINDEX, REGISTRY_PRESENTATION);
    lua_newtable(L);
    lua_rawseti(L, LUA_REGISTRYINDEX, REGISTRY_SCRIPTS);
    lua_pushlightuserdata(L, &m_EventCallbacks);
    lua_rawseti(L, LUA_REGISTRYINDEX, REGISTRY_EVENTCALLBACKS);
    lua_pushlightuserdata(L, &m_ChangeCallbacks);
    lua_rawseti(L, LUA_REGISTRYINDEX, REGISTRY_CHANGECALLBACKS);
    lua_newtable(L);
    lua_rawseti(L, LUA_REGISTRYINDEX, REGISTRY_FUNCTIONS);

    lua_getglobal(L, "math");
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "randomseed");
        lua_rawget(L, -2);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_RAW, &now);
        const uint64_t micros = uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
        lua_pushinteger(L, lua_Integer(int32_t(uint32_t(micros))));
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    }
    lua_settop(L, 0);
    lua_pushcfunction(L, &Print);
    lua_setglobal(L, "print");
    RegisterElementFunctions(L, LUA_GLOBALSINDEX);

    // The directory of the presentation's file, with its separator.
    const std::string path = m_Presentation.GetFilePath().GetCString();
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos) cut = path.rfind('/');
    m_ScriptDirectory.Set(cut == std::string::npos ? "" : path.substr(0, cut + 1).c_str());
    m_PendingChunk.Set("");
    return true;
}

bool CLuaEngine::IsSafeRelativePath(const char* path) {
    if (!path || !*path || path[0] == '/' || path[0] == '\\') return false;
    if (std::strlen(path) > 1 && path[1] == ':') return false;  // a drive letter
    const std::string text = path;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

int CLuaEngine::ErrorHandler(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    Log(LOGLEVEL_ERROR, "%s", text ? text : "(error without text)");
    lua_pop(L, 1);
    return 0;
}

int CLuaEngine::Print(lua_State* L) {
    const int count = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, REGISTRY_LOG);
    auto* log = static_cast<IScriptLog*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!log) {
        lua_settop(L, 0);
        return 0;
    }
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) text += "\n";
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        if (lua_pcall(L, 1, 1, 0) != 0) {
            text += "output: Error while calling 'tostring'.";
        } else if (const char* s = lua_tostring(L, -1)) {
            text += s;
        } else {
            text += "output: 'tostring' must return a string to 'output'";
        }
        lua_pop(L, 1);
    }
    log->Output(text.c_str());
    lua_settop(L, 0);
    return 0;
}

void CLuaEngine::SetScriptLog(IScriptLog* log) {
    lua_pushlightuserdata(m_State, log);
    lua_rawseti(m_State, LUA_REGISTRYINDEX, REGISTRY_LOG);
}

int CLuaEngine::LoadScript(const char* scriptName) {
    if (!IsSafeRelativePath(scriptName)) {
        lua_pushfstring(m_State, "CLuaEngine::LoadScript(): refused script path '%s'", scriptName ? scriptName : "");
        return LUA_ERRFILE;
    }
    const std::string path = std::string(m_ScriptDirectory.GetCString()) + scriptName;
    return luaL_loadfile(m_State, path.c_str());
}

void CLuaEngine::LoadBehavior(SElement* element, const char* scriptName) {
    lua_State* L = m_State;
    if (!AK_CHECK(element, "a behaviour needs its element") || !lua_checkstack(L, STACK_RESERVE)) return;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, REGISTRY_SCRIPTS);
    lua_newtable(L);
    lua_setglobal(L, kSelf);
    int status = LoadScript(scriptName);
    if (status == 0) {
        OnScriptLoaded(scriptName);
        status = lua_pcall(L, 0, 0, 0);
    }
    if (status != 0) {
        const char* text = lua_tostring(L, -1);
        Log(LOGLEVEL_ERROR, "%s", text ? text : "(error without text)");
        lua_settop(L, top);
        return;
    }
    lua_getglobal(L, kSelf);
    if (!lua_istable(L, -1)) {
        // The script replaced its own table: there is nothing to call.
        Log(LOGLEVEL_ERROR, "CLuaEngine::LoadBehavior(): '%s' left no table in 'self'", scriptName);
        lua_settop(L, top);
        return;
    }
    lua_pushstring(L, "element");
    lua_pushlightuserdata(L, element);
    lua_rawset(L, -3);
    lua_pushvalue(L, -1);
    const int index = luaL_ref(L, -3);
    lua_pushstring(L, "__scriptIndex");
    lua_pushinteger(L, index);
    lua_rawset(L, -3);
    lua_settop(L, top);
    element->m_ScriptIndex = index;
    element->m_Flags |= ELEMENTFLAG_SCRIPTLOADED | ELEMENTFLAG_SCRIPTINITIALIZE;
}

bool CLuaEngine::PushBehaviorTable(int32_t scriptIndex) {
    lua_State* L = m_State;
    if (scriptIndex <= 0 || !lua_checkstack(L, STACK_RESERVE)) return false;
    lua_pushcfunction(L, &ErrorHandler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, REGISTRY_SCRIPTS);
    lua_rawgeti(L, -1, scriptIndex);
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return false;
    }
    return true;
}

bool CLuaEngine::CallScriptFunction(int32_t scriptIndex, const char* name) {
    lua_State* L = m_State;
    const int top = lua_gettop(L);
    if (!PushBehaviorTable(scriptIndex)) return false;
    lua_getfield(L, -1, name);
    const bool isFunction = lua_isfunction(L, -1);
    if (isFunction) {
        lua_pushvalue(L, -2);
        lua_setglobal(L, kSelf);
        lua_pushvalue(L, -2);
        lua_pcall(L, 1, 0, top + 1);
    }
    lua_settop(L, top);
    return isFunction;
}

void CLuaEngine::InitializeBehavior(CElementManager& elements, SElement* behavior) {
    if (!behavior) return;
    AK_CHECK(behavior->m_Type == ELEMENTTYPE_BEHAVIOR, "inBehavior->GetType( ) == ELEMENTTYPE_BEHAVIOR");
    AK_CHECK(elements.GetFlag(behavior, ELEMENTFLAG_SCRIPTINITIALIZE),
             "inElementManager.GetFlag( inBehavior, ELEMENTFLAG_SCRIPTINITIALIZE )");
    CallScriptFunction(behavior->m_ScriptIndex, "onInitialize");
    behavior->m_Flags &= uint16_t(~ELEMENTFLAG_SCRIPTINITIALIZE);
}

void CLuaEngine::CallHandlers(const CArray<SElement*>& elements, uint16_t requiredFlag, const char* handler) {
    for (SElement* element : elements) {
        if (!(element->m_Flags & requiredFlag)) continue;
        CallScriptFunction(element->m_ScriptIndex, handler);
        if (requiredFlag == ELEMENTFLAG_SCRIPTINITIALIZE) element->m_Flags &= uint16_t(~ELEMENTFLAG_SCRIPTINITIALIZE);
    }
}

void CLuaEngine::CallFirstChildHandler(const CArray<SElement*>& components, const char* handler) {
    for (SElement* component : components) {
        for (SElement* child = component->m_Child; child; child = child->m_Sibling) {
            if (child->m_Type != ELEMENTTYPE_BEHAVIOR || !(child->m_Flags & ELEMENTFLAG_SCRIPTLOADED)) continue;
            if (CallScriptFunction(child->m_ScriptIndex, handler)) break;
        }
    }
}

void CLuaEngine::Update() {
    lua_State* L = m_State;
    if (m_PendingChunk.GetLength() > 0 && lua_checkstack(L, STACK_RESERVE)) {
        const int top = lua_gettop(L);
        lua_pushcfunction(L, &ErrorHandler);
        if (luaL_loadstring(L, m_PendingChunk.GetCString()) != 0) {
            const char* text = lua_tostring(L, -1);
            Log(LOGLEVEL_ERROR, "%s", text ? text : "(error without text)");
        } else {
            lua_pcall(L, 0, LUA_MULTRET, top + 1);
        }
        lua_settop(L, top);
        m_PendingChunk.Set("");
    }
    CPresentation::SFrameLists& lists = m_Presentation.GetFrameLists();
    CallFirstChildHandler(lists.m_SlideExit, "onSlideExit");
    CallHandlers(lists.m_Deactivation, ELEMENTFLAG_SCRIPTLOADED, "onDeactivate");
    CallHandlers(lists.m_Traversal, ELEMENTFLAG_SCRIPTINITIALIZE, "onInitialize");
    CallHandlers(lists.m_Activation, ELEMENTFLAG_SCRIPTLOADED, "onActivate");
    CallFirstChildHandler(lists.m_SlideEnter, "onSlideEnter");
    CallHandlers(lists.m_Traversal, ELEMENTFLAG_SCRIPTLOADED, "onUpdate");
}

void CLuaEngine::ProcessCustomActions(const SEventCommand& action) {
    static const int32_t kString = int32_t(HashName("string")), kFloat = int32_t(HashName("float")),
                         kFloat3 = int32_t(HashName("float3.x")), kLong = int32_t(HashName("long")),
                         kColor = int32_t(HashName("color4.r")), kBool = int32_t(HashName("bool"));
    SElement* behavior = action.m_Element;
    if (!behavior) return;
    AK_CHECK(behavior->m_Type == ELEMENTTYPE_BEHAVIOR, "theBehavior->GetType( ) == ELEMENTTYPE_BEHAVIOR");
    if (behavior->m_ScriptIndex <= 0) {
        const SAttribute* script = behavior->FindAttribute(AttributeHash::BehaviorScripts);
        const CString* name = script && script->m_Key.m_Type == ATTRIBUTETYPE_STRING ? script->m_Value.m_String : nullptr;
        Log(LOGLEVEL_WARNING, "Attempted to execute unloaded Lua: %s", name ? name->GetCString() : "");
        return;
    }
    const CParametersManager& parameters = m_Presentation.GetParametersManager();
    const int64_t first = int32_t(uint32_t(action.m_Value1)), last = int32_t(uint32_t(action.m_Value2));
    // Indices come from the file: both within the store and in order, or the action does nothing.
    if (first < 0 || last < 0 || first > last || last >= int64_t(parameters.GetCount())) {
        Log(LOGLEVEL_ERROR, "Process custom actions retrieved invalid index parameters.");
        return;
    }
    int32_t type = 0;
    uint64_t value = 0;
    parameters.GetParameterByIndex(uint32_t(first), type, value);
    if (!AK_CHECK(type == kString && value, "theAttributeHash == HASH_PROPERTYNAME_STRING")) return;
    const char* handler = reinterpret_cast<const CString*>(static_cast<uintptr_t>(value))->GetCString();

    lua_State* L = m_State;
    const int top = lua_gettop(L);
    if (!PushBehaviorTable(behavior->m_ScriptIndex)) return;
    lua_getfield(L, -1, handler);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return;
    }
    // Each parameter pushes at most one value; the stack must hold them all.
    if (!lua_checkstack(L, int(last - first) + STACK_RESERVE)) {
        Log(LOGLEVEL_ERROR, "CLuaEngine::ProcessCustomActions(): too many arguments for '%s'", handler);
        lua_settop(L, top);
        return;
    }
    lua_pushvalue(L, -2);
    lua_setglobal(L, kSelf);
    lua_pushvalue(L, -2);
    int arguments = 1;
    for (int64_t i = first + 1; i <= last; ++i) {
        parameters.GetParameterByIndex(uint32_t(i), type, value);
        if (type == kFloat) {
            lua_pushnumber(L, FloatOf(value));
        } else if (type == kFloat3 && i + 2 <= last) {
            // The math types come with the Lua math library; until then a table with x, y, z.
            lua_createtable(L, 0, 3);
            const char* const names[3] = {"x", "y", "z"};
            for (int c = 0; c < 3; ++c) {
                uint64_t component = 0;
                parameters.GetParameterByIndex(uint32_t(i + c), type, component);
                lua_pushnumber(L, FloatOf(component));
                lua_setfield(L, -2, names[c]);
            }
            i += 2;
        } else if (type == kLong) {
            lua_pushinteger(L, TruncateFloat(FloatOf(value)));
        } else if (type == kColor && i + 3 <= last) {
            lua_createtable(L, 0, 4);
            const char* const names[4] = {"r", "g", "b", "a"};
            for (int c = 0; c < 4; ++c) {
                uint64_t component = 0;
                parameters.GetParameterByIndex(uint32_t(i + c), type, component);
                lua_pushinteger(L, TruncateFloat(FloatOf(component)) & 0xFF);
                lua_setfield(L, -2, names[c]);
            }
            i += 3;
        } else if (type == kBool) {
            lua_pushboolean(L, uint32_t(value) != 0);
        } else if (type == kString) {
            const auto* text = reinterpret_cast<const CString*>(static_cast<uintptr_t>(value));
            lua_pushstring(L, text ? text->GetCString() : "");
        } else {
            Log(LOGLEVEL_ERROR, "ProcessCustomAction: Unknown data type.");
            continue;
        }
        ++arguments;
    }
    lua_pcall(L, arguments, 0, top + 1);
    lua_settop(L, top);
}

}  // namespace Praxa
