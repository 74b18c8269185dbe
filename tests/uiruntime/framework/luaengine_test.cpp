#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hookcapture.h"
#include "treebuilder.h"
#include <lua.hpp>

#include "uiruntime/Framework/luaengine.h"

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
