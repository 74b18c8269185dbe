// Saved games: the info section's rules, a signed save that reads back equal section by
// section, a save without a signing key, and saves interrupted by killing the process.
#include <gtest/gtest.h>

#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "logcapture.h"
#include "savegametable.h"
#include "settingsfixture.h"
#include "startup/saveformat/savegame.h"
#include "zynlib/io/fileio.h"

namespace {

using SaveTestTable::Dump;
using SaveTestTable::Key;
using SaveTestTable::SaveTable;
using ZynLib::XMLNode;

SavegameInfo SampleInfo(const std::string& displayName) {
    SavegameInfo info;
    info.displayName = displayName;
    info.date = 1797000000;
    info.wasOnline = true;
    info.productId = SavegameFile::ProductId;
    info.version = SavegameFile::Version;
    info.build = SavegameFile::Build;
    info.modified = ModifiedKind::PermittedModifications;
    info.gameTime = 12345.625;
    info.code = 77;
    info.originalVersion = 800;
    info.originalBuild = 500000;
    info.gameStartId = "custom_start";
    info.guid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    info.seed = 18446744073709551615ull;
    info.playerName = "Ada \"Ace\" Quell";
    info.location = "Vesk Prime";
    info.money = 123400;
    info.patches = SavegamePatchList{};
    MergeSavegamePatch(*info.patches, {uint32_t(ZynLib::FNV1Hash32("ext_a")), "ext_a", true, 110, "", "Ext A"});
    info.patchHistory = *info.patches;
    MergeSavegamePatch(*info.patchHistory, {uint32_t(ZynLib::FNV1Hash32("ext_b")), "ext_b", false, 0, "", ""});
    info.versionHistory = std::vector<SavegameVersionEntry>{{800, 500000, 0.0, ModifiedKind::NotModified},
                                                            {900, 611726, 100.5, ModifiedKind::CheatBuild}};
    return info;
}

void ExpectSameInfo(const SavegameInfo& read, const SavegameInfo& written) {
    EXPECT_EQ(read.displayName, written.displayName);
    EXPECT_EQ(read.date, written.date);
    EXPECT_EQ(read.online, written.online);
    EXPECT_EQ(read.productId, written.productId);
    EXPECT_EQ(read.version, written.version);
    EXPECT_EQ(read.build, written.build);
    EXPECT_EQ(read.versionText, "9.00");
    EXPECT_EQ(read.modified, written.modified);
    EXPECT_DOUBLE_EQ(read.gameTime, written.gameTime);
    EXPECT_EQ(read.code, written.code);
    EXPECT_EQ(read.originalVersion, written.originalVersion);
    EXPECT_EQ(read.originalBuild, written.originalBuild);
    EXPECT_EQ(read.gameStartId, written.gameStartId);
    EXPECT_EQ(read.guid, written.guid);
    EXPECT_EQ(read.seed, written.seed);
    EXPECT_EQ(read.playerName, written.playerName);
    EXPECT_EQ(read.location, written.location);
    EXPECT_EQ(read.money, written.money);
    EXPECT_EQ(read.patches, written.patches);
    EXPECT_EQ(read.patchHistory, written.patchHistory);
    EXPECT_EQ(read.versionHistory, written.versionHistory);
}

// Sections as their owners will write them: streamed ones piece by piece, the others whole.
SavegameSections SampleSections(int pieces) {
    SavegameSections sections;
    for (const U::SaveGameSection& section : U::SaveGameSections) {
        const std::string name = section.name;
        sections.Set(name, [name, pieces, streamed = section.streamed](U::SaveXMLDoc& doc, XMLNode& node) {
            XMLNode piece(U::SaveXMLFormat::FormatFlags);
            for (int i = 0; i < pieces; ++i) {
                XMLNode& target = streamed ? piece : node.AddChild(0);
                target.key = Key("entry");
                target.SetAttribute(Key("name"), name + " tab\there, line\nbreak " + std::to_string(i));
                target.SetAttribute(Key("value"), int32_t(i));
                target.AddChild(Key("component")).text = "text " + std::to_string(i);
                if (streamed && !doc.WriteTree(piece))
                    return false;
            }
            return true;
        });
    }
    return sections;
}

// What a document written with SampleSections reads back as, signature and info left out.
std::string ExpectedSections(int pieces) {
    std::string expected;
    for (size_t index = 1; index < std::size(U::SaveGameSections); ++index) {
        const std::string name = U::SaveGameSections[index].name;
        XMLNode node(U::SaveXMLFormat::FormatFlags, Key(name.c_str()));
        for (int i = 0; i < pieces; ++i) {
            XMLNode& entry = node.AddChild(Key("entry"));
            entry.SetAttribute(Key("name"), name + " tab\there, line\nbreak " + std::to_string(i));
            entry.SetAttribute(Key("value"), int32_t(i));
            entry.AddChild(Key("component")).text = "text " + std::to_string(i);
        }
        expected += Dump(node) + ";";
    }
    return expected;
}

class SavegameTest : public TestSettings::Fixture {
protected:
    void SetUp() override {
        SaveTable();
        Fixture::SetUp();
        ASSERT_TRUE(GetSaveKeys().complete);
    }
    void TearDown() override {
        SavegameWriter::SetStepHook(nullptr);
        Fixture::TearDown();
    }

    // Loads "save/<name>" whole: its info, and its sections other than info and signature.
    bool LoadSave(const std::string& name, bool compressed, SavegameInfo& info, std::string* sections,
                  int* signature) {
        *signature = manager_->VerifyEmbeddedSignature(("save/" + name).c_str(), compressed);
        U::SaveXMLDoc doc;
        doc.Load(("save/" + name).c_str(), true, false, "", false, 0, false, false, compressed);
        if (!doc.GetErrorText().empty() || !doc.GetRoot())
            return false;
        XMLNode& root = *doc.GetRoot();
        if (root.children.size() != std::size(U::SaveGameSections) + 1 || root.children.back()->key != Key("signature"))
            return false;
        if (!info.ReadFromXML(*root.children.front()))
            return false;
        if (sections) {
            sections->clear();
            for (size_t i = 1; i + 1 < root.children.size(); ++i)
                *sections += Dump(*root.children[i]) + ";";
        }
        return true;
    }
};

TEST_F(SavegameTest, InfoReadsBackByItsRules) {
    struct Case {
        const char* what;
        void (*change)(SavegameInfo&);
        const char* element;        // child of info that must (not) carry the attribute
        const char* attribute;
        const char* written;        // null: not written
        void (*check)(const SavegameInfo&);
    } cases[] = {
        {"offline save of a game that was online", [](SavegameInfo& i) { i.online = false; i.wasOnline = true; },
         "save", "wasonline", "1", [](const SavegameInfo& i) { EXPECT_TRUE(i.wasOnline && i.venture && !i.online); }},
        {"no venture flag beside wasonline", [](SavegameInfo& i) { i.wasOnline = true; i.venture = true; }, "save",
         "venture", nullptr, [](const SavegameInfo& i) { EXPECT_TRUE(i.venture); }},
        {"99 hundredths", [](SavegameInfo& i) { i.money = 99; }, "player", "money", nullptr,
         [](const SavegameInfo& i) { EXPECT_EQ(i.money, 0); }},
        {"-250 hundredths", [](SavegameInfo& i) { i.money = -250; }, "player", "money", "-2",
         [](const SavegameInfo& i) { EXPECT_EQ(i.money, -200); }},
        {"original build 471711", [](SavegameInfo& i) { i.originalBuild = 471711; }, "game", "originalbuild",
         "471711", [](const SavegameInfo& i) { EXPECT_EQ(i.originalBuild, 0); }},
        {"original build 471712", [](SavegameInfo& i) { i.originalBuild = 471712; }, "game", "originalbuild",
         "471712", [](const SavegameInfo& i) { EXPECT_EQ(i.originalBuild, 471712); }},
        {"no code", [](SavegameInfo& i) { i.code = 0; }, "game", "code", nullptr,
         [](const SavegameInfo& i) { EXPECT_EQ(i.code, 0u); }},
    };
    for (const Case& c : cases) {
        SavegameInfo info = SampleInfo("rules");
        c.change(info);
        XMLNode node(U::SaveXMLFormat::FormatFlags, Key("info"));
        info.WriteToXML(node);
        const XMLNode& element = node.FindChildren(Key(c.element)).Current();
        const ZynLib::XMLAttribute* attribute = element.FindAttribute(Key(c.attribute));
        if (c.written) {
            ASSERT_NE(attribute, nullptr) << c.what;
            EXPECT_EQ(attribute->value, c.written) << c.what;
        } else {
            EXPECT_EQ(attribute, nullptr) << c.what;
        }
        SavegameInfo read;
        ASSERT_TRUE(read.ReadFromXML(node));
        c.check(read);
    }

    // Build texts with a suffix count by their digits; empty patch lists leave no element.
    SavegameInfo info = SampleInfo("build");
    info.patches = SavegamePatchList{};
    info.patchHistory.reset();
    XMLNode node(U::SaveXMLFormat::FormatFlags, Key("info"));
    info.WriteToXML(node);
    EXPECT_TRUE(node.FindChildren(Key("patches")).AtEnd());
    node.FindChildren(Key("game")).Current().SetAttribute(Key("build"), "611726beta");
    SavegameInfo read;
    ASSERT_TRUE(read.ReadFromXML(node));
    EXPECT_EQ(read.build, 611726);
    EXPECT_FALSE(read.patches.has_value());
}

// Numbers that do not fit their field are refused and named, rather than wrapped onto
// another value (or, in the sanitizer build, ending the process): a version of 2^32 + 100
// would read as 1.00, one of 2^31 would print negative, and the dialogs cannot show a
// negative or far-future date or a play time that is no number.
TEST_F(SavegameTest, NumbersOutOfTheirFieldsRangeAreRefusedByName) {
    struct Case {
        const char* element;
        const char* attribute;
        const char* value;
        const char* error;   // null: read fine
    } cases[] = {
        {"player", "money", "99999999999999999999", "'money' of 'player'"},
        {"player", "money", "-99999999999999999999", "'money' of 'player'"},
        {"player", "money", "92233720368547759", "'money' of 'player'"},
        {"player", "money", "92233720368547758", nullptr},
        {"player", "money", "-92233720368547758", nullptr},
        {"player", "money", "-92233720368547759", "'money' of 'player'"},
        {"game", "version", "4294967396", "'version' of 'game'"},
        {"game", "version", "2147483648", "'version' of 'game'"},
        {"game", "version", "-1", "'version' of 'game'"},
        {"game", "version", "2147483647", nullptr},
        {"game", "build", "99999999999", "'build' of 'game'"},
        {"game", "build", "611726 beta", nullptr},
        {"game", "originalbuild", "4294967297", "'originalbuild' of 'game'"},
        {"game", "original", "-900", "'original' of 'game'"},
        {"game", "code", "-1", "'code' of 'game'"},
        {"game", "time", "nan", "'time' of 'game'"},
        {"game", "time", "-5", "'time' of 'game'"},
        {"game", "time", "1e300", "'time' of 'game'"},
        {"game", "time", "93784.5", nullptr},
        {"game", "seed", "18446744073709551616", "'seed' of 'game'"},
        {"save", "date", "-1", "'date' of 'save'"},
        {"save", "date", "99999999999999", "'date' of 'save'"},
        {"save", "date", "1766000000", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + "." + c.attribute + "=" + c.value);
        XMLNode node(U::SaveXMLFormat::FormatFlags, Key("info"));
        node.AddChild(Key(c.element)).SetAttribute(Key(c.attribute), c.value);
        SavegameInfo read;
        std::string error;
        EXPECT_EQ(read.ReadFromXML(node, &error), c.error == nullptr);
        EXPECT_EQ(error, c.error ? c.error : "");
    }
    XMLNode node(U::SaveXMLFormat::FormatFlags, Key("info"));
    node.AddChild(Key("player")).SetAttribute(Key("money"), "-92233720368547758");
    SavegameInfo read;
    ASSERT_TRUE(read.ReadFromXML(node));
    EXPECT_EQ(read.money, -9223372036854775800);

    // A version history entry is held to the same ranges.
    XMLNode history(U::SaveXMLFormat::FormatFlags, Key("info"));
    history.AddChild(Key("versions")).AddChild(Key("history")).AddChild(Key("version")).SetAttribute(Key("time"),
                                                                                                     "inf");
    std::string error;
    EXPECT_FALSE(read.ReadFromXML(history, &error));
    EXPECT_EQ(error, "'time' of 'version'");
}

// A required extension version that does not fit is a requirement nothing meets; it never
// wraps onto a version that is installed.
TEST_F(SavegameTest, PatchVersionsOutOfRangeAreNeverMet) {
    XMLNode node(U::SaveXMLFormat::FormatFlags, Key("info"));
    XMLNode& patches = node.AddChild(Key("patches"));
    for (const char* version : {"4294967396", "150", "-100"}) {
        XMLNode& patch = patches.AddChild(Key("patch"));
        patch.SetAttribute(Key("extension"), std::string("ext_") + (version[0] == '-' ? "neg" : version));
        patch.SetAttribute(Key("version"), version);
    }
    SavegameInfo read;
    ASSERT_TRUE(read.ReadFromXML(node));
    ASSERT_TRUE(read.patches.has_value());
    std::map<std::string, std::pair<bool, int32_t>> found;
    for (const SavegamePatch& patch : *read.patches)
        found[patch.id] = {patch.versionOutOfRange, patch.version};
    EXPECT_EQ(found, (std::map<std::string, std::pair<bool, int32_t>>{
                         {"ext_4294967396", {true, 2147483647}}, {"ext_150", {false, 150}}, {"ext_neg", {true, 2147483647}}}));
}

TEST(ParseBuildNumber, TakesTheLeadingDigitsWhenTheyFit) {
    EXPECT_EQ(ParseBuildNumber("611726"), 611726u);
    EXPECT_EQ(ParseBuildNumber("611726 beta"), 611726u);
    EXPECT_EQ(ParseBuildNumber(""), 0u);
    EXPECT_EQ(ParseBuildNumber("beta"), 0u);
    EXPECT_EQ(ParseBuildNumber("4294967295"), 4294967295u);
    EXPECT_EQ(ParseBuildNumber("4294967296"), std::nullopt);
    EXPECT_EQ(ParseBuildNumber("000000000000000000000000007"), 7u);
}

TEST_F(SavegameTest, SignedSaveReadsBackEqualSectionBySection) {
    InstallKeys();
    for (const bool compressed : {false, true}) {
        SaveSettings settings;
        settings.compressed = compressed;
        settings.indent = !compressed;
        const SavegameInfo info = SampleInfo(compressed ? "compressed" : "plain");
        ASSERT_TRUE(SavegameWriter::Write("save_001", info, SampleSections(3), settings));
        // The save of the other extension has gone: one file per save name.
        EXPECT_TRUE(PersonalExists("save/save_001" + std::string(SavegameFile::Extension(compressed))));
        EXPECT_FALSE(PersonalExists("save/save_001" + std::string(SavegameFile::Extension(!compressed))));
        EXPECT_FALSE(PersonalExists("save/temp_save.xml") || PersonalExists("save/temp_save.xml.gz"));

        SavegameInfo read;
        std::string sections;
        int signature = 0;
        ASSERT_TRUE(LoadSave("save_001", compressed, read, &sections, &signature));
        EXPECT_EQ(signature, 1);
        ExpectSameInfo(read, info);
        EXPECT_EQ(sections, ExpectedSections(3));
    }
    const std::string text = ReadPersonal("save/save_001.xml.gz");
    EXPECT_EQ(text.compare(0, 2, "\x1f\x8b"), 0) << "compressed saves are gzip streams";
}

TEST_F(SavegameTest, SectionWithoutOwnerIsWrittenEmptyAndFailingSectionKeepsOldSave) {
    InstallKeys();
    ASSERT_TRUE(SavegameWriter::Write("keep", SampleInfo("old"), SavegameSections(), SaveSettings()));
    SavegameInfo read;
    std::string sections;
    int signature = 0;
    ASSERT_TRUE(LoadSave("keep", true, read, &sections, &signature));
    EXPECT_EQ(sections, ExpectedSections(0));

    SavegameSections failing = SampleSections(2);
    failing.Set("md", [](U::SaveXMLDoc&, XMLNode&) { return false; });
    TestLog::Capture capture;
    EXPECT_FALSE(SavegameWriter::Write("keep", SampleInfo("new"), failing, SaveSettings()));
    EXPECT_TRUE(capture.Heard("SavegameWriter::Write(): Failed to write the section 'md'"));
    ASSERT_TRUE(LoadSave("keep", true, read, nullptr, &signature));
    EXPECT_EQ(read.displayName, "old");
    EXPECT_EQ(signature, 1);

    EXPECT_FALSE(SavegameWriter::Write("../outside", SampleInfo("new"), SavegameSections(), SaveSettings()));
    EXPECT_TRUE(capture.Heard("SavegameWriter::Write(): Invalid save name '../outside'"));
}

TEST_F(SavegameTest, WithoutSigningKeyTheSaveFailsAndTheOldSaveStays) {
    InstallKeys();
    ASSERT_TRUE(SavegameWriter::Write("unsigned", SampleInfo("old"), SampleSections(1), SaveSettings()));
    manager_->SetKeySettings({"keys/none.pem", "keys/none-private.pem", "keys/none-phrase"});
    manager_->SetUpCryptoManager();
    TestLog::Capture capture;
    EXPECT_FALSE(SavegameWriter::Write("unsigned", SampleInfo("new"), SampleSections(1), SaveSettings()));
    EXPECT_TRUE(capture.Heard("SavegameWriter::Write(): Failed to finish 'save/temp_save.xml.gz'"));
    InstallKeys();
    SavegameInfo read;
    int signature = 0;
    ASSERT_TRUE(LoadSave("unsigned", true, read, nullptr, &signature));
    EXPECT_EQ(read.displayName, "old");
    EXPECT_EQ(signature, 1);
}

// The child process of the interruption tests: saves under "victim" until it is killed.
[[noreturn]] void SaveInChild(SavegameWriter::StepHook hook, int progressFd, bool compressed) {
    SavegameWriter::SetStepHook(hook);
    SaveSettings settings;
    settings.compressed = compressed;
    settings.asyncWriting = false;   // a forked child has no worker threads
    for (int round = 0;; ++round) {
        if (!SavegameWriter::Write("victim", SampleInfo("round " + std::to_string(round)), SampleSections(200),
                                   settings))
            _exit(3);
        const char done = 1;
        if (progressFd >= 0 && write(progressFd, &done, 1) != 1)
            _exit(4);
        if (progressFd < 0)
            _exit(5);   // a hook that never fired: the chosen point was not reached
    }
}

std::atomic<int> g_killAtSection{0};
std::atomic<SavegameWriter::Step> g_killAtStep{SavegameWriter::Step::Opened};

void KillAtChosenPoint(SavegameWriter::Step step) {
    if (step != g_killAtStep.load())
        return;
    if (step == SavegameWriter::Step::SectionWritten && g_killAtSection.fetch_sub(1) > 1)
        return;
    raise(SIGKILL);
}

TEST_F(SavegameTest, KilledSaveLeavesThePreviousSaveWhole) {
    InstallKeys();
    struct Point {
        SavegameWriter::Step step;
        int section;          // for SectionWritten: after which section (1-based)
        const char* expected; // the display name the save reads back with
    } points[] = {
        {SavegameWriter::Step::Opened, 0, "old"},
        {SavegameWriter::Step::SectionWritten, 1, "old"},
        {SavegameWriter::Step::SectionWritten, 9, "old"},
        {SavegameWriter::Step::Finished, 0, "old"},
        {SavegameWriter::Step::InPlace, 0, "round 0"},
    };
    for (const bool compressed : {true, false}) {
        for (const Point& point : points) {
            SaveSettings settings;
            settings.compressed = compressed;
            ASSERT_TRUE(SavegameWriter::Write("victim", SampleInfo("old"), SampleSections(5), settings));
            g_killAtStep = point.step;
            g_killAtSection = point.section;
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0)
                SaveInChild(&KillAtChosenPoint, -1, compressed);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "child ended with " << status << " at step " << int(point.step);

            SavegameInfo read;
            std::string sections;
            int signature = 0;
            ASSERT_TRUE(LoadSave("victim", compressed, read, &sections, &signature)) << int(point.step);
            EXPECT_EQ(signature, 1) << int(point.step);
            EXPECT_EQ(read.displayName, point.expected) << int(point.step) << " " << point.section;
            EXPECT_EQ(sections, ExpectedSections(point.expected == std::string("old") ? 5 : 200));
        }
        // The next save clears what the killed ones left behind.
        SaveSettings settings;
        settings.compressed = compressed;
        ASSERT_TRUE(SavegameWriter::Write("victim", SampleInfo("after"), SampleSections(1), settings));
        EXPECT_FALSE(PersonalExists("save/temp_save" + std::string(SavegameFile::Extension(compressed))));
    }
}

TEST_F(SavegameTest, SaveLoopKilledAnywhereLeavesAWholeSave) {
    InstallKeys();
    ASSERT_TRUE(SavegameWriter::Write("victim", SampleInfo("old"), SampleSections(200), SaveSettings()));
    // Kills after a growing number of finished saves: each lands somewhere inside a later
    // save, and whichever save it hits, the file must read back whole and signed.
    for (int rounds = 0; rounds < 4; ++rounds) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            SaveInChild(nullptr, progress[1], true);
        }
        close(progress[1]);
        for (int seen = 0; seen < rounds; ++seen) {
            char done = 0;
            ASSERT_EQ(read(progress[0], &done, 1), 1);
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(progress[0]);

        SavegameInfo info;
        std::string sections;
        int signature = 0;
        ASSERT_TRUE(LoadSave("victim", true, info, &sections, &signature)) << rounds;
        EXPECT_EQ(signature, 1);
        EXPECT_TRUE(info.displayName == "old" || info.displayName.rfind("round ", 0) == 0) << info.displayName;
        EXPECT_EQ(sections, ExpectedSections(200));
    }
}

}  // namespace
