// The savegame list: a folder of saves listed with their header facts or a clear error
// entry, read on the job-worker pool without the game thread waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/savelist.h"
#include "logcapture.h"
#include "scopedjobpool.h"
#include "settingsfixture.h"

namespace {

// A header of the form the game writes, with `extra` inside "info" and `after` behind it.
std::string Save(const std::string& name, const std::string& gameAttributes, const std::string& extra = "",
                 const std::string& after = "<universe/></savegame>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<savegame>\n<info>\n<save name=\"" + name +
           "\" date=\"1766000000\"/>\n<game " + gameAttributes + "/>\n" + extra + "</info>\n" + after;
}
const std::string kGame = "id=\"Vesk\" version=\"900\" build=\"611726\" time=\"93784.5\" original=\"800\" "
                          "originalbuild=\"471711\"";

// Patches enough to make the "info" element `bytes` long.
std::string ManyPatches(size_t bytes) {
    std::string patches = "<patches>\n";
    for (int i = 0; patches.size() < bytes; ++i)
        patches += "<patch extension=\"ext_" + std::to_string(i) + "\" version=\"100\" name=\"Extension number " +
                   std::to_string(i) + "\"/>\n";
    return patches + "</patches>\n";
}

class SaveListTest : public TestSettings::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        pool_.emplace();
        std::filesystem::create_directories(Personal("save"));
        list_ = U::SaveList::Create();
    }
    void TearDown() override {
        U::SaveList::Destroy();
        // Its workers free libxml2's per-thread state as they end, which they must do
        // before the XML manager's cleanup drops the key that frees it.
        pool_.reset();
        Fixture::TearDown();
    }
    // The test plays the game thread: it only polls, as the dialog does each frame.
    bool WaitUntilComplete() {
        for (int i = 0; i < 2000 && !list_->IsLoadingComplete(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return list_->IsLoadingComplete();
    }
    const SavegameInfo& Entry(const char* key) {
        static const SavegameInfo none;
        const auto& entries = list_->GetEntries();
        const auto found = entries.find(key);
        EXPECT_NE(found, entries.end()) << key;
        return found == entries.end() ? none : found->second;
    }

    std::optional<ScopedJobPool> pool_;
    U::SaveList* list_ = nullptr;
};

TEST_F(SaveListTest, EachFileIsListedWithItsHeaderOrAClearError) {
    WritePersonalGzip("save/good.xml.gz",
                      Save("Good &amp; old", kGame, "<player name=\"Ana\" location=\"{20004,1}\" money=\"12\"/>\n"
                           "<patches>\n<patch extension=\"ext_b\" version=\"150\"/>\n<history>\n"
                           "<patch extension=\"ext_a\" version=\"90\"/>\n</history>\n</patches>\n"
                           "<versions>\n<history>\n<version version=\"800\" build=\"500000\" time=\"5\"/>\n"
                           "</history>\n</versions>\n"));
    // The listing ignores case; the key is cut the same way and the file listed is read.
    WritePersonal("save/Save1.XML", Save("Upper", kGame));
    // Both variants: one entry, from the compressed file as compressed saves are on.
    WritePersonal("save/both.xml", Save("plain", kGame));
    WritePersonalGzip("save/both.xml.gz", Save("packed", kGame));
    WritePersonalGzip("save/temp_save.xml.gz", Save("temp", kGame));
    // Elements before "info" are passed over; what follows it is never read, so a file cut
    // behind its header still lists.
    WritePersonal("save/early.xml", "<?xml version=\"1.0\"?>\n<savegame>\n<stats><stat id=\"a\" value=\"1\"/></stats>\n"
                                    "<info>\n<save name=\"Early\" date=\"1766000000\"/>\n<game " +
                                        kGame + "/>\n</info>\n<universe/></savegame>");
    WritePersonal("save/cut.xml", Save("Cut", kGame, "", "<universe><component class=\"gal"));
    WritePersonal("save/other.xml", Save("Other", "id=\"Elsewhere\" version=\"100\""));
    WritePersonal("save/root.xml", "<?xml version=\"1.0\"?><info><game id=\"Vesk\"/></info>");
    WritePersonal("save/noinfo.xml", "<?xml version=\"1.0\"?><savegame><universe/></savegame>");
    WritePersonal("save/nogame.xml", "<?xml version=\"1.0\"?><savegame><info><save name=\"x\"/></info></savegame>");
    WritePersonal("save/rich.xml", Save("Rich", kGame, "<player money=\"99999999999999999999\"/>\n"));
    WritePersonal("save/wrapped.xml", Save("Wrapped", "id=\"Vesk\" version=\"4294967396\""));
    WritePersonal("save/future.xml", Save("Future", "id=\"Vesk\" version=\"900\" time=\"nan\""));
    WritePersonal("save/broken.xml", "<?xml version=\"1.0\"?><savegame><info><save name=\"x\"></info></savegame>");
    WritePersonal("save/notes.txt", "not a save");

    TestLog::Capture log;
    list_->TriggerUpdate();
    ASSERT_TRUE(WaitUntilComplete());

    std::vector<std::string> keys;
    for (const auto& [key, info] : list_->GetEntries())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Save1", "both", "broken", "cut", "early", "future", "good", "nogame",
                                              "noinfo", "other", "rich", "root", "wrapped"}));

    const SavegameInfo& good = Entry("good");
    EXPECT_FALSE(good.error);
    EXPECT_EQ(good.fileName, "good");
    EXPECT_EQ(good.displayName, "Good & old");
    EXPECT_EQ(good.date, 1766000000);
    EXPECT_EQ(good.version, 900);
    EXPECT_EQ(good.versionText, "9.00");
    EXPECT_EQ(good.build, 611726);
    EXPECT_DOUBLE_EQ(good.gameTime, 93784.5);
    EXPECT_EQ(good.originalBuild, 0);
    EXPECT_EQ(good.playerName, "Ana");
    EXPECT_EQ(good.location, "{20004,1}");
    EXPECT_EQ(good.money, 1200);
    ASSERT_TRUE(good.patches && good.patchHistory && good.versionHistory);
    EXPECT_EQ(good.patches->front().id, "ext_b");
    EXPECT_EQ(good.patchHistory->front().id, "ext_a");
    EXPECT_EQ(good.versionHistory->front().build, 500000);

    EXPECT_EQ(Entry("Save1").displayName, "Upper");
    EXPECT_FALSE(Entry("Save1").error);
    EXPECT_EQ(Entry("both").displayName, "packed");
    EXPECT_EQ(Entry("early").displayName, "Early");
    EXPECT_EQ(Entry("cut").displayName, "Cut");
    EXPECT_FALSE(Entry("cut").error);

    struct Case {
        const char* key;
        const char* message;
        const char* line;
    } errors[] = {
        {"other", "File is for game with id 'Elsewhere'",
         "SaveList::ProcessNextSavegame(): File 'save/other' is for game with id 'Elsewhere'."},
        {"root", "File is not a savegame.", "SaveList::ProcessNextSavegame(): File 'save/root' is not a savegame."},
        {"noinfo", "File has no savegame info.",
         "SaveList::ProcessNextSavegame(): File 'save/noinfo' has no savegame info."},
        {"nogame", "File savegame info contains no game id.",
         "SaveList::ProcessNextSavegame(): File 'save/nogame' savegame info contains no game id."},
        {"rich", "File savegame info has an out-of-range 'money' of 'player'.",
         "SaveList::ProcessNextSavegame(): File 'save/rich' savegame info has an out-of-range 'money' of 'player'."},
        {"wrapped", "File savegame info has an out-of-range 'version' of 'game'.",
         "SaveList::ProcessNextSavegame(): File 'save/wrapped' savegame info has an out-of-range 'version' of "
         "'game'."},
        {"future", "File savegame info has an out-of-range 'time' of 'game'.",
         "SaveList::ProcessNextSavegame(): File 'save/future' savegame info has an out-of-range 'time' of 'game'."},
        {"broken", "Error loading from XML file 'save/broken.xml'.",
         "SaveList::ProcessNextSavegame(): Error loading from XML file 'save/broken.xml'. Opening and ending tag "
         "mismatch"},
    };
    for (const Case& c : errors) {
        const SavegameInfo& entry = Entry(c.key);
        EXPECT_TRUE(entry.error) << c.key;
        EXPECT_EQ(entry.displayName, c.message) << c.key;
        EXPECT_EQ(entry.version, 0) << c.key << ": an error entry carries nothing else";
        EXPECT_TRUE(log.Heard(c.line)) << c.line;
    }
    EXPECT_TRUE(log.Heard("SaveList::ProcessNextSavegame(): Skipping temp savegame file 'save/temp_save'"));

    // The newest readable save; error entries never count.
    const SavegameInfo* latest = list_->GetLatestSavegame();
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->fileName, "Save1") << "equal dates: the first in key order";
}

TEST_F(SaveListTest, LongInfoIsReadWholeUpToItsLimit) {
    // 200 KB of header, compressed and plain: far beyond the first read, within the limit.
    const std::string patches = ManyPatches(200 * 1024);
    WritePersonalGzip("save/long.xml.gz", Save("Long", kGame, patches));
    WritePersonal("save/plainlong.xml", Save("Plain long", kGame, patches));
    WritePersonal("save/huge.xml", Save("Huge", kGame, ManyPatches(U::SaveList::kInfoReadLimit + 1024)));
    TestLog::Capture log;
    list_->TriggerUpdate();
    ASSERT_TRUE(WaitUntilComplete());

    const size_t count = size_t(std::count(patches.begin(), patches.end(), '\n')) - 2;
    for (const char* key : {"long", "plainlong"}) {
        const SavegameInfo& entry = Entry(key);
        EXPECT_FALSE(entry.error) << key << ": " << entry.displayName;
        ASSERT_TRUE(entry.patches.has_value()) << key;
        EXPECT_EQ(entry.patches->size(), count) << key;
    }
    EXPECT_TRUE(Entry("huge").error);
    EXPECT_EQ(Entry("huge").displayName, "File savegame info is too large.");
    EXPECT_TRUE(log.Heard("SaveList::ProcessNextSavegame(): File 'save/huge' savegame info is larger than 1 MiB."));
    EXPECT_FALSE(log.Heard("LIBXML2")) << "a header cut by the first read is no error of its own";
}

TEST_F(SaveListTest, RefreshAndLookupNeverMakeTheGameThreadWait) {
    // An empty or missing folder: the refresh ends in its first job with an empty list.
    list_->TriggerUpdate();
    ASSERT_TRUE(WaitUntilComplete());
    EXPECT_TRUE(list_->GetEntries().empty());
    EXPECT_EQ(list_->GetLatestSavegame(), nullptr);

    // A name the list does not hold answers at once and starts a refresh; the file saved
    // meanwhile is found once that has run.
    WritePersonal("save/later.xml", Save("Later", kGame));
    EXPECT_EQ(list_->FindSavegame("later"), nullptr);
    ASSERT_TRUE(WaitUntilComplete());
    const SavegameInfo* later = list_->FindSavegame("later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->displayName, "Later");
    // A path is no name of the list: nothing of it is read.
    EXPECT_EQ(list_->FindSavegame("../save/later"), nullptr);
    ASSERT_TRUE(WaitUntilComplete());

    // A save replaces its entry, or adds one, without a refresh.
    SavegameInfo saved = *later;
    saved.displayName = "Saved again";
    saved.date = 1766000100;
    list_->StoreSavedGame("later", saved);
    list_->StoreSavedGame("fresh", saved);
    EXPECT_EQ(list_->FindSavegame("later")->displayName, "Saved again");
    EXPECT_EQ(list_->FindSavegame("fresh")->fileName, "fresh");

    // Stop ends the chain; the list then reads as not complete until the next refresh.
    for (int i = 0; i < 50; ++i)
        WritePersonal("save/many_" + std::to_string(i) + ".xml", Save("Many", kGame));
    list_->TriggerUpdate();
    {
        // A refresh asked for while one runs changes nothing (50 files keep it running).
        TestLog::Capture log;
        list_->TriggerUpdate();
        EXPECT_TRUE(log.Heard("SaveList::TriggerUpdate() - We are already processing the savegame directory. Call "
                              "will be skipped."));
    }
    list_->Stop();
    EXPECT_FALSE(list_->IsLoadingComplete());
    list_->TriggerUpdate();
    ASSERT_TRUE(WaitUntilComplete());
    EXPECT_EQ(list_->GetEntries().size(), 51u);
}

TEST(SaveListKey, CutsTheLastXmlOfAnyCase) {
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"save_001.xml", "save_001"}, {"save_001.xml.gz", "save_001"}, {"Save1.XML", "Save1"},
        {"Save1.XmL.Gz", "Save1"},    {"a.xml.xml", "a.xml"},          {".xml", ""},
        {"xml", "xml"},               {"notes.txt", "notes.txt"},      {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U::SaveList::KeyOf(c.name), c.key) << c.name;
}

}  // namespace
