#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <string>
#include <vector>

#include "hookcapture.h"
#include "presentationsource.h"
#include "testrenderengine.h"
#include "treebuilder.h"
#include "uiruntime/Framework/bgfdeserializer.h"
#include <lua.hpp>

#include "uiruntime/Framework/luaengine.h"
#include "uiruntime/Framework/scene.h"

using namespace Praxa;
using PraxaTest::HookCapture;
using PraxaTest::TestPresentation;

namespace {
struct TextLog : IScriptLog {
    std::vector<std::string> lines;
    void Output(const char* text) override { lines.emplace_back(text); }
};

// A presentation in a folder of its own holding the given behaviour scripts, with its engine.
struct ScriptedPresentation {
    std::filesystem::path folder;
    TestPresentation test;
    CLuaEngine* engine = nullptr;
    TextLog log;

    using Scripts = std::vector<std::pair<std::string, std::string>>;
    explicit ScriptedPresentation(const Scripts& scripts) {
        folder = std::filesystem::temp_directory_path() /
                 ("vesk_lua_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder / "scripts");
        for (const auto& [name, text] : scripts) std::ofstream(folder / name) << text;
        test.presentation.SetFilePath((folder / "menu.bgf").string().c_str());
        engine = CLuaEngine::Create(test.presentation);
        EXPECT_NE(engine, nullptr);
        test.presentation.SetScriptBridge(engine);
        engine->SetScriptLog(&log);
    }
    ~ScriptedPresentation() { std::filesystem::remove_all(folder); }
};

// Each handler prints its name and the behaviour's own tag.
std::string Recorder(const std::string& tag) {
    std::string text;
    for (const char* handler : {"onInitialize", "onActivate", "onDeactivate", "onUpdate", "onSlideEnter", "onSlideExit"})
        text += std::string("function self.") + handler + "(me) print('" + handler + " " + tag +
                "' .. (me == self and '' or ' wrong self')) end\n";
    return text;
}
}  // namespace

TEST(LuaEngine, HandlersRunInTheirFrameOrderAndSlideHandlersOnlyForTheFirstBehaviour) {
    ScriptedPresentation p(ScriptedPresentation::Scripts{{"scripts/a.lua", Recorder("a")}, {"scripts/b.lua", Recorder("b")}});
    SElement* root = p.test.Node(nullptr, "root");
    SElement* component = p.test.Component(root, "c", 2);
    SElement* a = p.test.Node(component, "a", true, ELEMENTTYPE_BEHAVIOR);
    SElement* b = p.test.Node(component, "b", true, ELEMENTTYPE_BEHAVIOR);
    p.engine->LoadBehavior(a, "scripts/a.lua");
    p.engine->LoadBehavior(b, "scripts/b.lua");
    ASSERT_GT(a->m_ScriptIndex, 0);
    ASSERT_GT(b->m_ScriptIndex, 0);
    EXPECT_NE(a->m_ScriptIndex, b->m_ScriptIndex);

    CPresentation::SFrameLists& lists = p.test.presentation.GetFrameLists();
    for (CArray<SElement*>* list : {&lists.m_Traversal, &lists.m_Activation, &lists.m_Deactivation})
        ASSERT_TRUE(list->Push(a));
    ASSERT_TRUE(lists.m_SlideEnter.Push(component) && lists.m_SlideExit.Push(component));
    p.engine->Update();
    EXPECT_EQ(p.log.lines, (std::vector<std::string>{"onSlideExit a", "onDeactivate a", "onInitialize a",
                                                     "onActivate a", "onSlideEnter a", "onUpdate a"}));
    // onInitialize runs once.
    p.log.lines.clear();
    lists.Empty();
    ASSERT_TRUE(lists.m_Traversal.Push(a));
    p.engine->Update();
    EXPECT_EQ(p.log.lines, std::vector<std::string>{"onUpdate a"});
}

TEST(LuaEngine, UnsafeOrBrokenScriptsLeaveTheBehaviourWithoutScript) {
    ScriptedPresentation p(ScriptedPresentation::Scripts{{"scripts/broken.lua", "function self.onUpdate( end"}});
    SElement* root = p.test.Node(nullptr, "root");
    HookCapture hooks;
    struct Case { const char* path; const char* message; } cases[] = {
        {"scripts/broken.lua", "expected"},
        {"../outside.lua", "refused script path '../outside.lua'"},
        {"scripts/../../outside.lua", "refused script path"},
        {"/etc/passwd", "refused script path '/etc/passwd'"},
        {"scripts/missing.lua", "cannot open"},
    };
    for (const auto& c : cases) {
        SElement* behavior = p.test.Node(root, c.path, true, ELEMENTTYPE_BEHAVIOR);
        hooks.logs.clear();
        p.engine->LoadBehavior(behavior, c.path);
        EXPECT_EQ(behavior->m_ScriptIndex, 0) << c.path;
        EXPECT_FALSE(behavior->m_Flags & ELEMENTFLAG_SCRIPTLOADED) << c.path;
        EXPECT_EQ(hooks.CountLogs(c.message), 1) << c.path;
        SEventCommand action{0, 0, behavior, 0, 0, 0, 0};
        p.engine->ProcessCustomActions(action);
        EXPECT_EQ(hooks.CountLogs("Attempted to execute unloaded Lua: "), 1) << c.path;
    }
    EXPECT_EQ(lua_gettop(p.engine->GetLuaState()), 0);
}

TEST(LuaEngine, PendingChunksRunOnceAndPrintJoinsItsArguments) {
    ScriptedPresentation p(ScriptedPresentation::Scripts{});
    HookCapture hooks;
    p.engine->SetPendingScript("print(1, nil) print()");
    p.engine->Update();
    p.engine->Update();
    EXPECT_EQ(p.log.lines, (std::vector<std::string>{"1\nnil", ""}));
    p.engine->SetPendingScript("this is not lua");
    p.engine->Update();
    p.engine->SetPendingScript("error('boom')");
    p.engine->Update();
    EXPECT_EQ(hooks.CountLogs("boom"), 1);
    EXPECT_EQ(hooks.logs.size(), 2u);
    EXPECT_EQ(lua_gettop(p.engine->GetLuaState()), 0);
}

TEST(LuaEngine, SafeRelativePaths) {
    struct Case { const char* path; bool safe; } cases[] = {
        {"scripts/a.lua", true}, {"a..b.lua", true}, {"..", false}, {"a/../b.lua", false},
        {"a\\..\\b.lua", false}, {"/abs.lua", false}, {"\\abs.lua", false}, {"C:/x.lua", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CLuaEngine::IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(LuaEngine, CustomActionsPassTheirParametersAndRefuseBadRanges) {
    ScriptedPresentation p(ScriptedPresentation::Scripts{
        {"act.lua", "function self.go(me, f, l, b, s, v, c) print(string.format('%g %d %s %s %g %d', f, l, tostring(b), "
                    "s, v.z, c.a)) end"}});
    SElement* root = p.test.Node(nullptr, "root");
    SElement* behavior = p.test.Node(root, "act", true, ELEMENTTYPE_BEHAVIOR);
    p.engine->LoadBehavior(behavior, "act.lua");
    ASSERT_GT(behavior->m_ScriptIndex, 0);

    CStringManager& strings = p.test.presentation.GetStringManager();
    ASSERT_TRUE(strings.Reserve(2));
    CString* name = strings.AddString();
    CString* text = strings.AddString();
    name->Set("go");
    text->Set("hi");
    auto bits = [](float f) { uint32_t b; std::memcpy(&b, &f, 4); return uint64_t(b); };
    auto ptr = [](const void* q) { return uint64_t(reinterpret_cast<uintptr_t>(q)); };
    const struct { const char* type; uint64_t value; } parameters[] = {
        {"string", ptr(name)}, {"float", bits(1.5f)}, {"long", bits(std::numeric_limits<float>::infinity())},
        {"bool", 1}, {"string", ptr(text)}, {"float3.x", bits(1)}, {"float3.y", bits(2)}, {"float3.z", bits(3)},
        {"color4.r", bits(1)}, {"color4.g", bits(2)}, {"color4.b", bits(3)}, {"color4.a", bits(1e30f)},
    };
    CParametersBuilder& builder = p.test.presentation.GetParametersBuilder();
    ASSERT_TRUE(builder.Reserve(std::size(parameters)));
    for (const auto& parameter : parameters) ASSERT_TRUE(builder.AddParam(int32_t(HashName(parameter.type)), parameter.value));

    // A long of infinity is 0; a colour byte of 1e30 is clamped to the largest float below 2^31
    // (0x7FFFFF80) before it is cut to 8 bits.
    p.engine->ProcessCustomActions(SEventCommand{0, 11, behavior, 0, 0, 0, 0});
    EXPECT_EQ(p.log.lines, std::vector<std::string>{"1.5 0 true hi 3 128"});

    HookCapture hooks;
    for (auto range : {std::pair<uint64_t, uint64_t>{0, 12}, {5, 4}, {uint32_t(-1), 3}, {0, uint32_t(-1)}})
        p.engine->ProcessCustomActions(SEventCommand{range.first, range.second, behavior, 0, 0, 0, 0});
    EXPECT_EQ(hooks.CountLogs("Process custom actions retrieved invalid index parameters."), 4);
    EXPECT_EQ(p.log.lines.size(), 1u);
    EXPECT_EQ(lua_gettop(p.engine->GetLuaState()), 0);
}

TEST(LuaEngine, BehavioursReadAndChangeElements) {
    ScriptedPresentation p(ScriptedPresentation::Scripts{
        {"el.lua", "function self.onUpdate(me)\n"
                   "  local label = getElement('root.panel.label')\n"
                   "  print(tostring(getElement('root.nothing')), getAttribute(label, 'opacity'), "
                   "tostring(getAttribute(label, 'active')))\n"
                   "  setAttribute(label, 'opacity', getAttribute(label, 'opacity') / 2)\n"
                   "  setAttribute(getElement('parent.panel', me.element), 'active', false)\n"
                   "  print(pcall(getAttribute, label, 'missing'))\n"
                   "end\n"}});
    SElement* root = p.test.Node(nullptr, "root");
    SElement* panel = p.test.Node(root, "panel");
    SElement* label = p.test.Node(panel, "label");
    ASSERT_TRUE(p.test.builder.AddAttribute(PraxaTest::Key("opacity", ATTRIBUTETYPE_FLOAT), [] {
        UAttributeValue v{};
        v.m_Float = 80;
        return v;
    }()));
    SElement* behavior = p.test.Node(root, "behaviour", true, ELEMENTTYPE_BEHAVIOR);
    p.engine->LoadBehavior(behavior, "el.lua");
    ASSERT_TRUE(p.test.presentation.GetFrameLists().m_Traversal.Push(behavior));
    p.engine->Update();
    ASSERT_EQ(p.log.lines.size(), 2u);
    EXPECT_EQ(p.log.lines[0], "nil\n80\ntrue");
    EXPECT_EQ(p.log.lines[1], "false\ngetAttribute: Attribute \"missing\" not found.");
    EXPECT_FLOAT_EQ(label->FindAttribute(HashAttributeName("opacity"))->m_Value.m_Float, 40.0f);
    EXPECT_FALSE(panel->m_Flags & ELEMENTFLAG_ACTIVE);
}

TEST(LuaEngine, ThePresentationReaderLoadsBehaviourScriptsAsItMeetsThem) {
    ScriptedPresentation p(ScriptedPresentation::Scripts{
        {"tick.lua", "function self.onUpdate(me) print('tick') end"}});
    UIExport::Presentation model;
    std::string error;
    ASSERT_TRUE(UIExport::ParsePresentation(R"(presentation 640 480 0
element root node
element ticker behavior parent=root
  attr BehaviorScripts string "tick.lua"
element sneaky behavior parent=root
  attr BehaviorScripts string "../tick.lua"
)", model, error)) << error;
    const std::vector<uint8_t> bytes = UIExport::WritePresentation(model, false);
    // A presentation of its own: the fixture's one is already reserved by its tree builder.
    CPresentation presentation{"reader", 2};
    presentation.SetFilePath((p.folder / "reader.bgf").string().c_str());
    presentation.SetScriptBridge(CLuaEngine::Create(presentation));
    ASSERT_NE(presentation.GetScriptBridge(), nullptr);
    CBGFDeserializer reader;
    ASSERT_TRUE(reader.ImportBytes(bytes.data(), bytes.size(), presentation));
    ASSERT_EQ(reader.GetElementRefs().GetCount(), 3u);
    EXPECT_GT(reader.GetElementRefs()[1]->m_ScriptIndex, 0);
    EXPECT_EQ(reader.GetElementRefs()[2]->m_ScriptIndex, 0);
}

TEST(LuaEngine, ScreenInfoByScaleModeAndAspectWithoutASizeFillsTheScreen) {
    ScriptedPresentation p(ScriptedPresentation::Scripts{});
    PraxaTest::TestRenderEngine engine;
    engine.SetScreenSize(1920, 1080);
    CScene scene(p.test.presentation, engine);
    p.test.presentation.SetScene(&scene);
    struct Case { uint32_t width, height, mode; const char* expected; } cases[] = {
        {1280, 720, 0, "1920 1080 Free"}, {1280, 720, 1, "1280 720 Fixed"}, {1000, 1000, 2, "1080 1080 Aspect"},
        {4000, 1000, 2, "1920 480 Aspect"}, {0, 0, 2, "1920 1080 Aspect"}, {1280, 720, 7, "1920 1080 nil"},
    };
    for (const auto& c : cases) {
        p.test.presentation.SetDisplayInfo(c.width, c.height, c.mode);
        p.log.lines.clear();
        p.engine->SetPendingScript("local w, h, m = getScreenInfo() print(w .. ' ' .. h .. ' ' .. tostring(m))");
        p.engine->Update();
        EXPECT_EQ(p.log.lines, std::vector<std::string>{c.expected}) << c.mode;
    }
    p.test.presentation.SetScene(nullptr);
}
