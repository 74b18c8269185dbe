// uiruntime/Framework/luaelementfunctions.cpp
#include "uiruntime/Framework/luaelementfunctions.h"

#include <cmath>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "uiruntime/Framework/filestream.h"
#include "uiruntime/Framework/inputengine.h"
#include "uiruntime/Framework/luaengine.h"
#include "uiruntime/Framework/timer.h"
#include "uiruntime/Kernel/memorystatistics.h"
#include "uiruntime/Framework/renderengine.h"
#include "uiruntime/Framework/scene.h"
#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

namespace {
constexpr uint32_t kKeyMask = 0x7FFFFFFu;

CPresentation& PresentationOf(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, CLuaEngine::REGISTRY_PRESENTATION);
    auto* presentation = static_cast<CPresentation*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return *presentation;
}

SElement* CheckElement(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TLIGHTUSERDATA);
    return static_cast<SElement*>(lua_touserdata(L, index));
}

// getElement(path [, start]): a dotted path of child names, "parent" climbing one level.
int GetElement(lua_State* L) {
    size_t length = 0;
    const char* path = luaL_checklstring(L, 1, &length);
    SElement* current = lua_gettop(L) == 2 ? CheckElement(L, 2) : nullptr;
    CElementManager& elements = PresentationOf(L).GetElementManager();
    static const uint32_t kParent = HashName("parent");
    const std::string_view text(path, length);
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string step(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        const uint32_t hash = HashName(step.c_str());
        if (hash == kParent) {
            current = current ? CElementManager::GetParent(current) : nullptr;
        } else if (!current && elements.GetRoot() && elements.GetRoot()->m_NameHash == hash) {
            current = elements.GetRoot();
        } else {
            current = elements.FindChild(hash, current ? current : elements.GetRoot());
        }
        if (!current) {
            lua_pushnil(L);
            return 1;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    lua_pushlightuserdata(L, current);
    return 1;
}

int GetAttribute(lua_State* L) {
    SElement* element = CheckElement(L, 1);
    const char* name = luaL_checkstring(L, 2);
    const uint32_t key = HashName(name) & kKeyMask;
    static const uint32_t kGlobalActive = HashName("globalactive") & kKeyMask, kActive = HashName("active") & kKeyMask;
    if (key == kGlobalActive || key == kActive) {
        lua_pushboolean(L, element->m_Flags & (key == kActive ? ELEMENTFLAG_ACTIVE : ELEMENTFLAG_GLOBALACTIVE));
        return 1;
    }
    SAttributeKey query{};
    query.m_Hash = key;
    UAttributeValue value{};
    if (!PresentationOf(L).GetElementManager().QueryAttribute(element, query, value))
        return luaL_error(L, "getAttribute: Attribute \"%s\" not found.", name);
    switch (query.m_Type) {
        case ATTRIBUTETYPE_NONE: return luaL_error(L, "getAttribute: Attribute has no type!");
        case ATTRIBUTETYPE_FLOAT: lua_pushnumber(L, value.m_Float); break;
        case ATTRIBUTETYPE_BOOL: lua_pushboolean(L, value.m_Bool != 0); break;
        case ATTRIBUTETYPE_STRING: lua_pushstring(L, value.m_String ? value.m_String->GetCString() : ""); break;
        case ATTRIBUTETYPE_REFERENCE: lua_pushlightuserdata(L, value.m_Reference); break;
        default: lua_pushinteger(L, int32_t(uint32_t(value.m_Raw))); break;
    }
    return 1;
}

int SetAttribute(lua_State* L) {
    SElement* element = CheckElement(L, 1);
    const char* name = luaL_checkstring(L, 2);
    const uint32_t key = HashName(name) & kKeyMask;
    CElementManager& elements = PresentationOf(L).GetElementManager();
    static const uint32_t kActive = HashName("active") & kKeyMask;
    if (key == kActive) {
        luaL_checktype(L, 3, LUA_TBOOLEAN);
        elements.SetFlag(element, ELEMENTFLAG_ACTIVE, lua_toboolean(L, 3));
        return 0;
    }
    SAttributeKey query{};
    query.m_Hash = key;
    UAttributeValue value{};
    if (!elements.QueryAttribute(element, query, value))
        return luaL_error(L, "setAttribute: Attribute \"%s\" not found.", name);
    switch (query.m_Type) {
        case ATTRIBUTETYPE_NONE: return luaL_error(L, "setAttribute: Attribute has no type!");
        case ATTRIBUTETYPE_FLOAT: value.m_Raw = 0; value.m_Float = float(luaL_checknumber(L, 3)); break;
        case ATTRIBUTETYPE_BOOL:
            luaL_checktype(L, 3, LUA_TBOOLEAN);
            value.m_Raw = lua_toboolean(L, 3) ? 1 : 0;
            break;
        case ATTRIBUTETYPE_STRING: {
            const char* text = luaL_checkstring(L, 3);
            if (value.m_String) value.m_String->Set(text);
            break;
        }
        case ATTRIBUTETYPE_REFERENCE:
            luaL_checktype(L, 3, LUA_TLIGHTUSERDATA);
            value.m_Reference = lua_touserdata(L, 3);
            break;
        case ATTRIBUTETYPE_INT64: value.m_Int64 = int64_t(luaL_checkinteger(L, 3)); break;
        default: value.m_Raw = uint32_t(int32_t(luaL_checkinteger(L, 3))); break;
    }
    elements.SetAttribute(element, key, value);
    return 0;
}
// getScreenInfo(): the size the presentation shows at and its scale mode's name.
int GetScreenInfo(lua_State* L) {
    CPresentation& presentation = PresentationOf(L);
    const CPresentation::SDisplayInfo display = presentation.GetDisplayInfo();
    int32_t screenWidth = 0, screenHeight = 0;
    if (AK_CHECK(presentation.GetScene(), "theStage->GetSceneManager( )"))
        presentation.GetScene()->GetRenderEngine().GetScreenSize(screenWidth, screenHeight);
    lua_Integer width = screenWidth, height = screenHeight;
    const char* mode = nullptr;
    switch (display.m_Mode) {
        case 0: mode = "Free"; break;
        case 1:
            width = display.m_Width;
            height = display.m_Height;
            mode = "Fixed";
            break;
        case 2:
            mode = "Aspect";
            // A presentation without a size has no aspect: it fills the screen.
            if (display.m_Width > 0 && display.m_Height > 0) {
                const double aspect = double(display.m_Width) / double(display.m_Height);
                double w = screenHeight * aspect, h = screenHeight;
                if (w > screenWidth) {
                    w = screenWidth;
                    h = screenWidth / aspect;
                }
                width = lua_Integer(w);
                height = lua_Integer(h);
            }
            break;
        default: break;
    }
    lua_pushinteger(L, width);
    lua_pushinteger(L, height);
    if (mode)
        lua_pushstring(L, mode);
    else
        lua_pushnil(L);
    return 3;
}

// getElapsedTime(): the presentation's time and the runtime clock, in seconds.
int GetElapsedTime(lua_State* L) {
    CPresentation& presentation = PresentationOf(L);
    IStage* stage = presentation.GetStage();
    const float local = float(presentation.GetTimePolicy().GetTime()) / 1000.0f;
    const float clock = stage ? float(stage->GetTimer().GetTimeMilliseconds()) / 1000.0f : 0.0f;
    lua_pushnumber(L, local);
    lua_pushnumber(L, clock);
    return 2;
}

// getMousePosition(): the pointer in the root's input state, truncated to whole pixels.
int GetMousePosition(lua_State* L) {
    IStage* stage = PresentationOf(L).GetStage();
    CInputEngine* input = stage ? stage->GetInputEngine() : nullptr;
    float x = 0, y = 0;
    if (AK_CHECK(input, "theStage->GetInputEngine( )")) {
        const SInputState* state = input->GetInputState();
        x = state->m_PointerX;
        y = state->m_PointerY;
    }
    // Truncation of a float outside the integer range is undefined: such positions read as 0.
    auto whole = [](float v) { return std::isfinite(v) && std::fabs(v) < 2147483520.0f ? lua_Integer(int32_t(v)) : 0; };
    lua_pushinteger(L, whole(x));
    lua_pushinteger(L, whole(y));
    return 2;
}

// memoryReport(file): the full memory report into the file, or into the log. The script
// chooses the name: only a relative path that stays below the working folder is opened.
int MemoryReport(lua_State* L) {
    const char* name = lua_gettop(L) > 0 && lua_isstring(L, -1) ? lua_tostring(L, -1) : nullptr;
    CFileStream* stream = nullptr;
    if (name && !CLuaEngine::IsSafeRelativePath(name)) {
        Log(LOGLEVEL_ERROR, "memoryReport: refused file name '%s'", name);
    } else if (name) {
        stream = AK_NEW(CFileStream);
        if (stream && !stream->Open(name, "w")) {
            Log(LOGLEVEL_ERROR, "Could not open file for memory report:");
            Log(LOGLEVEL_ERROR, "%s", name);
            AkDelete(stream);
            stream = nullptr;
        }
    }
    CMemoryStatistics::FullReport(stream);
    if (stream) {
        stream->Close();
        AkDelete(stream);
    }
    lua_settop(L, 0);
    return 0;
}
}  // namespace

void RegisterElementFunctions(lua_State* L, int tableIndex) {
    const luaL_Reg functions[] = {{"getElement", &GetElement}, {"getAttribute", &GetAttribute}, {"setAttribute", &SetAttribute},
                                 {"getScreenInfo", &GetScreenInfo}, {"getElapsedTime", &GetElapsedTime},
                                 {"getMousePosition", &GetMousePosition}, {"memoryReport", &MemoryReport}};
    const int table = tableIndex < 0 && tableIndex > LUA_REGISTRYINDEX ? lua_gettop(L) + tableIndex + 1 : tableIndex;
    for (const luaL_Reg& f : functions) {
        lua_pushcfunction(L, f.func);
        lua_setfield(L, table, f.name);
    }
}

}  // namespace Praxa
