#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gameplansource.h"
#include "hookcapture.h"
#include "testrenderengine.h"
#include "treebuilder.h"
#include "uiruntime/Framework/gameplan.h"
#include "uiruntime/Framework/stage.h"
#include "uiruntime/Kernel/presentation.h"

using namespace Praxa;
using PraxaTest::HookCapture;
using PraxaTest::TestRenderEngine;

namespace {
std::string UiRoot() { return std::string(VESK_SOURCE_DIR) + "/content/ui/"; }

std::string ReadText(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

std::vector<uint8_t> Export(const std::string& source, bool big = false) {
    UIExport::Gameplan plan;
    std::string error;
    EXPECT_TRUE(UIExport::ParseGameplan(source, plan, error)) << error;
    return UIExport::WriteGameplan(plan, big);
}

// A root whose gameplan reads inline sources; presentations come from the bundled set.
struct GameplanFixture {
    TestRenderEngine engine;
    CStage stage{nullptr, engine};
    CGameplan& plan = *stage.GetGameplan();
    std::vector<std::string> calls;

    GameplanFixture() {
        stage.SetPresentationCallback(
            [](uint32_t kind, CPresentation* p, uint32_t, void* self) {
                if (kind == PRESENTATION_SCRIPTBRIDGE) return;
                const std::string path = p->GetFilePath().GetCString();
                static_cast<GameplanFixture*>(self)->calls.push_back(std::to_string(kind) + " " +
                                                                    path.substr(path.find_last_of('/') + 1));
            },
            this);
    }
    bool Load(const std::string& source) {
        const std::vector<uint8_t> bytes = Export(source);
        return plan.LoadBytes(bytes.data(), bytes.size(), UiRoot().c_str());
    }
    void Fire(std::initializer_list<const char*> events) {
        for (const char* e : events) plan.QueueEvent(e);
        stage.Update(false);
    }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

const char* const kPlan = R"(
asset presentation menu presentations/startmenu.bgf
asset presentation hud presentations/hud.bgf
state a
  enter show menu
  on toB goto b
  on stay goto a
    hide menu
  exit hide menu
state b
  enter show hud
  on toA goto a
  exit kill hud
)";
}  // namespace

TEST(Gameplan, TheBundledGameplanIsTheExportOfItsSourceAndRoundTrips) {
    const std::vector<uint8_t> exported = Export(ReadText(UiRoot() + "core/default.gpt"));
    EXPECT_EQ(std::string(exported.begin(), exported.end()), ReadText(UiRoot() + "core/default.bgp"))
        << "rebuild with uiexport gameplan (scripts/export-ui.sh)";
    std::string dump, error;
    ASSERT_TRUE(UIExport::DumpGameplan(exported, dump, error)) << error;
    EXPECT_EQ(Export(dump), exported);

    // The other byte order reads as the same gameplan.
    const std::vector<uint8_t> big = Export(dump, true);
    ASSERT_NE(big, exported);
    std::string bigDump;
    ASSERT_TRUE(UIExport::DumpGameplan(big, bigDump, error)) << error;
    EXPECT_EQ(bigDump, dump);
    GameplanFixture f;
    ASSERT_TRUE(f.plan.LoadBytes(big.data(), big.size(), UiRoot().c_str()));
    EXPECT_EQ(f.plan.GetStateCount(), 4u);
    EXPECT_EQ(f.plan.GetAssetCount(), 3u);
}

TEST(Gameplan, QueuedEventsTakeTheFirstMatchingTransitionOnly) {
    HookCapture capture;
    GameplanFixture f;
    ASSERT_TRUE(f.Load(kPlan));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"0 startmenu.bgf"})) << "start runs the first state's entry";

    // Only the second event has a transition: it is taken, with one warning.
    f.Fire({"nothing", "toB"});
    EXPECT_EQ(capture.CountLogs("More than one event was queued. Only the first matching event will be executed."), 1);
    EXPECT_EQ(f.plan.GetCurrentStateHash(), HashName("b"));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"2 startmenu.bgf", "0 hud.bgf"}));

    // Both match in a: the first queued wins and the other is dropped.
    f.Fire({"toA"});
    f.Take();
    f.Fire({"stay", "toB"});
    EXPECT_EQ(f.plan.GetCurrentStateHash(), HashName("a"));
    EXPECT_FALSE(f.plan.HasQueuedEvents());
    // A transition to the current state ran only its own expression (no exit, no entry).
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"2 startmenu.bgf"}));

    // An event without a transition is dropped quietly.
    const size_t warnings = capture.logs.size();
    f.Fire({"unknown"});
    EXPECT_EQ(capture.logs.size(), warnings);
    EXPECT_FALSE(f.plan.HasQueuedEvents());
}

TEST(Gameplan, ExpressionsThatCannotActDoNothingAndSayWhyOnce) {
    HookCapture capture;
    GameplanFixture f;
    // The exporter knows only the runtime's commands: the unknown one is patched into the file.
    std::vector<uint8_t> bytes = Export(R"(
asset presentation menu presentations/startmenu.bgf
state a
  on go goto a
    preload menu
    hide ghost
    hide menu
    show menu
    show menu
)");
    const std::string text(bytes.begin(), bytes.end());
    std::memcpy(bytes.data() + text.find("preload"), "explode", 7);
    ASSERT_TRUE(f.plan.LoadBytes(bytes.data(), bytes.size(), UiRoot().c_str()));
    EXPECT_EQ(capture.CountLogs("CGameplan::CreateExpression(): unknown command 'explode'"), 1);
    f.Fire({"go"});
    f.Fire({"go"});
    // The unknown command did nothing, the missing asset warned once, hiding the unloaded menu
    // warned each time, and showing a shown presentation tells nobody.
    EXPECT_EQ(capture.CountLogs("'hide' names an asset the gameplan does not list"), 1);
    EXPECT_EQ(capture.CountLogs("Hide expression skipped. The specified presentation has not bee loaded yet."), 1);
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"0 startmenu.bgf", "2 startmenu.bgf", "3 startmenu.bgf"}));
    EXPECT_EQ(capture.CountChecks("false"), 0);
}

TEST(Gameplan, WithoutStatesQueuedEventsAreDropped) {
    GameplanFixture f;
    ASSERT_TRUE(f.Load("asset presentation menu presentations/startmenu.bgf\n"));
    f.plan.QueueEvent("anything");
    f.stage.Update(false);
    EXPECT_FALSE(f.plan.HasQueuedEvents());
    EXPECT_TRUE(f.Take().empty());
}

TEST(Gameplan, EventsOnPresentationsGoToTheFirstContractOnly) {
    GameplanFixture f;
    ASSERT_TRUE(f.Load(kPlan));
    EXPECT_FALSE(f.plan.FireEventOnPresentation("nobody", "onShow"));
    EXPECT_TRUE(f.plan.FireEventOnPresentation("hud", "onShow")) << "listed but not loaded";

    SGameplanAsset* menu = f.plan.FindAsset(HashName("menu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->m_Presentation, nullptr);
    const uint32_t before = menu->m_Presentation->GetQueuedCount();
    EXPECT_TRUE(f.plan.FireEventOnPresentation("menu", "onShow"));
    EXPECT_EQ(menu->m_Presentation->GetQueuedCount(), before + 1);

    // A presentation without contracts has nowhere to take it.
    PraxaTest::TestPresentation bare;
    CPresentation* loaded = std::exchange(menu->m_Presentation, &bare.presentation);
    EXPECT_TRUE(f.plan.FireEventOnPresentation("menu", "onShow"));
    EXPECT_EQ(bare.presentation.GetQueuedCount(), 0u);
    menu->m_Presentation = loaded;
}

TEST(Gameplan, BadFilesAreRefusedWholeAndLeaveTheGameplanAsItWas) {
    HookCapture capture;
    GameplanFixture f;
    ASSERT_TRUE(f.Load(kPlan));
    f.Take();
    const std::vector<uint8_t> good = Export(kPlan);
    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    std::vector<uint8_t> longText = {0, 1, 0, 0, 0};
    const uint32_t length = 5000;
    longText.insert(longText.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    longText.resize(longText.size() + length, 'x');
    longText.back() = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"asset count beyond the file", patched(1, 0x7FFFFFFF)},
        {"text length beyond the file", patched(5, 0xFFFFFFFF)},
        {"text length 0", patched(5, 0)},
        {"text over 4096 bytes", longText},
        {"text without its zero", Export("asset presentation menu presentations/startmenu.bgf\n")},
        {"absolute asset path", Export("asset presentation menu /etc/passwd\n")},
        {"asset path climbing out", Export("asset data table ../../secret.bdt\n")},
        {"bytes after the last state", [&] { auto b = good; b.push_back(0); return b; }()},
    };
    cases[5].bytes[5 + 4 + 12] = 'x';  // the zero of "presentation"
    for (const Case& c : cases) {
        EXPECT_FALSE(f.plan.LoadBytes(c.bytes.data(), c.bytes.size(), UiRoot().c_str())) << c.what;
        EXPECT_EQ(f.plan.GetStateCount(), 2u) << c.what;
        EXPECT_EQ(f.plan.GetAssetCount(), 2u) << c.what;
    }
    // Every cut of a good file is refused.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(f.plan.LoadBytes(good.data(), cut, UiRoot().c_str())) << "cut at " << cut;
    EXPECT_EQ(f.plan.GetStateCount(), 2u);
    EXPECT_EQ(f.plan.GetCurrentStateHash(), HashName("a"));
    EXPECT_TRUE(f.Take().empty());
    EXPECT_EQ(capture.CountLogs("asset 'menu' has the path '/etc/passwd' outside its folder"), 1);
}

TEST(Gameplan, ASecondFileAddsItsStatesAndKeepsTheCurrentOne) {
    GameplanFixture f;
    ASSERT_TRUE(f.Load(kPlan));
    f.Fire({"toB"});
    ASSERT_TRUE(f.Load("state c\n  enter show menu\n"));
    EXPECT_EQ(f.plan.GetStateCount(), 3u);
    EXPECT_EQ(f.plan.GetCurrentStateHash(), HashName("b"));
}
