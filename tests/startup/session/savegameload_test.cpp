// Loading saved games: a written save loads back in two passes; saves that cannot be
// loaded are refused with their message and leave the running game as it was; the
// modified kind that the signature check decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bundledcontent.h"
#include "logcapture.h"
#include "scopedjobpool.h"
#include "savegametable.h"
#include "settingsfixture.h"
#include "startup/session/gameclass.h"
#include "startup/saveformat/savegame.h"
#include "zynlib/extensions/extensiondb.h"

namespace {

using SaveTestTable::Key;
using SaveTestTable::SaveTable;
using ZynLib::XMLNode;

SavegameInfo Info(const std::string& displayName, int32_t version = SavegameFile::Version) {
    SavegameInfo info;
    info.displayName = displayName;
    info.productId = SavegameFile::ProductId;
    info.version = version;
    info.build = SavegameFile::Build;
    info.gameTime = 93784.0;
    info.code = 5;
    info.originalVersion = 800;
    info.gameStartId = "start_a";
    info.guid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    info.patches = SavegamePatchList{};
    MergeSavegamePatch(*info.patches, {uint32_t(ZynLib::FNV1Hash32("ext_a")), "ext_a", true, 110, "", "Ext A"});
    info.versionHistory = std::vector<SavegameVersionEntry>{{800, 500000, 0.0, ModifiedKind::NotModified}};
    return info;
}

// A universe and a statistics section with one entry each; the other sections stay empty.
SavegameSections Sections() {
    SavegameSections sections;
    sections.Set("universe", [](U::SaveXMLDoc& doc, XMLNode&) {
        XMLNode piece(U::SaveXMLFormat::FormatFlags, Key("component"));
        piece.SetAttribute(Key("id"), "[0x1f]");
        return doc.WriteTree(piece);
    });
    sections.Set("stats", [](U::SaveXMLDoc&, XMLNode& node) {
        node.AddChild(Key("stat")).SetAttribute(Key("value"), int32_t(7));
        return true;
    });
    return sections;
}

class SavegameLoadTest : public TestSettings::Fixture {
protected:
    void SetUp() override {
        SaveTable();
        Fixture::SetUp();
        TestFiles::CopyBundledLibraries(VESK_CONTENT_DIR, tree_.game);
        ASSERT_TRUE(GetSaveKeys().complete);
        InstallKeys();
        // Each reader notes the section and pass it was given.
        for (const char* name : {"universe", "stats", "md"}) {
            game_.Readers().Set(name, [this, name](const XMLNode& section, int pass) {
                calls_.push_back(std::string(name) + ":" + std::to_string(pass) + ":" +
                                 std::to_string(section.children.size()));
                return true;
            });
        }
    }

    void Save(const std::string& name, const SavegameInfo& info, bool compressed = true) {
        SaveSettings settings;
        settings.compressed = compressed;
        ASSERT_TRUE(SavegameWriter::Write(name, info, Sections(), settings));
    }

    GameClass game_;
    std::vector<std::string> calls_;
};

TEST_F(SavegameLoadTest, WrittenSaveLoadsBackInTwoPasses) {
    for (const bool compressed : {true, false}) {
        calls_.clear();
        Save("slot", Info(compressed ? "packed" : "plain"), compressed);
        TestLog::Capture capture;
        ASSERT_TRUE(game_.Load("slot")) << compressed;
        EXPECT_EQ(game_.GetInfo().displayName, compressed ? "packed" : "plain");
        EXPECT_EQ(game_.GetInfo().fileName, "slot");
        EXPECT_DOUBLE_EQ(game_.GetGameTime(), 93784.0);
        EXPECT_EQ(game_.GetGuid(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
        EXPECT_EQ(game_.GetModified(), ModifiedKind::NotModified);
        EXPECT_FALSE(game_.IsNewGame());
        EXPECT_TRUE(game_.HasUniverse());
        EXPECT_EQ(game_.GetStateFlags() & GameStateFlags::Loading, 0u);
        // The universe in both passes, statistics only in the second; md was empty.
        EXPECT_EQ(calls_, (std::vector<std::string>{"universe:0:1", "md:0:0", "universe:1:1", "stats:1:1",
                                                    "md:1:0"}));
        // A save of this version whose kind matches adds no version entry.
        EXPECT_EQ(game_.GetVersionHistory().size(), 1u);
        EXPECT_TRUE(capture.Heard("Loading saved game 'slot', first pass"));
        EXPECT_TRUE(capture.Heard("Loading saved game 'slot', second pass"));
        EXPECT_TRUE(capture.Heard("- Saved in 9.00 (611726), game time = 1d 02h 03m, gamestart 'start_a' started "
                                  "in 8.00"));
        EXPECT_FALSE(capture.Heard("verification failed"));
    }

    // An older save gains the entry of this version.
    Save("old", Info("old", 850));
    ASSERT_TRUE(game_.Load("old"));
    ASSERT_EQ(game_.GetVersionHistory().size(), 2u);
    EXPECT_EQ(game_.GetVersionHistory().back(),
              (SavegameVersionEntry{900, 611726, 93784.0, ModifiedKind::NotModified}));
    EXPECT_EQ(game_.GetInfo().versionHistory, game_.GetVersionHistory());
}

TEST_F(SavegameLoadTest, UnloadableSavesAreRefusedAndTheGameStaysAsItWas) {
    Save("good", Info("running"));
    Save("plain", Info("plain"), false);
    Save("packed", Info("packed"));
    Save("newer", Info("newer", 901));
    const std::string plain = ReadPersonal("save/plain.xml");
    const std::string packed = ReadPersonal("save/packed.xml.gz");
    std::string flipped = packed;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);

    struct Case {
        const char* what;
        const char* file;       // written into the save folder; null: the save as written
        std::string text;
        const char* load;
        const char* message;
    } cases[] = {
        {"truncated", "cut.xml", plain.substr(0, plain.size() / 2), "cut",
         "GameClass::Load(): Error loading from XML file 'save/cut'"},
        {"flipped byte in the compressed stream", "flip.xml.gz", flipped, "flip",
         "GameClass::Load(): Error loading from XML file 'save/flip'"},
        {"newer version", nullptr, "", "newer",
         "GameClass::Load(): Invalid savegame. \"save/newer.(xml.gz|xml)\" was saved in version 9.01; this game "
         "is version 9.00."},
        {"other root", "other.xml", "<?xml version=\"1.0\"?><info/>", "other",
         "GameClass::Load(): Invalid savegame. File \"save/other.(xml.gz|xml)\" is not a savegame."},
        {"universe before info", "order.xml", "<?xml version=\"1.0\"?><savegame><universe/><info/></savegame>",
         "order", "GameClass::Load(): Invalid savegame. Save information not found in \"save/order.(xml.gz|xml)\"."},
        {"no universe", "nouniverse.xml", "<?xml version=\"1.0\"?><savegame><info><game version=\"900\"/></info>"
         "<stats/></savegame>",
         "nouniverse", "GameClass::Load(): Invalid savegame. Universe not found in \"save/nouniverse.(xml.gz|xml)\"."},
        {"version wrapping onto an older one", "wrapped.xml",
         "<?xml version=\"1.0\"?><savegame><info><game version=\"4294967396\"/></info><universe/></savegame>",
         "wrapped", "GameClass::Load(): Invalid savegame. The savegame info of \"save/wrapped.(xml.gz|xml)\" has an "
         "out-of-range 'version' of 'game'."},
        {"no info", "noinfo.xml", "<?xml version=\"1.0\"?><savegame><stats/></savegame>", "noinfo",
         "GameClass::Load(): Invalid savegame. Save information not found in \"save/noinfo.(xml.gz|xml)\"."},
        {"missing", nullptr, "", "nothing", "GameClass::Load(): Error loading from XML file 'save/nothing'"},
        {"path", nullptr, "", "../good", "GameClass::Load(): Invalid save name '../good'"},
    };
    ASSERT_TRUE(game_.Load("good"));
    for (const Case& c : cases) {
        if (c.file)
            WritePersonal(std::string("save/") + c.file, c.text);
        calls_.clear();
        TestLog::Capture capture;
        EXPECT_FALSE(game_.Load(c.load)) << c.what;
        EXPECT_TRUE(capture.Heard(c.message)) << c.what;
        EXPECT_TRUE(calls_.empty()) << c.what;
        EXPECT_EQ(game_.GetInfo().displayName, "running") << c.what;
        EXPECT_FALSE(game_.IsNewGame()) << c.what;
        EXPECT_TRUE(game_.HasUniverse()) << c.what;
        EXPECT_EQ(game_.GetStateFlags(), 0u) << c.what;
    }
}

TEST_F(SavegameLoadTest, ABrokenCountedLibraryRefusesTheLoadBeforeTheUniverseIsRead) {
    Save("slot", Info("slot"));
    TestFiles::WriteFile(tree_.game + "libraries/roles.xml", "<role id=\"lonely\"/>");
    TestLog::Capture capture;
    EXPECT_FALSE(game_.Load("slot"));
    EXPECT_TRUE(capture.Heard("RoleDBClass::Import(): File 'libraries\\roles' is an invalid role XML file"));
    EXPECT_FALSE(capture.Heard("ShipDB::Import()")) << "the other libraries load quietly";
    EXPECT_TRUE(calls_.empty()) << "no section is read";
    EXPECT_FALSE(game_.HasUniverse());
}

// Every road of the reader gives the sections the same: read directly, with a job parsing
// ahead, and read whole (validation on).
TEST_F(SavegameLoadTest, SectionsArriveTheSameOnEveryReadingRoad) {
    Save("slot", Info("slot"));
    const std::vector<std::string> expected{"universe:0:1", "md:0:0", "universe:1:1", "stats:1:1", "md:1:0"};
    ScopedJobPool pool;
    struct Case {
        const char* what;
        bool readAhead;
        bool validation;
    } cases[] = {{"direct", false, false}, {"read ahead", true, false}, {"whole", true, true}};
    for (const Case& c : cases) {
        SaveSettings settings;
        settings.asyncReading = c.readAhead;
        game_.SetSaveSettings(settings);
        manager_->SetValidationEnabled(c.validation);
        calls_.clear();
        ASSERT_TRUE(game_.Load("slot")) << c.what;
        EXPECT_EQ(calls_, expected) << c.what;
        EXPECT_EQ(game_.GetInfo().displayName, "slot") << c.what;
    }
    manager_->SetValidationEnabled(false);
}

// Past the check, a failure in either pass leaves the game reset: a section reader that
// refuses, or a file that breaks between the check and a pass.
TEST_F(SavegameLoadTest, FailureInsideAPassLeavesTheGameReset) {
    Save("good", Info("running"));
    Save("slot", Info("slot"), false);
    const std::string whole = ReadPersonal("save/slot.xml");
    game_.SetCompressedSaves(false);
    struct Case {
        const char* what;
        const char* section;
        int failingPass;
        bool cutFile;   // the reader cuts the file in half instead of failing
        const char* message;
    } cases[] = {
        {"universe refused", "universe", 0, false,
         "GameClass::Load(): Invalid savegame. Failed to load the universe from \"save/slot\"."},
        {"statistics refused", "stats", 1, false,
         "GameClass::Load(): Failed to read the section 'stats' of \"save/slot\"."},
        {"file cut during the first pass", "universe", 0, true,
         "GameClass::Load(): Error loading from XML file 'save/slot'. Check the log for further information."},
    };
    for (const Case& c : cases) {
        WritePersonal("save/slot.xml", whole);
        game_.SetCompressedSaves(true);
        ASSERT_TRUE(game_.Load("good")) << c.what;
        game_.SetCompressedSaves(false);
        game_.Readers().Set(c.section, [&](const XMLNode&, int pass) {
            if (pass != c.failingPass)
                return true;
            if (!c.cutFile)
                return false;
            WritePersonal("save/slot.xml", whole.substr(0, whole.size() / 2));
            return true;
        });
        TestLog::Capture capture;
        EXPECT_FALSE(game_.Load("slot")) << c.what;
        EXPECT_TRUE(capture.Heard(c.message)) << c.what;
        EXPECT_TRUE(game_.IsNewGame()) << c.what;
        EXPECT_FALSE(game_.HasUniverse()) << c.what;
        EXPECT_TRUE(game_.GetInfo().displayName.empty()) << c.what;
        EXPECT_EQ(game_.GetStateFlags(), 0u) << c.what;
        game_.Readers().Set(c.section, [](const XMLNode&, int) { return true; });
    }

    // The second pass reads the file anew: one replaced by a newer save after the check is refused too.
    Save("newer", Info("newer", 901), false);
    auto replacement = std::make_shared<std::string>();
    game_.AddResetStep([replacement, this](bool) {
        if (!replacement->empty())
            WritePersonal("save/slot.xml", *replacement);
        replacement->clear();
    });
    WritePersonal("save/slot.xml", whole);
    game_.SetCompressedSaves(true);
    ASSERT_TRUE(game_.Load("good"));
    game_.SetCompressedSaves(false);
    *replacement = ReadPersonal("save/newer.xml");
    TestLog::Capture capture;
    EXPECT_FALSE(game_.Load("slot"));
    EXPECT_TRUE(capture.Heard("GameClass::Load(): Invalid savegame. \"save/slot.(xml|xml.gz)\" was saved in version "
                              "9.01; this game is version 9.00."));
    EXPECT_TRUE(game_.IsNewGame());
    EXPECT_FALSE(game_.HasUniverse());
}

// The check and the first pass take the same "info": a second one, of a newer version,
// slips past neither.
TEST_F(SavegameLoadTest, OnlyTheFirstInfoCounts) {
    Save("twice", Info("first"), false);
    std::string text = ReadPersonal("save/twice.xml");
    const size_t begin = text.find("<info");
    const size_t end = text.find("</info>");
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    std::string second = text.substr(begin, end + 7 - begin);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"first\"", "\"second\""},
                                   {"version=\"900\"", "version=\"901\""}}) {
        const size_t at = second.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        second.replace(at, from.size(), to);
    }
    text.insert(end + 7, second);
    WritePersonal("save/twice.xml", text);
    game_.SetCompressedSaves(false);
    ASSERT_TRUE(game_.Load("twice"));
    EXPECT_EQ(game_.GetInfo().displayName, "first");
    EXPECT_EQ(game_.GetInfo().version, SavegameFile::Version);
}

TEST_F(SavegameLoadTest, ChangedPlainSaveLoadsAsUnverified) {
    Save("plain", Info("Plain"), false);
    std::string text = ReadPersonal("save/plain.xml");
    const size_t at = text.find("Plain");
    ASSERT_NE(at, std::string::npos);
    text[at] = 'Q';
    WritePersonal("save/plain.xml", text);
    TestLog::Capture capture;
    ASSERT_TRUE(game_.Load("plain"));
    EXPECT_EQ(game_.GetInfo().displayName, "Qlain");
    EXPECT_EQ(game_.GetModified(), ModifiedKind::UnverifiedSave);
    EXPECT_TRUE(capture.Heard("Savegame signature verification failed!"));
}

TEST_F(SavegameLoadTest, MissingExtensionFailsAndLeavesTheGameReset) {
    Save("good", Info("running"));
    ASSERT_TRUE(game_.Load("good"));
    game_.SetExtensionResolver([](SavegamePatch& patch) {
        patch.state = 4;
        return int32_t(100);
    });
    TestLog::Capture capture;
    EXPECT_FALSE(game_.Load("good"));
    EXPECT_TRUE(capture.Heard("GameClass::Load():\nSavegame requires extension 'ext_a' version 110 or greater in "
                              "the personal folder but only version 100 is available."));
    EXPECT_TRUE(game_.IsNewGame());
    EXPECT_FALSE(game_.HasUniverse());
    EXPECT_TRUE(game_.GetInfo().displayName.empty());
}

TEST_F(SavegameLoadTest, OnlineSaveOutsideTheOnlineSlotLoadsOffline) {
    SavegameInfo info = Info("online");
    info.online = true;
    info.wasOnline = true;
    info.modified = ModifiedKind::PermittedModifications;
    Save("slot", info);
    TestLog::Capture capture;
    ASSERT_TRUE(game_.Load("slot"));
    EXPECT_TRUE(capture.Heard("GameClass::Load(): Invalid savegame. Trying to load an online savegame stored in an "
                              "offline savegame slot 'slot'."));
    EXPECT_TRUE(capture.Heard("Loading former online save - venture extension assets available"));
    EXPECT_FALSE(game_.GetInfo().online);
    EXPECT_EQ(game_.GetModified(), ModifiedKind::PermittedModifications);
}

// A game saved with GameClass::Save: the running game's state goes into the document, and a
// new GameClass reads back the same game.
class GameSaveTest : public SavegameLoadTest {
protected:
    // These saves carry no galaxy: the universe is not what they test. (A universe without
    // one refuses to be saved.)
    static void IgnoreUniverse(GameClass& game) {
        game.Readers().Set("universe", [](const XMLNode&, int) { return true; });
        game.Writers().Set("universe", [](U::SaveXMLDoc&, XMLNode&) { return true; });
    }
    // A running game, loaded from a save of `version`.
    void Start(GameClass& game, int32_t version) {
        SavegameInfo info = Info("loaded", version);
        info.seed = 18446744073709551557ull;
        info.modified = ModifiedKind::PermittedModifications;
        info.patchHistory = SavegamePatchList{};
        MergeSavegamePatch(*info.patchHistory, Patch("ext_old", 90));
        Save("start", info);
        ASSERT_TRUE(game.Load("start"));
    }
    static SavegamePatch Patch(const char* id, int32_t version) {
        return {uint32_t(ZynLib::FNV1Hash32(id)), id, false, version, SavegameFile::VersionText(version), id};
    }
};

TEST_F(GameSaveTest, SavedGameLoadsBackIntoANewGame) {
    GameClass game;
    IgnoreUniverse(game);
    Start(game, 850);
    U::LogbookEntry entry;
    entry.title = "Docked at Hale Orbital";
    entry.time = 93000.5;
    ASSERT_TRUE(game.GetLogbook().AddEntry(entry));
    game.SetExtensions({Patch("ext_a", 120), Patch(ExtensionDB::kVentureExtensionId, 100)},
                       {Patch("ext_start", 100)});
    game.RecordSaveRequest("save_002", "Second save", false);
    ASSERT_TRUE(game.Save(false));
    EXPECT_TRUE(PersonalExists("save/save_002.xml.gz"));
    EXPECT_EQ(game.GetInfo().displayName, "Second save");

    GameClass loaded;
    IgnoreUniverse(loaded);
    ASSERT_TRUE(loaded.Load("save_002"));
    const SavegameInfo& info = loaded.GetInfo();
    EXPECT_EQ(info.displayName, "Second save");
    EXPECT_EQ(info.fileName, "save_002");
    EXPECT_EQ(info.seed, 18446744073709551557ull);
    EXPECT_EQ(info.version, SavegameFile::Version);
    EXPECT_EQ(info.build, SavegameFile::Build);
    EXPECT_EQ(info.gameStartId, "start_a");
    EXPECT_EQ(info.originalVersion, 800);
    EXPECT_EQ(info.playerName, "Unknown");
    EXPECT_FALSE(info.online || info.wasOnline || info.venture);
    EXPECT_GT(info.date, 0);
    EXPECT_EQ(loaded.GetGuid(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_DOUBLE_EQ(loaded.GetGameTime(), 93784.0);
    EXPECT_EQ(loaded.GetModified(), ModifiedKind::PermittedModifications);
    // The entry this version added on loading the 8.50 save is kept, and no second one comes.
    const std::vector<SavegameVersionEntry> history{
        {800, 500000, 0.0, ModifiedKind::NotModified},
        {900, 611726, 93784.0, ModifiedKind::PermittedModifications}};
    EXPECT_EQ(game.GetVersionHistory(), history);
    EXPECT_EQ(loaded.GetVersionHistory(), history);
    // Offline and without venture content, the online extension is in use but not recorded;
    // the history keeps what the game used before and adds what it uses and started with.
    ASSERT_TRUE(info.patches.has_value());
    ASSERT_EQ(info.patches->size(), 1u);
    EXPECT_EQ(info.patches->front().id, "ext_a");
    std::vector<std::string> history_ids;
    for (const SavegamePatch& patch : info.patchHistory.value_or(SavegamePatchList{}))
        history_ids.push_back(patch.id);
    std::sort(history_ids.begin(), history_ids.end());
    EXPECT_EQ(history_ids, (std::vector<std::string>{"ext_a", "ext_old", "ext_start", "vrd_dlc_ventures"}));
    ASSERT_EQ(loaded.GetLogbook().GetEntries(0).size(), 1u);
    EXPECT_EQ(loaded.GetLogbook().GetEntries(0).front().title, "Docked at Hale Orbital");
}

TEST_F(GameSaveTest, ChangedModifiedKindAddsOneVersionEntryAndOnlineSavesRecordTheFlags) {
    GameClass game;
    IgnoreUniverse(game);
    Start(game, SavegameFile::Version);
    EXPECT_EQ(game.GetVersionHistory().size(), 1u);
    game.SetModified(ModifiedKind::ModifiedGameFiles);
    game.RecordSaveRequest("slot", "", false);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(game.Save(false)) << round;
        ASSERT_EQ(game.GetVersionHistory().size(), 2u) << round;
        EXPECT_EQ(game.GetVersionHistory().back(),
                  (SavegameVersionEntry{900, 611726, 93784.0, ModifiedKind::ModifiedGameFiles}));
    }

    game.RecordSaveRequest(SavegameFile::OnlineName, "Online", true);
    TestLog::Capture capture;
    ASSERT_TRUE(game.Save(true));
    EXPECT_TRUE(capture.Heard("Starting online mode - venture extension assets available"));
    GameClass loaded;
    IgnoreUniverse(loaded);
    ASSERT_TRUE(loaded.Load(SavegameFile::OnlineName));
    EXPECT_TRUE(loaded.GetInfo().online && loaded.GetInfo().wasOnline && loaded.GetInfo().venture);
    EXPECT_EQ(loaded.GetModified(), ModifiedKind::ModifiedGameFiles);
    // Saved offline afterwards, the game still was online once.
    game.RecordSaveRequest("after", "", false);
    ASSERT_TRUE(game.Save(false));
    ASSERT_TRUE(loaded.Load("after"));
    EXPECT_TRUE(!loaded.GetInfo().online && loaded.GetInfo().wasOnline);
}

TEST_F(GameSaveTest, FailedSaveKeepsTheGameAndTheOldSave) {
    GameClass idle;
    idle.RecordSaveRequest("slot", "nothing", false);
    TestLog::Capture capture;
    EXPECT_FALSE(idle.Save(false));
    EXPECT_TRUE(capture.Heard("GameClass::Save(): No game is running; nothing to save as 'slot'"));

    GameClass game;
    IgnoreUniverse(game);
    Start(game, SavegameFile::Version);
    game.RecordSaveRequest("start", "replaced", false);
    game.Writers().Set("md", [](U::SaveXMLDoc&, XMLNode&) { return false; });
    EXPECT_FALSE(game.Save(false));
    EXPECT_EQ(game.GetInfo().displayName, "loaded");
    game.RecordSaveRequest("../start", "outside", false);
    EXPECT_FALSE(game.Save(false));
    GameClass loaded;
    IgnoreUniverse(loaded);
    ASSERT_TRUE(loaded.Load("start"));
    EXPECT_EQ(loaded.GetInfo().displayName, "loaded");
}

// The installed extensions decide whether a save's requirements are met: one extension of
// each kind in the game folder, one in the personal folder.
class SaveExtensionTest : public SavegameLoadTest {
protected:
    void SetUp() override {
        SavegameLoadTest::SetUp();
        WriteGame("extensions/on/content.xml", R"(<content id="ext_on" name="On" version="200"/>)");
        WriteGame("extensions/off/content.xml", R"(<content id="ext_off" version="200" enabled="0"/>)");
        WriteGame("extensions/old/content.xml", R"(<content id="ext_old" version="100"/>)");
        WriteGame("extensions/older/content.xml", R"(<content id="ext_old" version="90"/>)");
        WriteGame("extensions/broken/content.xml", R"(<content id="ext_err" version="200" error="7"/>)");
        WriteGame("extensions/nosave/content.xml", R"(<content id="ext_nosave" save="0"/>)");
        WritePersonal("extensions/mine/content.xml", R"(<content id="ext_mine" version="300"/>)");
        db_ = ExtensionDB::Create();
        db_->LoadExtensionList(9, 0, false);
    }
    void TearDown() override {
        ExtensionDB::Destroy();
        SavegameLoadTest::TearDown();
    }
    ExtensionDB* db_ = nullptr;
};

TEST_F(SaveExtensionTest, RequirementsResolveAgainstTheInstalledExtensions) {
    struct Case {
        const char* id;
        bool personal;
        int32_t required;
        int32_t state;
        int32_t installed;
    } cases[] = {
        {"ext_on", false, 150, 1, 200},    {"ext_on", false, 200, 1, 200},
        {"ext_on", true, 150, 1, 200},     // found in the other folder
        {"ext_mine", false, 300, 1, 300},  {"ext_off", false, 100, 2, 200},
        {"ext_none", true, 100, 3, 0},     {"ext_old", false, 150, 4, 100},
        {"ext_on", false, 201, 4, 200},    {"ext_err", false, 100, 5, 200},
        {"", false, 0, 1, 0},              // the base game
    };
    for (const Case& c : cases) {
        SavegamePatch patch{uint32_t(ZynLib::FNV1Hash32(c.id)), c.id, c.personal, c.required, "", ""};
        EXPECT_EQ(ResolveSavegamePatch(*db_, patch), c.installed) << c.id << " " << c.required;
        EXPECT_EQ(patch.state, c.state) << c.id << " " << c.required;
        if (c.state == 1 && *c.id) {
            EXPECT_EQ(db_->GetExtension(uint32_t(patch.index)).id.GetText(), c.id);
        }
    }
    // A saved version that did not fit ("4294967396" is not 1.00) is met by no installed one.
    SavegamePatch patch{uint32_t(ZynLib::FNV1Hash32("ext_on")), "ext_on", false, 2147483647, "", ""};
    patch.versionOutOfRange = true;
    EXPECT_EQ(ResolveSavegamePatch(*db_, patch), 200);
    EXPECT_EQ(patch.state, 4);
}

TEST_F(SaveExtensionTest, LoadChecksTheSavesExtensionsWithTheExtensionDatabase) {
    SavegameInfo info = Info("needs");
    info.patches = SavegamePatchList{};
    for (const char* id : {"ext_on", "ext_off", "ext_err"})
        MergeSavegamePatch(*info.patches, {uint32_t(ZynLib::FNV1Hash32(id)), id, false, 150, "", ""});
    Save("needs", info);
    TestLog::Capture capture;
    EXPECT_FALSE(game_.Load("needs"));
    EXPECT_TRUE(capture.Heard("Savegame requires extension 'ext_off' version 150 or greater in the game folder but "
                              "the extension is disabled."));
    EXPECT_TRUE(capture.Heard("Savegame requires extension 'ext_err' version 150 or greater in the game folder but "
                              "the extension contains an error."));
    EXPECT_FALSE(capture.Heard("'ext_on'"));

    // What the game uses is recorded from the database: one entry per id (the higher
    // version), none for an index out of range or a manifest that keeps out of saves.
    std::vector<uint32_t> indices{99};
    for (int32_t index = 1; index <= db_->GetCount(); ++index)
        indices.push_back(uint32_t(index));
    const SavegamePatchList inUse = MakeSavegamePatches(*db_, indices);
    std::vector<std::string> ids;
    for (const SavegamePatch& patch : inUse) {
        ids.push_back(patch.id);
        if (patch.id == "ext_old") {
            EXPECT_EQ(patch.version, 100);
        }
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"ext_err", "ext_mine", "ext_off", "ext_old", "ext_on"}));

    info.patches = SavegamePatchList{};
    MergeSavegamePatch(*info.patches, {uint32_t(ZynLib::FNV1Hash32("ext_on")), "ext_on", false, 150, "", ""});
    Save("fine", info);
    EXPECT_TRUE(game_.Load("fine"));
}

TEST_F(SaveExtensionTest, VentureContentIsUnlockedByItsSaveAndLockedByTheReset) {
    SavegameInfo info = Info("venture");
    info.venture = true;
    info.patches.reset();
    Save("venture", info);
    ASSERT_FALSE(db_->IsVentureContentAvailable());
    ASSERT_TRUE(game_.Load("venture"));
    EXPECT_TRUE(db_->IsVentureContentAvailable());
    game_.Reset();
    EXPECT_FALSE(db_->IsVentureContentAvailable());
}

TEST(SavegameModifiedTest, SignatureDecidesTheModifiedKind) {
    struct Case {
        ModifiedKind current;
        int signature;
        int32_t version;
        ModifiedKind expected;
        const char* message;   // null: nothing logged
    } cases[] = {
        {ModifiedKind::NotModified, 1, 900, ModifiedKind::NotModified, nullptr},
        {ModifiedKind::NotModified, -3, 230, ModifiedKind::NotConsideredModified, nullptr},
        {ModifiedKind::NotModified, -3, 260, ModifiedKind::UnverifiedSave, "Savegame signature verification failed!"},
        {ModifiedKind::NotModified, -2, 60, ModifiedKind::UnverifiedSave, "Loading a pre-release savegame"},
        {ModifiedKind::NotModified, -2, 80, ModifiedKind::UnverifiedSave, "Loading a pre-0.90 based savegame"},
        {ModifiedKind::Unknown, 1, 70, ModifiedKind::Unknown, "with an ambiguous modification record"},
        {ModifiedKind::PermittedModifications, 0, 900, ModifiedKind::UnverifiedSave,
         "Savegame signature verification failed!"},
        {ModifiedKind::CheatBuild, 1, 900, ModifiedKind::CheatBuild, nullptr},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        EXPECT_EQ(GameClass::ModifiedFromSignature(c.current, c.signature, c.version), c.expected) << c.version;
        if (c.message)
            EXPECT_TRUE(capture.Heard(c.message)) << c.version;
        else
            EXPECT_TRUE(capture.Messages().empty()) << c.version;
    }
}

}  // namespace

namespace {

TEST(GameResetTest, ResetRunsTheSystemsStepsAndKeepsTheKindOnlyWhenFinal) {
    for (const bool final : {false, true}) {
        GameClass game;
        game.SetModified(ModifiedKind::CheatBuild);
        std::vector<std::string> steps;
        game.AddResetStep([&](bool isFinal) {
            EXPECT_EQ(isFinal, final);
            EXPECT_NE(game.GetStateFlags() & GameStateFlags::Resetting, 0u);
            steps.push_back("a");
        });
        game.AddResetStep([&](bool) { steps.push_back("b"); });
        game.Reset(final);
        game.Reset(final);
        EXPECT_EQ(steps, (std::vector<std::string>{"a", "b", "a", "b"}));
        EXPECT_EQ(game.GetStateFlags(), 0u);
        EXPECT_TRUE(game.IsNewGame());
        EXPECT_EQ(game.GetModified(), final ? ModifiedKind::CheatBuild : ModifiedKind::NotModified);
    }
}

}  // namespace
