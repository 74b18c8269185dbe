#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "hookcapture.h"
#include "testrenderengine.h"
#include "uiruntime/Framework/gameplan.h"
#include "uiruntime/Framework/inputengine.h"
#include "uiruntime/Framework/luaengine.h"
#include "uiruntime/Framework/stage.h"
#include "uiruntime/Kernel/presentation.h"

using namespace Praxa;
using PraxaTest::HookCapture;
using PraxaTest::TestRenderEngine;

namespace {
std::string UiRoot() { return std::string(VESK_SOURCE_DIR) + "/content/ui/"; }
std::string Presentations() { return UiRoot() + "presentations/"; }

// A root over the test render engine that records the presentation callbacks as "kind name".
struct StageFixture {
    TestRenderEngine engine;
    CInputEngine input;
    CStage stage{&input, engine};
    std::vector<std::string> calls;

    StageFixture() {
        stage.SetPresentationCallback(
            [](uint32_t kind, CPresentation* presentation, uint32_t, void* self) {
                const std::string path = presentation->GetFilePath().GetCString();
                static_cast<StageFixture*>(self)->calls.push_back(std::to_string(kind) + " " +
                                                                 path.substr(path.find_last_of('/') + 1));
            },
            this);
    }
    void Frame() {
        stage.CountFrame();
        stage.Update(true);
        stage.UpdateScenes();
        stage.Render();
    }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    CPresentation* Find(const char* file) {
        for (uint32_t i = 0; i < stage.GetKernel().GetPresentationCount(); ++i) {
            CPresentation* p = stage.GetKernel().GetPresentation(i);
            if (std::string(p->GetFilePath().GetCString()).ends_with(file)) return p;
        }
        return nullptr;
    }
    // Runs a chunk in the presentation's Lua state; the text of its first result.
    static std::string Lua(CPresentation* presentation, const char* chunk) {
        lua_State* L = presentation->GetScriptBridge()->GetLuaState();
        const int top = lua_gettop(L);
        std::string result = luaL_dostring(L, chunk) != 0 ? "error: " : "";
        if (lua_gettop(L) > top) result += lua_tostring(L, top + 1) ? lua_tostring(L, top + 1) : "nil";
        lua_settop(L, top);
        return result;
    }
};
}  // namespace

TEST(Stage, TheBundledGameplanWalksTheUiStatesAndTellsTheHost) {
    StageFixture f;
    ASSERT_TRUE(f.stage.LoadGameplan((UiRoot() + "core/default.bgp").c_str(), UiRoot().c_str()));
    f.Frame();
    EXPECT_EQ(f.stage.GetKernel().GetPresentationCount(), 0u) << "the boot state shows nothing";

    f.stage.FireGameplanEvent("startmenu");
    f.Frame();
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"4 startmenu.bgf", "0 startmenu.bgf", "4 loadingscreen.bgf",
                                                  "0 loadingscreen.bgf", "2 loadingscreen.bgf"}));
    ASSERT_NE(f.Find("startmenu.bgf"), nullptr);
    EXPECT_FALSE(f.Find("startmenu.bgf")->IsHidden());
    EXPECT_TRUE(f.Find("loadingscreen.bgf")->IsHidden());

    f.stage.FireGameplanEvent("loading");
    f.Frame();
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"2 startmenu.bgf", "3 loadingscreen.bgf"}));
    EXPECT_TRUE(f.Find("startmenu.bgf")->IsPaused());

    f.stage.FireGameplanEvent("game");
    f.Frame();
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"2 loadingscreen.bgf", "4 hud.bgf", "0 hud.bgf"}));
    EXPECT_FALSE(f.Find("startmenu.bgf")->IsPaused());

    // A transition to the state it leaves runs only its own expressions.
    f.stage.FireGameplanEvent("hidehud");
    f.Frame();
    f.stage.FireGameplanEvent("showhud");
    f.Frame();
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"2 hud.bgf", "3 hud.bgf"}));

    f.stage.FireGameplanEvent("startmenu");
    f.Frame();
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"1 hud.bgf", "3 startmenu.bgf"}));
    EXPECT_EQ(f.Find("hud.bgf"), nullptr);
    EXPECT_EQ(f.stage.GetSceneManager()->GetSceneCount(), 2u);
}

TEST(Stage, LoadDispatchesOnTheExactExtension) {
    HookCapture capture;
    StageFixture f;
    bool isPresentation = true;
    EXPECT_EQ(f.stage.Load((Presentations() + "HUD.BGF").c_str(), 1, isPresentation), nullptr);
    EXPECT_TRUE(isPresentation) << "an unknown extension leaves the flag alone";
    EXPECT_EQ(f.stage.Load((UiRoot() + "core/default.bgp").c_str(), 0, isPresentation), nullptr);
    EXPECT_FALSE(isPresentation);
    EXPECT_EQ(f.stage.GetGameplan()->GetStateCount(), 4u);

    CPresentation* hud = f.stage.Load((Presentations() + "hud.bgf").c_str(), 0, isPresentation);
    EXPECT_NE(hud, nullptr);
    EXPECT_TRUE(isPresentation);
    EXPECT_EQ(capture.CountLogs("Loading a presentation without specifying a valid short name."), 1);
}

TEST(Stage, AFailedLoadLeavesNothingButTheUnloadCallback) {
    HookCapture capture;
    StageFixture f;
    EXPECT_EQ(f.stage.LoadPresentation((Presentations() + "missing.bgf").c_str(), 5), nullptr);
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"4 missing.bgf", "1 missing.bgf"}));
    EXPECT_EQ(f.stage.GetKernel().GetPresentationCount(), 0u);

    // Without a script bridge the presentation is not even read.
    const TScriptBridgeFactory saved = StageFactories().m_ScriptBridge;
    StageFactories().m_ScriptBridge = [](CPresentation&) -> IScriptBridge* { return nullptr; };
    EXPECT_EQ(f.stage.LoadPresentation((Presentations() + "hud.bgf").c_str(), 5), nullptr);
    StageFactories().m_ScriptBridge = saved;
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"1 hud.bgf"}));
    EXPECT_EQ(f.stage.GetKernel().GetPresentationCount(), 0u);
}

TEST(Stage, ScriptsReadTheClockAndThePointerAndDriveTheGameplan) {
    HookCapture capture;
    StageFixture f;
    ASSERT_TRUE(f.stage.LoadGameplan((UiRoot() + "core/default.bgp").c_str(), UiRoot().c_str()));
    f.stage.GetTimer().SetFixedFrameRate(25);
    CPresentation* hud = f.stage.LoadPresentation((Presentations() + "hud.bgf").c_str(), HashName("hud"));
    ASSERT_NE(hud, nullptr);
    for (int i = 0; i < 50; ++i) f.stage.CountFrame();
    f.input.BeginInputFrame(true, 640.9f, -12.7f);
    f.stage.Update(true);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%.3f", double(float(f.stage.GetTimer().GetTimeMilliseconds()) / 1000.0f));
    EXPECT_EQ(StageFixture::Lua(hud, "local _, clock = getElapsedTime() return string.format('%.3f', clock)"), clock);
    EXPECT_GE(f.stage.GetTimer().GetTimeMilliseconds(), 2000);
    EXPECT_EQ(StageFixture::Lua(hud, "local x, y = getMousePosition() return x .. ',' .. y"), "640,-12");
    f.input.BeginInputFrame(true, 1e30f, NAN);
    EXPECT_EQ(StageFixture::Lua(hud, "local x, y = getMousePosition() return x .. ',' .. y"), "0,0");

    EXPECT_EQ(StageFixture::Lua(hud, "fireGameplanEvent('startmenu')"), "");
    EXPECT_TRUE(f.stage.GetGameplan()->HasQueuedEvents());
    f.stage.Update(false);
    EXPECT_EQ(f.stage.GetGameplan()->GetCurrentStateHash(), HashName("startmenu"));
    EXPECT_EQ(StageFixture::Lua(hud, "fireGameplanEvent(12)"), "");  // numbers convert as Lua does
    EXPECT_NE(StageFixture::Lua(hud, "fireGameplanEvent({})").find("error"), std::string::npos);

    // A report name from a script never leaves the working folder: the report goes to the log.
    EXPECT_EQ(StageFixture::Lua(hud, "memoryReport('/tmp/vesk_report.txt')"), "");
    EXPECT_EQ(capture.CountLogs("memoryReport: refused file name '/tmp/vesk_report.txt'"), 1);
    EXPECT_EQ(capture.CountLogs(" --- STAGE SIMPLE MEMORY REPORT ---"), 1);
    EXPECT_EQ(capture.CountLogs(" Unavailable: AK_MEMORY_LINETRACKING not defined in this build"), 1);
    EXPECT_EQ(capture.CountLogs(" --- STAGE POOL MEMORY REPORT ---"), 4);
}

TEST(Stage, InputEventsReachEveryContractOnlyOnceARootIsSet) {
    CInputEngine alone;
    alone.FireInputEvent(HashEventName("onTarget"), 1, 2);  // no root: nothing to reach, no crash

    StageFixture f;
    CPresentation* hud = f.stage.LoadPresentation((Presentations() + "hud.bgf").c_str(), HashName("hud"));
    ASSERT_NE(hud, nullptr);
    SElement* contract = hud->GetContractManager().GetContractByIndex(0, nullptr);
    ASSERT_NE(contract, nullptr);
    static std::vector<uint64_t> seen;
    seen.clear();
    ASSERT_TRUE(hud->RegisterEventCallback(
        contract, HashEventName("onTarget"),
        [](void*, const SEventCommand& event) { seen.insert(seen.end(), {event.m_Value1, event.m_Value2}); }, nullptr));
    f.input.FireInputEvent(HashEventName("onTarget"), 7, 9);
    f.stage.Update(false);
    EXPECT_EQ(seen, (std::vector<uint64_t>{7, 9}));
}
