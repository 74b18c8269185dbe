#include "zynlib/io/cataloglist.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logcapture.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"

namespace {

namespace fs = std::filesystem;
using ZynLib::FileIO;

const std::string kDigest = "0123456789abcdef0123456789abcdef";

std::string Line(const std::string& path, const std::string& size) { return path + " " + size + " 1700000000 " + kDigest; }

struct Contained {
    std::string path;
    std::string data;   // the size written is the data's length, unless removed
    bool removed = false;
};

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Writes base.cat / base.dat, and an empty signature catalog beside them when asked.
void WriteCatalog(const fs::path& base, const std::vector<Contained>& files, bool withSignatures = true) {
    std::string index;
    std::string data;
    for (const Contained& file : files) {
        index += Line(file.path, file.removed ? "0" : std::to_string(file.data.size())) + "\n";
        if (!file.removed)
            data += file.data;
    }
    WriteFile(base.string() + ".cat", index);
    WriteFile(base.string() + ".dat", data);
    if (withSignatures) {
        WriteFile(base.string() + "_sig.cat", "");
        WriteFile(base.string() + "_sig.dat", "");
    }
}

PendingCatalog MakeCatalog(const char* indexPath, uint64_t dataSize, std::string prefix = "", bool personal = false) {
    PendingCatalog catalog;
    catalog.indexPath = indexPath;
    catalog.dataPath = "x.dat";
    catalog.prefix = std::move(prefix);
    catalog.personalEntries = personal;
    catalog.dataSize = dataSize;
    return catalog;
}

TEST(CatalogListIndex, LinesAreReadFromTheRightAndOnlyWellFormedOnesMoveTheOffset) {
    TestLog::Capture capture;
    CatalogList list;
    const PendingCatalog catalog = MakeCatalog("01.cat", 1000);
    const std::string text = Line("my file.xml", "5") + "\n" +                       // line 1: blank in the path
                             Line("x", "4") + "\r\n" +                                // line 2
                             Line("y", "-1") + "\r" +                                 // line 3: ignored
                             "short 3 0 " + kDigest.substr(1) + "\n" +               // line 4: 31-character digest
                             "long 3 0 " + kDigest + "0\n" +                          // line 5: 33 characters
                             "\n\r\n" +                                               // lines 6 and 7: empty
                             Line("Dir/Sub\\Z.TXT", "6");                             // line 8, no line break
    list.ImportIndex(catalog, text);

    struct Case {
        const char* key;
        uint64_t offset;
        int64_t size;
    } cases[] = {{"my file.xml", 0, 5}, {"x", 5, 4}, {"dir\\sub\\z.txt", 9, 6}};
    EXPECT_EQ(list.GetEntries(false).size(), 3u);
    for (const Case& c : cases) {
        const CatalogEntry* entry = list.FindCanonical(c.key, false);
        ASSERT_NE(entry, nullptr) << c.key;
        EXPECT_EQ(entry->offset, c.offset) << c.key;
        EXPECT_EQ(entry->size, c.size) << c.key;
        EXPECT_EQ(entry->catalog, &catalog) << c.key;
    }
    EXPECT_TRUE(capture.Heard("[CatalogList::ImportCatalogs] Malformed line 4 in catalog index file 01.cat, skipped"));
    EXPECT_TRUE(capture.Heard("Malformed line 5 in"));
    EXPECT_FALSE(capture.Heard("line 3 "));
}

TEST(CatalogListIndex, FaultyLinesAreReportedAndSkipped) {
    // Each faulty line is followed by "ok.xml 1": its offset shows whether the faulty line's
    // bytes were counted (well-formed lines are, malformed ones are not).
    struct Case {
        std::string line;
        const char* message;
        int64_t okOffset;   // -1: ok.xml lies past the data file's end too
    } cases[] = {
        {Line("a.xml", "abc"), "Malformed line 1", 0},
        {Line("a.xml", "-5"), "Malformed line 1", 0},
        {Line("a.xml", "4294967296"), "Malformed line 1", 0},   // would wrap to 0 and remove a.xml
        {Line("a.xml", "2147483648"), "Malformed line 1", 0},
        {"5 1 " + kDigest, "Malformed line 1", 0},
        {" 5 1 " + kDigest, "Malformed line 1", 0},
        {Line("../x.xml", "3"), "Entry '../x.xml' in line 1 of catalog index file 01.cat leaves the game folder", 3},
        {Line("a/../../x.xml", "3"), "leaves the game folder", 3},
        {Line("a\\..", "3"), "leaves the game folder", 3},
        {Line("/etc/passwd", "3"), "leaves the game folder", 3},
        {Line("c:/x.xml", "3"), "leaves the game folder", 3},
        {Line("big.xml", "250"),
         "Entry 'big.xml' in line 1 of catalog index file 01.cat runs past the end of x.dat (offset 0, size 250, "
         "data file size 200), skipped",
         -1},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        CatalogList list;
        const PendingCatalog catalog = MakeCatalog("01.cat", 200);
        list.ImportIndex(catalog, c.line + "\n" + Line("ok.xml", "1") + "\n");
        EXPECT_TRUE(capture.Heard(c.message)) << c.line;
        EXPECT_EQ(list.GetEntries(false).size(), c.okOffset < 0 ? 0u : 1u) << c.line;
        const CatalogEntry* ok = list.FindCanonical("ok.xml", false);
        if (c.okOffset >= 0 && ok) {
            EXPECT_EQ(ok->offset, static_cast<uint64_t>(c.okOffset)) << c.line;
        }
    }
}

TEST(CatalogListIndex, ABrokenIndexIsReportedInFewLines) {
    TestLog::Capture capture;
    CatalogList list;
    const PendingCatalog catalog = MakeCatalog("junk.cat", 0);
    std::string junk;
    for (int i = 0; i < 13; ++i)
        junk += "not an index line\n";
    list.ImportIndex(catalog, junk);
    size_t reports = 0;
    for (const TestLog::Message& m : capture.Messages())
        reports += m.text.find("junk.cat") != std::string::npos;
    EXPECT_EQ(reports, 11u);
    EXPECT_TRUE(capture.Heard("[CatalogList::ImportCatalogs] 3 more faulty lines in catalog index file junk.cat skipped"));
}

TEST(CatalogListIndex, LaterCatalogsOverrideAndZeroSizeRemoves) {
    CatalogList list;
    const PendingCatalog first = MakeCatalog("01.cat", 100);
    const PendingCatalog second = MakeCatalog("02.cat", 100);
    const PendingCatalog mod = MakeCatalog("ext_01.cat", 100, "Extensions/Mod\\");
    const PendingCatalog personal = MakeCatalog("p.cat", 100, "", true);
    list.ImportIndex(first, Line("a\\b.xml", "10") + "\n" + Line("c.xml", "3") + "\n");
    list.ImportIndex(second, Line("A/B.XML", "20") + "\n" + Line("c.xml", "0") + "\n" + Line("gone.xml", "0") + "\n");
    list.ImportIndex(mod, Line("a/b.xml", "7") + "\n");
    list.ImportIndex(personal, Line("Save/Quick.xml", "9") + "\n");

    const CatalogEntry* ab = list.Find("a/b.xml", false);
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->size, 20);
    EXPECT_EQ(ab->catalog, &second);
    EXPECT_EQ(list.Find("c.xml", false), nullptr);
    ASSERT_NE(list.Find("extensions/mod/a/b.xml", false), nullptr);
    EXPECT_EQ(list.Find("extensions/mod/a/b.xml", false)->catalog, &mod);
    // Personal entries are keyed in lower case like every other; only personal lookups see them.
    EXPECT_NE(list.Find("Save/Quick.xml", true), nullptr);
    EXPECT_EQ(list.Find("Save/Quick.xml", false), nullptr);
    EXPECT_EQ(list.Find("a/b.xml", true), nullptr);

    // A directory is the contiguous range of names after its lower bound.
    std::vector<std::string> names;
    for (auto it = list.LowerBound("extensions\\", false); it != list.GetEntries(false).end(); ++it)
        if (it->first.rfind("extensions\\", 0) == 0)
            names.push_back(it->first);
    EXPECT_EQ(names, std::vector<std::string>{"extensions\\mod\\a\\b.xml"});
}

// A game folder and a personal folder below a fresh temporary folder, with the file layer
// running on them; the game folder is the working directory, as for the game.
class CatalogListFiles : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/catalogtest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        game_ = root_ / "game";
        fs::create_directories(game_);
        oldDir_ = fs::current_path();
        fs::current_path(game_);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldConfig_ = old ? old : "";
        hadConfig_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);
        personal_ = FileIO::Get()->GetPersonalRoot();
    }
    void TearDown() override {
        FileIO::Destroy();   // stops the loader before the entries it may hold go
        CatalogList::Destroy();
        fs::current_path(oldDir_);
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root_);
    }

    // The file's bytes as the loader delivers them, or "<error N>".
    static std::string Load(std::string_view name, bool personal = false) {
        FileIO::RequestInfo info = FileIO::RequestInfo::FromName(name);
        info.SetPersonal(personal);
        FileIO::RequestPtr handle;
        FileIO::LoadFile(handle, info);
        FileIO::ResultData data;
        const uint32_t code = FileIO::WaitForResult(handle, &data);
        std::string text = code == FileIO::ResultSuccess
                               ? std::string(static_cast<const char*>(data.data), data.data ? data.size : 0)
                               : "<error " + std::to_string(code) + ">";
        ZynLib::FreeRequestData(data);
        return text;
    }

    fs::path root_, game_, personal_, oldDir_;
    std::string oldConfig_;
    bool hadConfig_ = false;
};

TEST_F(CatalogListFiles, GameFolderResolvesByPriority) {
    WriteCatalog(game_ / "01", {{"libraries/wares.xml", "base wares"},
                                {"textures/a.dds", "base tex"},
                                {"old.xml", "old in catalog"}});
    WriteCatalog(game_ / "02", {{"Libraries\\Wares.XML", "patched wares"},
                                {"old.xml", "", true},
                                {"textures/a-l044.dds", "language tex"}});
    WriteCatalog(game_ / "04", {{"libraries/wares.xml", "never added: 03 is missing"}});
    const fs::path mod = game_ / "extensions" / "mod";
    WriteCatalog(mod / "subst_01", {{"textures/a.dds", "substituted tex"}}, false);
    WriteCatalog(mod / "ext_01", {{"libraries/mod.xml", "mod library"}}, false);
    WriteFile(game_ / "old.xml", "loose old");
    WriteFile(game_ / "loose.xml", "loose");

    CatalogList& list = *CatalogList::Create();
    list.AddNewCatalogs("", false, "", "", false, 0, 0);
    list.AddNewCatalogs("extensions\\mod", false, "subst_", "", false, 1, 900);
    list.AddNewCatalogs("extensions\\mod", false, "ext_", "extensions\\mod\\", false, 1, 900);
    list.ImportCatalogs();

    std::vector<std::string> indexes;
    for (const PendingCatalog& catalog : list.GetCatalogs())
        indexes.push_back(catalog.indexPath);
    EXPECT_EQ(indexes, (std::vector<std::string>{"01.cat", "01_sig.cat", "02.cat", "02_sig.cat",
                                                 "extensions\\mod\\subst_01.cat", "extensions\\mod\\ext_01.cat"}));

    struct Case {
        const char* name;
        const char* data;
        bool inCatalog;
    } cases[] = {
        {"libraries/wares.xml", "patched wares", true},
        {"textures/a.dds", "substituted tex", true},       // an extension's "subst_" entry replaces the base name
        {"Extensions/Mod/Libraries/Mod.xml", "mod library", true},
        {"old.xml", "loose old", false},                    // removed from the catalogs: the loose file is read
        {"loose.xml", "loose", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.name), c.data) << c.name;
        const ZynLib::FileInfo info(c.name, false, false);
        EXPECT_TRUE(info.found) << c.name;
        EXPECT_EQ(info.catalogEntry != nullptr, c.inCatalog) << c.name;
    }
    // The language variant in a catalog wins over the plain name.
    const ZynLib::FileInfo found = FileIO::FindFile("textures/a.dds", "dds", 44, false, true, false);
    EXPECT_EQ(found.name, "textures/a-l044.dds");
    EXPECT_NE(found.catalogEntry, nullptr);
    EXPECT_EQ(Load(found.name), "language tex");
}

TEST_F(CatalogListFiles, PersonalCatalogEntriesServeOnlyPersonalLookups) {
    WriteCatalog(personal_ / "mine", {{"Save/Notes.txt", "my notes"}});
    CatalogList& list = *CatalogList::Create();
    ASSERT_TRUE(list.AddNewCatalog("mine", true, "", true, 0));
    list.ImportCatalogs();
    EXPECT_EQ(Load("save/notes.txt", true), "my notes");
    EXPECT_NE(ZynLib::FileInfo("Save/Notes.txt", true, false).catalogEntry, nullptr);
    EXPECT_FALSE(ZynLib::FileInfo("save/notes.txt", false, false).found);
    EXPECT_EQ(Load("save/notes.txt"), "<error 4>");
}

TEST_F(CatalogListFiles, SignatureCatalogIsRecordedOrItsAbsenceReported) {
    const char* kMissing = "without a corresponding signature catalog";
    struct Case {
        const char* folder;
        int32_t extension;
        bool personal;
        std::vector<const char*> remove;   // files taken away after writing the pair with signatures
        const char* alsoWrite;             // a further file beside them, or null
        bool added;
        size_t recorded;
        const char* message;   // null: nothing logged
    } cases[] = {
        {"full", 0, false, {}, nullptr, true, 2, nullptr},
        {"nosigcat", 0, false, {"01_sig.cat"}, nullptr, true, 1,
         "CatalogList::AddNewCatalog() - Loading catalog nosigcat\\01.cat without a corresponding signature catalog "
         "(missing nosigcat\\01_sig.cat)"},
        {"nosigdat", 0, false, {"01_sig.dat"}, nullptr, true, 1, "(missing nosigdat\\01_sig.dat)"},
        {"personal", 0, true, {"01_sig.cat", "01_sig.dat"}, nullptr, true, 1,
         "Loading personal catalog personal\\01.cat"},
        {"extension", 3, false, {"01_sig.cat", "01_sig.dat"}, nullptr, true, 1, nullptr},
        {"nodat", 0, false, {"01.dat"}, nullptr, false, 0, nullptr},
        // A language variant of the index must not stand in for the plain one that would be read.
        {"nocat", 0, false, {"01.cat"}, "01-l044.cat", false, 0, nullptr},
    };
    FileIO::Get()->SetLanguageId(44);
    for (const Case& c : cases) {
        const fs::path folder = (c.personal ? personal_ : game_) / c.folder;
        WriteCatalog(folder / "01", {{"a.xml", "a"}});
        for (const char* name : c.remove)
            fs::remove(folder / name);
        if (c.alsoWrite)
            WriteFile(folder / c.alsoWrite, Line("a.xml", "1") + "\n");
        TestLog::Capture capture;
        CatalogList::Destroy();
        CatalogList& list = *CatalogList::Create();
        EXPECT_EQ(list.AddNewCatalog(std::string(c.folder) + "\\01", c.personal, "", false, c.extension), c.added)
            << c.folder;
        EXPECT_EQ(list.GetCatalogs().size(), c.recorded) << c.folder;
        size_t reports = 0;
        for (const TestLog::Message& m : capture.Messages())
            reports += m.text.find(kMissing) != std::string::npos;
        EXPECT_EQ(reports, c.message ? 1u : 0u) << c.folder;
        if (c.message) {
            EXPECT_TRUE(capture.Heard(c.message)) << c.folder;
        }
    }
}

TEST_F(CatalogListFiles, NothingIsAddedOrImportedTwiceOnceEntriesExist) {
    WriteFile(game_ / "empty.cat", "");
    WriteFile(game_ / "empty.dat", "");
    WriteCatalog(game_ / "01", {{"a.xml", "a"}});
    TestLog::Capture capture;
    CatalogList& list = *CatalogList::Create();
    ASSERT_TRUE(list.AddNewCatalog("empty", false, "", false, 1));
    list.ImportCatalogs();
    // An import that produced nothing does not close the list.
    ASSERT_TRUE(list.AddNewCatalog("01", false, "", false, 0));
    list.ImportCatalogs();
    ASSERT_NE(list.Find("a.xml", false), nullptr);

    EXPECT_FALSE(list.AddNewCatalog("01", false, "", false, 0));
    EXPECT_TRUE(capture.Heard("[CatalogList::AddNewCatalog] Trying to add new catalog after catalog import"));
    list.AddNewCatalogs("", false, "", "", false, 0, 0);
    EXPECT_TRUE(capture.Heard("[CatalogList::AddNewCatalogs] Trying to add new catalogs after catalog import"));
    list.ImportCatalogs();
    EXPECT_TRUE(capture.Heard("[CatalogList::ImportCatalogs] Trying to import catalogs more than once"));
    EXPECT_EQ(list.GetCatalogs().size(), 3u);
}

TEST_F(CatalogListFiles, BrokenCatalogFilesCostOnlyTheirOwnEntries) {
    WriteCatalog(game_ / "01", {{"first.xml", "first"}});
    WriteCatalog(game_ / "02", {{"a.xml", "1234"}, {"b.xml", "567890"}, {"c.xml", "abcde"}});
    // The data file lost its end after the index was written.
    fs::resize_file(game_ / "02.dat", 7);
    TestLog::Capture capture;
    CatalogList& list = *CatalogList::Create();
    list.AddNewCatalogs("", false, "", "", false, 0, 0);
    fs::remove(game_ / "01.cat");
    list.ImportCatalogs();

    EXPECT_TRUE(capture.Heard("[CatalogList::ImportCatalogs] Could not load catalog index file 01.cat!"));
    EXPECT_EQ(list.Find("first.xml", false), nullptr);
    EXPECT_EQ(Load("a.xml"), "1234");
    EXPECT_TRUE(capture.Heard("Entry 'b.xml' in line 2 of catalog index file 02.cat runs past the end of 02.dat"));
    EXPECT_TRUE(capture.Heard("Entry 'c.xml' in line 3"));
    EXPECT_EQ(list.Find("b.xml", false), nullptr);
    EXPECT_EQ(Load("b.xml"), "<error 4>");
}

TEST_F(CatalogListFiles, DiffCatalogsFollowTheirNumberInVersionOrder) {
    const fs::path mod = game_ / "extensions" / "mod";
    WriteCatalog(mod / "ext_01", {{"a.xml", "v0"}}, false);
    WriteCatalog(mod / "ext_01_diff_v200", {{"a.xml", "v200"}}, false);
    WriteCatalog(mod / "ext_01_diff_v100", {{"a.xml", "v100"}}, false);
    WriteCatalog(mod / "ext_01_diff_v901", {{"a.xml", "above the maximum"}}, false);
    WriteCatalog(mod / "ext_01_diff_v99", {{"a.xml", "below 100"}}, false);
    WriteCatalog(mod / "ext_01_diff_vx", {{"a.xml", "no version"}}, false);
    WriteCatalog(mod / "ext_02", {{"b.xml", "b"}}, false);

    CatalogList& list = *CatalogList::Create();
    list.AddNewCatalogs("extensions\\mod\\", false, "ext_", "extensions\\mod\\", false, 1, 900);
    list.ImportCatalogs();
    std::vector<std::string> indexes;
    for (const PendingCatalog& catalog : list.GetCatalogs())
        indexes.push_back(catalog.indexPath);
    EXPECT_EQ(indexes, (std::vector<std::string>{"extensions\\mod\\ext_01.cat", "extensions\\mod\\ext_01_diff_v100.cat",
                                                 "extensions\\mod\\ext_01_diff_v200.cat", "extensions\\mod\\ext_02.cat"}));
    EXPECT_EQ(Load("extensions/mod/a.xml"), "v200");
}

}  // namespace
