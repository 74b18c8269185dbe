// The library load sequence: the bundled content loads whole and quietly, a broken library
// fails the result in its importer's words while the rest still loads, the games that read
// no universe generator or jobs, the data cache pair, the player's own loadouts, a second
// game that keeps nothing of the first, and index files the game cannot do without.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/basketdb.h"
#include "data/componentgroupdbs.h"
#include "data/gamedatabases.h"
#include "data/gamelibraries.h"
#include "data/gamestart.h"
#include "data/keyedlibraries.h"
#include "bundledcontent.h"
#include "logcapture.h"
#include "universe/macrodb.h"
#include "universe/templatecomponent.h"
#include "xmlgamefolder.h"

namespace {

class GameLibrariesTest : public testing::Test {
protected:
    void SetUp() override {
        TestFiles::CopyBundledLibraries(VESK_CONTENT_DIR, folder_.tree.game);
        U::CreateGameDatabases();
    }
    void TearDown() override { U::DestroyGameDatabases(); }

    void Write(const std::string& library, const std::string& text) {
        TestFiles::WriteFile(folder_.tree.game + "libraries/" + library + ".xml", text);
    }
    static U::KeyedLibrary& Library(const char* name) { return *U::KeyedLibraries::GetInstance()->Find(name); }
    static size_t ErrorLines(TestLog::Capture& capture) {
        size_t count = 0;
        for (const TestLog::Message& m : capture.Messages())
            count += m.level >= 2;
        return count;
    }

    TestFiles::XMLGameFolder folder_;
};

TEST_F(GameLibrariesTest, TheBundledContentLoadsEveryLibraryWithoutAnErrorLine) {
    TestLog::Capture capture;
    EXPECT_TRUE(GameLibraries::Import(nullptr, 7, false));
    for (const TestLog::Message& m : capture.Messages())
        EXPECT_LT(m.level, 2u) << m.text;
    for (const auto& library : U::KeyedLibraries::GetInstance()->GetAll()) {
        EXPECT_TRUE(library->IsLoaded()) << library->GetInfo().library;
        EXPECT_GT(library->GetCount(), 0u) << library->GetInfo().library;
    }
    EXPECT_TRUE(U::BasketDB::GetInstance()->IsLoaded());
    EXPECT_NE(U::BasketDB::GetInstance()->GetRandomValue("vesk_basics"), nullptr);
    EXPECT_TRUE(U::CharacterGroupDB::GetInstance()->IsLoaded());
    EXPECT_TRUE(U::RoomGroupDB::GetInstance()->IsLoaded());
    EXPECT_TRUE(U::PropGroupDB::GetInstance()->IsLoaded());
    EXPECT_TRUE(U::ModuleGroupDB::GetInstance()->IsLoaded());
    EXPECT_EQ(U::StationGroupDB::GetInstance()->GetRandomValue("vesk_outposts"), "vesk_outpost_plan");
    EXPECT_EQ(U::ShipGroupDB::GetInstance()->GetRandomValue("vesk_couriers"), "vesk_courier_s_macro");
    EXPECT_GT(U::MacroDB::GetInstance()->GetMacroCount(), 0u) << "the macro hints were loaded";
}

TEST_F(GameLibrariesTest, ABrokenLibraryFailsTheResultInItsOwnWordsWhileTheOthersLoad) {
    // Each file gets a root its format knows but the library does not take.
    struct Case {
        const char* library;
        const char* root;
        bool counts;
        const char* message;
    } cases[] = {
        {"wares", "ware", true, "WareDB::Import(): File 'libraries\\wares' is an invalid ware XML file"},
        {"roles", "role", true, "RoleDBClass::Import(): File 'libraries\\roles' is an invalid role XML file"},
        {"shipgroups", "group", true,
         "GroupDB::ImportDB(): File 'libraries\\shipgroups' has an incorrect XML root node: group"},
        {"terraforming", "project", false,
         "TerraformingLibrary::LoadFromFile(): File 'libraries\\terraforming' is an invalid"},
        {"constructionplans", "plan", false,
         "ConstructionDB::ImportLibrary(): File 'libraries\\constructionplans' is an invalid"},
    };
    for (const Case& c : cases) {
        const std::string saved = TestFiles::ReadFile(folder_.tree.game + "libraries/" + c.library + ".xml");
        Write(c.library, std::string("<") + c.root + "/>");
        TestLog::Capture capture;
        EXPECT_EQ(GameLibraries::Import(nullptr, 7, false), !c.counts) << c.library;
        EXPECT_TRUE(capture.Heard(c.message)) << c.message;
        EXPECT_EQ(ErrorLines(capture), 1u) << c.library;
        EXPECT_TRUE(Library("ships").IsLoaded()) << "every later library is still read";
        EXPECT_TRUE(Library("jobs").IsLoaded());
        Write(c.library, saved);
    }
}

TEST_F(GameLibrariesTest, WaresNeedTheirGroupsAndTheAudioLogsTheKaironEntries) {
    Write("waregroups", "<broken/>");
    Write("kairon", "<broken/>");
    TestLog::Capture capture;
    EXPECT_FALSE(GameLibraries::Import(nullptr, 7, false));
    EXPECT_TRUE(capture.Heard("WareDB::Import(): Ware groups are not loaded; the wares are not read"));
    EXPECT_FALSE(Library("wares").IsLoaded());
    EXPECT_EQ(U::BasketDB::GetInstance()->GetRandomValue("vesk_basics"), nullptr);
    EXPECT_FALSE(Library("audiologs").IsLoaded());
    EXPECT_EQ(Library("audiologs").GetCount(), 0u);
    EXPECT_FALSE(capture.Heard("audiologs"));
}

TEST_F(GameLibrariesTest, TheUniverseGeneratorAndTheJobsAreReadOnlyWhereTheGameWantsThem) {
    U::GameStart quiet;
    quiet.playerData.godEnabled = false;
    quiet.playerData.jobsEnabled = true;
    U::GameStart none;
    none.playerData.godEnabled = false;
    none.playerData.jobsEnabled = false;
    struct Case {
        const char* what;
        const U::GameStart* start;
        bool startMenu;
        bool god;
        bool jobs;
    } cases[] = {
        {"no game start", nullptr, false, true, true},
        {"start menu", nullptr, true, false, false},
        {"jobs only", &quiet, false, false, true},
        {"neither", &none, false, false, false},
        {"start menu with a start that wants both", nullptr, true, false, false},
    };
    for (const Case& c : cases) {
        // Loaded from a game before, so that a game that does not read them must empty them.
        ASSERT_TRUE(GameLibraries::Import(nullptr, 7, false));
        EXPECT_TRUE(GameLibraries::Import(c.start, 7, c.startMenu)) << c.what;
        EXPECT_EQ(Library("god").IsLoaded(), c.god) << c.what;
        EXPECT_EQ(Library("god").GetCount() > 0, c.god) << c.what;
        EXPECT_EQ(Library("jobs").IsLoaded(), c.jobs) << c.what;
        EXPECT_EQ(Library("jobs").GetCount() > 0, c.jobs) << c.what;
    }
}

TEST_F(GameLibrariesTest, ThePlayersOwnLoadoutsJoinTheLibraryOnes) {
    const std::string personal = folder_.tree.Personal();
    TestFiles::WriteFile(personal + "loadouts.xml", R"(<loadouts><loadout id="mine"/></loadouts>)");
    TestFiles::WriteFile(personal + "constructionplans.xml", R"(<plan id="not_plans"/>)");
    TestLog::Capture capture;
    EXPECT_TRUE(GameLibraries::Import(nullptr, 7, false));
    EXPECT_NE(Library("loadouts").FindEntry("mine"), nullptr);
    EXPECT_NE(Library("loadouts").FindEntry("vesk_fighter_basic"), nullptr);
    EXPECT_TRUE(capture.Heard(
        "ConstructionDB::ImportLocal(): File 'constructionplans' is an invalid construction plan XML file"));
    EXPECT_NE(Library("constructionplans").FindEntry("vesk_outpost_plan"), nullptr);
    EXPECT_TRUE(Library("constructionplans").IsLoaded());
}

TEST_F(GameLibrariesTest, ASecondGameKeepsOnlyItsOwnContent) {
    ASSERT_TRUE(GameLibraries::Import(nullptr, 7, false));
    ASSERT_NE(Library("ships").FindEntry("vesk_courier_s"), nullptr);
    Write("ships", R"(<ships><ship id="second_game_ship"/></ships>)");
    Write("shipgroups", R"(<groups><group name="second_group" macro="m"/></groups>)");
    ASSERT_TRUE(GameLibraries::Import(nullptr, 8, false));
    EXPECT_EQ(Library("ships").FindEntry("vesk_courier_s"), nullptr);
    EXPECT_NE(Library("ships").FindEntry("second_game_ship"), nullptr);
    EXPECT_EQ(Library("ships").GetCount(), 1u);
    EXPECT_EQ(U::ShipGroupDB::GetInstance()->Find("vesk_couriers"), nullptr);
    EXPECT_NE(U::ShipGroupDB::GetInstance()->Find("second_group"), nullptr);
}

using GameLibrariesDeathTest = GameLibrariesTest;

TEST_F(GameLibrariesDeathTest, AnIndexFileTheGameCannotReadEndsIt) {
    struct Case {
        const char* file;
        const char* content;
        int code;
        const char* message;
    } cases[] = {
        {"index/components.xml", "<entries/>", 1066 & 0xFF,
         "Index::Import\\(\\): Invalid index: file 'index.components' is not an index"},
        {"index/macros.xml", "<index><entry name=\"x\">", 1065 & 0xFF, "Index::Import\\(\\): Error loading"},
    };
    for (const Case& c : cases) {
        const std::string saved = TestFiles::ReadFile(folder_.tree.game + c.file);
        TestFiles::WriteFile(folder_.tree.game + c.file, c.content);
        EXPECT_EXIT(
            {
                TestLog::EchoLogToStderr();
                static_cast<void>(GameLibraries::Import(nullptr, 7, false));
            },
            testing::ExitedWithCode(c.code), c.message)
            << c.file;
        TestFiles::WriteFile(folder_.tree.game + c.file, saved);
    }
}

}  // namespace
