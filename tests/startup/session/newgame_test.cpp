// Tests for GameClass::NewGame: the seed rules, the game's identity, the galaxy of the map,
// story states and the start menu's background, on the bundled universe map and game starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/gamestart.h"
#include "data/gamestartdb.h"
#include "data/parameterlist.h"
#include "gamelib/textdb.h"
#include "logcapture.h"
#include "settingsfixture.h"
#include "startup/config/configstore.h"
#include "startup/session/gameclass.h"
#include "startup/session/module.h"
#include "startup/session/startmenu.h"
#include "universe/component.h"
#include "universe/galaxy.h"
#include "universe/macro.h"
#include "universe/macrodb.h"
#include "universe/templatecomponent.h"
#include "universe/universeclass.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/containers/hashednamemap.h"
#include "zynlib/containers/hashstring.h"
#include "zynlib/math/random.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

// The game module of a game start: it plays the start named by its id.
class PlayingModule : public U::UModule {
public:
    PlayingModule() : U::UModule("playing") {}
    bool Start(const U::ModuleOptions&) override { return true; }
    std::string GetGameStartID() const override { return id; }
    std::string id;
};

// The macro names of a tree, parents before children, children in their order.
void CollectMacros(const U::Component& component, std::vector<std::string>& out) {
    out.push_back(component.GetMacro() ? component.GetMacro()->GetName() : std::string("?"));
    for (const auto& child : component.GetChildren())
        CollectMacros(*child, out);
}

class NewGameTest : public TestSettings::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        const std::filesystem::path content(VESK_CONTENT_DIR);
        const std::filesystem::path game(tree_.game);
        std::filesystem::create_directory_symlink(content / "index", game / "index");
        std::filesystem::create_directory_symlink(content / "assets", game / "assets");
        std::filesystem::create_directory_symlink(content / "libraries", game / "libraries");
        ZynLib::HashedNameMap::Create();
        U::GameStartDB::Create()->Import();
        ParameterList::Create();
        userData_.Load(false, false, false);

        game_ = std::make_unique<GameClass>();
        GameClientLink link;
        link.currentModule = [this] { return module_; };
        link.userData = &userData_;
        game_->SetClientLink(link);
    }
    void TearDown() override {
        game_.reset();
        ParameterList::Destroy();
        U::GameStartDB::Destroy();
        ZynLib::HashedNameMap::Destroy();
        U::MacroDB::Destroy();
        U::TemplateDB::Destroy();
        Fixture::TearDown();
    }

    const U::GameStart& Bundled(const char* id) {
        const U::GameStart* start = U::GameStartDB::GetInstance()->Find(id);
        EXPECT_NE(start, nullptr) << id;
        return *start;
    }
    bool StartBundled(const char* id) {
        module_ = &playing_;
        playing_.id = id;
        const U::GameStart& start = Bundled(id);
        return game_->NewGame(start.playerData.galaxyMacro, false, &start);
    }
    std::vector<std::string> GalaxyTree() {
        std::vector<std::string> names;
        if (game_->GetUniverse() && game_->GetUniverse()->GetGalaxy())
            CollectMacros(*game_->GetUniverse()->GetGalaxy(), names);
        return names;
    }

    ConfigStore userData_{"userdata", false};
    PlayingModule playing_;
    U::UModule* module_ = nullptr;
    std::unique_ptr<GameClass> game_;
};

TEST_F(NewGameTest, SameGameStartGivesTheSameStartWithANewIdentity) {
    ASSERT_TRUE(StartBundled("vesk_default"));
    const uint64_t seed = game_->GetSeed();
    const std::string guid = game_->GetGuid();
    const std::vector<std::string> galaxy = GalaxyTree();

    EXPECT_EQ(seed, ZynLib::FNV1Hash32("vesk"));
    EXPECT_EQ(game_->GetSeedText(), "vesk");
    EXPECT_EQ(game_->GetInfo().productId, "Vesk");
    EXPECT_EQ(game_->GetInfo().originalVersion, 900);
    EXPECT_EQ(game_->GetInfo().originalBuild, 611726);
    EXPECT_EQ(game_->GetInfo().gameStartId, "vesk_default");
    EXPECT_EQ(game_->GetInfo().seed, seed);
    EXPECT_EQ(guid.size(), 36u);
    EXPECT_EQ(guid, game_->GetInfo().guid);
    EXPECT_EQ(guid.find_first_of("abcdef"), std::string::npos) << "upper case";
    ASSERT_FALSE(galaxy.empty());
    EXPECT_EQ(galaxy.front(), "vesk_galaxy_macro");
    EXPECT_GT(galaxy.size(), 3u) << "clusters, sectors and zones below the galaxy";
    EXPECT_TRUE(game_->GetUniverse()->GetGalaxy()->IsInUniverse());
    EXPECT_FALSE(game_->AreJobsEnabled());
    EXPECT_FALSE(game_->IsGodEngineEnabled());
    EXPECT_EQ(game_->GetStoryState("vesk_story_arrival"), 1);
    EXPECT_EQ(game_->GetStoryState("no_such_state"), 0);

    ASSERT_TRUE(StartBundled("vesk_default"));
    EXPECT_EQ(game_->GetSeed(), seed);
    EXPECT_EQ(GalaxyTree(), galaxy);
    EXPECT_NE(game_->GetGuid(), guid) << "two games never share an identifier";
}

TEST_F(NewGameTest, ANewGameWhoseLibrariesFailedBuildsNoUniverse) {
    // A copy of the libraries in place of the shared ones, with one counted library broken.
    const std::filesystem::path libraries = std::filesystem::path(tree_.game) / "libraries";
    std::filesystem::remove(libraries);
    std::filesystem::copy(std::filesystem::path(VESK_CONTENT_DIR) / "libraries", libraries);
    TestFiles::WriteFile((libraries / "wares.xml").string(), "<ware/>");
    TestLog::Capture capture;
    EXPECT_FALSE(StartBundled("vesk_default"));
    EXPECT_TRUE(capture.Heard("WareDB::Import(): File 'libraries\\wares' is an invalid ware XML file"));
    EXPECT_FALSE(capture.Heard("Could not create galaxy"));
    EXPECT_FALSE(game_->HasUniverse());
}

TEST_F(NewGameTest, NewGameIsSavedAndLoadedBack) {
    InstallKeys();
    struct Texts {
        TextDB* db = TextDB::Create();
        ~Texts() { TextDB::Destroy(); }
    } texts;
    ASSERT_TRUE(StartBundled("vesk_seeded"));
    EXPECT_EQ(texts.db->GetVariantBits(), TextVariantBit::Player);   // this start's player is female
    texts.db->SetVariantBits(0);
    const std::vector<std::string> galaxy = GalaxyTree();
    const std::string guid = game_->GetGuid();
    game_->RecordSaveRequest("quicksave", "Quick save", false);
    ASSERT_TRUE(game_->Save(false));

    GameClass loaded;
    ASSERT_TRUE(loaded.Load("quicksave", &Bundled("vesk_seeded")));
    EXPECT_EQ(loaded.GetGuid(), guid);
    EXPECT_EQ(loaded.GetInfo().seed, 20261217u);
    EXPECT_EQ(loaded.GetSeed(), 20261217u);
    EXPECT_EQ(loaded.GetInfo().gameStartId, "vesk_seeded");
    EXPECT_EQ(texts.db->GetVariantBits(), TextVariantBit::Player);
    ASSERT_NE(loaded.GetUniverse(), nullptr);
    ASSERT_NE(loaded.GetUniverse()->GetGalaxy(), nullptr);
    std::vector<std::string> names;
    CollectMacros(*loaded.GetUniverse()->GetGalaxy(), names);
    EXPECT_EQ(names, galaxy);
}

// The sections of the universe that belong to systems the game does not have yet go through
// a load and a save as they came, so a save passed through this version loses none of them.
TEST_F(NewGameTest, UniverseSectionsOfLaterSystemsSurviveLoadAndSaveByteForByte) {
    InstallKeys();
    SaveSettings plain;
    plain.compressed = false;
    const auto playable = [&](GameClass& game) {
        game.SetSaveSettings(plain);
        game.SetCompressedSaves(false);
    };
    playable(*game_);
    ASSERT_TRUE(StartBundled("vesk_seeded"));
    game_->RecordSaveRequest("written", "", false);
    ASSERT_TRUE(game_->Save(false));
    std::string text = ReadPersonal("save/written.xml");
    const size_t end = text.find("</universe>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "<factions><faction id=\"vesk_union\"><relations><relation faction=\"player\" "
                     "relation=\"0.5\"/></relations></faction></factions>\n<jobs enabled=\"0\">note &amp; more</jobs>\n");
    WritePersonal("save/edited.xml", text);

    // Load and save twice: what the first save of this version writes, the next writes again.
    const auto loadAndSave = [&](const char* from, const char* to) {
        GameClass game;
        playable(game);
        EXPECT_TRUE(game.Load(from, &Bundled("vesk_seeded"))) << from;
        game.RecordSaveRequest(to, "", false);
        EXPECT_TRUE(game.Save(false)) << to;
        const std::string saved = ReadPersonal(std::string("save/") + to + ".xml");
        const size_t first = saved.find("<factions>");
        const size_t last = saved.find("</universe>");
        return first == std::string::npos || last == std::string::npos ? std::string()
                                                                      : saved.substr(first, last - first);
    };
    const std::string once = loadAndSave("edited", "once");
    const std::string twice = loadAndSave("once", "twice");
    EXPECT_NE(once.find("<relation faction=\"player\" relation=\"0.5\"/>"), std::string::npos) << once;
    EXPECT_NE(once.find("<jobs enabled=\"0\">note &amp; more</jobs>"), std::string::npos) << once;
    EXPECT_EQ(twice, once);
}

TEST_F(NewGameTest, SeedComesFromTheCommandLineThenTheGameStartThenChance) {
    struct Case {
        uint64_t commandLineSeed;
        const char* commandLineText;
        const char* gameStartText;
        uint64_t seed;
        const char* seedText;
    } cases[] = {
        {77, "77", "vesk", 77, "77"},
        {0, "", "20261217", 20261217, "20261217"},
        // A minus sign leaves the number as it is; a number beyond 32 bits seeds by its text.
        {0, "", "-5", 5, "-5"},
        {0, "", "4294967301", ZynLib::FNV1Hash32("4294967301"), "4294967301"},
        {0, "", "vesk 2", ZynLib::FNV1Hash32("vesk 2"), "vesk 2"},
        {0, "", "12ab", ZynLib::FNV1Hash32("12ab"), "12ab"},
    };
    for (const Case& c : cases) {
        GameClientLink link;
        link.seed = c.commandLineSeed;
        link.seedText = c.commandLineText;
        game_->SetClientLink(link);
        U::GameStart start;
        start.playerData.galaxyMacro = "vesk_galaxy_macro";
        start.playerData.seed = c.gameStartText;
        EXPECT_TRUE(game_->NewGame(start.playerData.galaxyMacro, false, &start)) << c.gameStartText;
        EXPECT_EQ(game_->GetSeed(), c.seed) << c.gameStartText;
        EXPECT_EQ(game_->GetSeedText(), c.seedText) << c.gameStartText;
    }

    // Without a seed anywhere: drawn below 0xFFFFFFFF, the text its decimal form.
    game_->SetClientLink({});
    std::set<uint64_t> seeds;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(game_->NewGame("vesk_galaxy_macro", false, nullptr));
        EXPECT_LT(game_->GetSeed(), 4294967295u);
        EXPECT_EQ(game_->GetSeedText(), std::to_string(game_->GetSeed()));
        seeds.insert(game_->GetSeed());
    }
    EXPECT_GT(seeds.size(), 1u);
}

TEST_F(NewGameTest, MapThatIsNoGalaxyFailsAndLeavesTheGameReset) {
    struct Case {
        const char* map;
        bool macroMissing;
    } cases[] = {
        {"no_such_galaxy_macro", true},
        {"vesk_cluster_02_macro", false},
        {"vesk_virtual_galaxy_macro", false},
    };
    for (const Case& c : cases) {
        TestLog::Capture log;
        EXPECT_FALSE(game_->NewGame(c.map, false, nullptr)) << c.map;
        EXPECT_EQ(log.Heard(std::string("Macro not found: ") + c.map), c.macroMissing) << c.map;
        EXPECT_TRUE(log.Heard(std::string("Could not create galaxy using map '") + c.map + "'")) << c.map;
        EXPECT_EQ(game_->GetUniverse(), nullptr) << c.map;
        EXPECT_TRUE(game_->GetGuid().empty()) << c.map;
    }
    // A failed game leaves nothing in the way of the next one.
    EXPECT_TRUE(game_->NewGame("vesk_galaxy_macro", false, nullptr));
}

TEST_F(NewGameTest, StoryStatesOnlyEverRiseInTheUserData) {
    userData_.SetString("rises", "2");
    userData_.SetString("stays", "5");
    U::GameStart start;
    start.playerData.galaxyMacro = "vesk_galaxy_macro";
    start.playerData.storyStates = {{"rises", 3}, {"stays", 3}, {"zero", 0}, {"negative", -1}};
    const std::string saved = tree_.Personal() + "userdata.xml";
    std::filesystem::remove(saved);

    TestLog::Capture log;
    ASSERT_TRUE(game_->NewGame(start.playerData.galaxyMacro, false, &start));
    EXPECT_EQ(game_->GetStoryState("rises"), 3);
    EXPECT_EQ(game_->GetStoryState("stays"), 3);
    EXPECT_EQ(game_->GetStoryStates().count("zero"), 0u);
    EXPECT_EQ(game_->GetStoryStates().count("negative"), 0u);
    EXPECT_TRUE(log.Heard("Attempting to write negative story state value. State will be tet yo 0!"));
    EXPECT_EQ(userData_.GetInt("rises", 0), 3);
    EXPECT_EQ(userData_.GetInt("stays", 0), 5);
    EXPECT_TRUE(std::filesystem::exists(saved)) << "the store is saved once a state rose";

    // Nothing rises: the store is not written again.
    std::filesystem::remove(saved);
    ASSERT_TRUE(game_->NewGame(start.playerData.galaxyMacro, false, &start));
    EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST_F(NewGameTest, StartMenuBackgroundHasNoScriptsOrStoryStates) {
    Modules::StartMenu menu(*game_);
    module_ = &menu;
    if (Debug::Logger* logger = Debug::GetLogger())
        logger->SetCategoryEnabled(Debug::Cat::Init, true);
    U::GameStart start;
    start.playerData.storyStates = {{"menu_state", 4}};
    TestLog::Capture log;
    EXPECT_TRUE(game_->NewGame("vesk_galaxy_macro", true, &start));
    EXPECT_TRUE(log.Heard("Entering startmenu in 9.00 (611726)"));
    EXPECT_EQ(game_->GetStoryState("menu_state"), 0);
    EXPECT_TRUE(game_->GetInfo().gameStartId.empty());

    TestLog::Capture gameLog;
    EXPECT_TRUE(StartBundled("vesk_default"));
    EXPECT_TRUE(gameLog.Heard("Starting new game using gamestart 'vesk_default' in 9.00 (611726)"));
}

}  // namespace
