// Index files: import (case folding, merged names, dropped entries, bad files), exact and
// wildcard lookups with the cache of resolved names, and the mouse-cursor library.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fileiotree.h"
#include "logcapture.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/xml/index.h"
#include "zynlib/assets/mousecursors.h"
#include "zynlib/xml/xmlmanager.h"

namespace fs = std::filesystem;

namespace {

// A game folder (the working directory) in a fresh temporary directory, with the file
// layer and the XML manager running on it.
class IndexTest : public testing::Test {
protected:
    void SetUp() override {
        tree_ = std::make_unique<TestFiles::Tree>();
        root_ = tree_->root;
        CryptoSession::Create();
        tree_->Start();
        XMLManager::Create();
    }
    void TearDown() override {
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        tree_.reset();
    }

    // Writes `text` as the data file `name` (without extension) of the game folder.
    void WriteGame(const std::string& name, const std::string& text) {
        const fs::path path = root_ / "game" / (name + ".xml");
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A fresh file name per call: the file layer remembers game files it found missing.
    Index LoadIndexFromText(const std::string& text, std::string_view prefix = {}) {
        const std::string name = "index/fixture" + std::to_string(files_++);
        WriteGame(name, text);
        Index index;
        EXPECT_TRUE(index.Import(name.c_str(), prefix)) << text;
        return index;
    }

    std::unique_ptr<TestFiles::Tree> tree_;   // game and personal folder, removed in TearDown
    fs::path root_;
    int files_ = 0;
};

size_t CountHeard(TestLog::Capture& capture, const std::string& needle) {
    size_t count = 0;
    for (const TestLog::Message& m : capture.Messages())
        count += m.text.find(needle) != std::string::npos;
    return count;
}

std::string Dump(const Index& index) {
    std::string out;
    for (const Index::Entry& e : index.GetEntries())
        out += e.name + "=" + e.value + ";";
    return out;
}

TEST_F(IndexTest, ImportFoldsCaseMergesNamesAndDropsNamelessEntries) {
    const Index index = LoadIndexFromText(R"(<index>
        <entry name="Ship_S_1" value="Assets\Ships\S1"/>
        <entry name="station" value="assets\stations\base"/>
        <entry value="assets\orphan"/>
        <entry name="novalue"/>
        <comment name="not_an_entry" value="ignored"/>
        <entry name="SHIP_s_1" value="assets\ships\S1_Second"/>
    </index>)",
                                          "prefix\\");
    ASSERT_EQ(index.GetEntries().size(), 3u) << Dump(index);
    for (size_t i = 1; i < index.GetEntries().size(); ++i)
        EXPECT_LT(index.GetEntries()[i - 1].hash, index.GetEntries()[i].hash);

    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"ship_s_1", "prefix\\assets\\ships\\s1_second"},  // the later line wins, the name stays
        {"station", "prefix\\assets\\stations\\base"},
        {"novalue", ""},                                    // kept; no prefix on an empty value
    };
    for (const Case& c : cases) {
        const auto& entries = index.GetEntries();
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const Index::Entry& e) { return e.name == c.name; });
        ASSERT_NE(found, entries.end()) << c.name;
        EXPECT_EQ(found->value, c.value) << c.name;
        EXPECT_EQ(found->hash, ZynLib::SimpleHashString(c.name).GetHash()) << c.name;
        EXPECT_EQ(found->extension, 0) << c.name;
    }
}

TEST_F(IndexTest, BadFilesAreReportedAndKeepTheEntriesOfTheLastImport) {
    WriteGame("index/good", R"(<index><entry name="kept" value="a\b"/></index>)");
    struct Case {
        const char* content;  // null: no file
        const char* message;
    } cases[] = {
        {nullptr, "Index::Import(): Error loading from XML file 'index/bad0'"},
        {R"(<entries><entry name="x" value="y"/></entries>)",
         "Index::Import(): Invalid index: file 'index/bad1' is not an index"},
        {R"(<index><entry name="x" value="y"></index>)", "Index::Import(): Error loading from XML file 'index/bad2'"},
    };
    int number = 0;
    for (const Case& c : cases) {
        Index index;
        ASSERT_TRUE(index.Import("index/good"));
        const std::string name = "index/bad" + std::to_string(number++);
        if (c.content)
            WriteGame(name, c.content);
        TestLog::Capture capture;
        EXPECT_FALSE(index.Import(name.c_str())) << name;
        EXPECT_TRUE(capture.Heard(c.message)) << name;
        EXPECT_EQ(Dump(index), "kept=a\\b;") << name;
        EXPECT_EQ(index.GetFileName(), "index/good") << name;
    }
}

TEST_F(IndexTest, ExactEntriesWinOverTheLongestWildcard) {
    Index index = LoadIndexFromText(R"(<index>
        <entry name="ship_*" value="assets\ships\generic"/>
        <entry name="ship_s_1" value="assets\ships\s1"/>
        <entry name="abc*" value="three"/>
        <entry name="ab*" value="two"/>
        <entry name="*" value="anything"/>
    </index>)");
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"ship_s_1", "assets\\ships\\s1"},
        {"ship_m_2", "assets\\ships\\generic"},
        {"abcd", "three"},
        {"abx", "two"},
        {"abc", "two"},  // "abc" itself tries "ab*" first: a pattern is never the whole name
        {"station_1", "anything"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.Lookup(c.name).value, c.value) << c.name;
    EXPECT_EQ(index.GetResolvedCount(), 0u) << "values without '*' cache nothing";
    EXPECT_EQ(&index.Lookup(""), &Index::GetEmptyEntry());
}

TEST_F(IndexTest, MissesAnswerTheEmptyEntry) {
    Index index = LoadIndexFromText(R"(<index><entry name="ab*" value="two"/></index>)");
    for (const char* name : {"a", "b", "xab", ""})
        EXPECT_EQ(&index.Lookup(name), &Index::GetEmptyEntry()) << name;
    EXPECT_EQ(Index::GetEmptyEntry().hash, ZynLib::kEmptyNameHash);
    EXPECT_TRUE(Index::GetEmptyEntry().value.empty());
}

TEST_F(IndexTest, WildcardPathsAreResolvedOnceAndCachedAsExactEntries) {
    Index index = LoadIndexFromText(R"(<index>
        <entry name="abc*" value="assets\abc\*"/>
        <entry name="odd*" value="assets\*\odd"/>
    </index>)");
    const Index::Entry& resolved = index.Lookup("abcdef");
    EXPECT_EQ(resolved.value, "assets\\abc\\def");
    EXPECT_EQ(resolved.name, "abcdef");
    EXPECT_EQ(resolved.hash, ZynLib::SimpleHashString("abcdef").GetHash());
    EXPECT_EQ(resolved.extension, 0);
    EXPECT_EQ(index.GetResolvedCount(), 1u);

    // The second lookup finds the kept entry, at the same address, and adds nothing.
    EXPECT_EQ(&index.Lookup("abcdef"), &resolved);
    EXPECT_EQ(index.Lookup("abc").value, "");  // "ab*" and "a*" are not there
    EXPECT_EQ(index.Lookup("abcx").value, "assets\\abc\\x");
    EXPECT_EQ(index.GetResolvedCount(), 2u);
    EXPECT_EQ(resolved.value, "assets\\abc\\def") << "later resolutions leave earlier answers alone";
    // Asked not to keep it, a lookup answers the resolution and leaves the index as it was.
    EXPECT_EQ(index.LookupWithoutKeeping("abcyz").value, "assets\\abc\\yz");
    EXPECT_EQ(index.GetResolvedCount(), 2u);

    // A "*" inside the path is no template: the wildcard entry answers itself.
    EXPECT_EQ(index.Lookup("oddity").value, "assets\\*\\odd");
    EXPECT_EQ(index.GetResolvedCount(), 2u);
}

TEST_F(IndexTest, ReimportStartsFromTheFileAgain) {
    WriteGame("index/macros", R"(<index><entry name="m_*" value="macros\*"/></index>)");
    Index index;
    ASSERT_TRUE(index.Import("index/macros"));
    index.Lookup("m_one");
    index.Lookup("m_two");
    EXPECT_EQ(index.GetResolvedCount(), 2u);
    ASSERT_TRUE(index.Import("index/macros"));
    EXPECT_EQ(Dump(index), "m_*=macros\\*;");
    EXPECT_EQ(index.GetResolvedCount(), 0u);
}

TEST_F(IndexTest, PathsOutsideTheGameFolderAreRefusedOnImport) {
    TestLog::Capture capture;
    const Index index = LoadIndexFromText(R"(<index>
        <entry name="up" value="..\..\etc\passwd"/>
        <entry name="inner" value="assets\ships\..\..\..\x"/>
        <entry name="slash" value="/etc/shadow"/>
        <entry name="drive" value="c:\ships\x"/>
        <entry name="kept" value="assets\ships\s1"/>
    </index>)");
    EXPECT_EQ(Dump(index), "kept=assets\\ships\\s1;");
    for (const char* name : {"'up'", "'inner'", "'slash'", "'drive'"})
        EXPECT_TRUE(capture.Heard(std::string("Index::Import(): Entry ") + name)) << name;
}

TEST_F(IndexTest, DuplicateNamesMergeAsOneByOneInsertionWould) {
    // 200 names, each written three times in shuffled order: the first keeps its place and
    // name, the last its path, whatever the hashes.
    std::string text = "<index>";
    std::vector<int> order;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 200; ++i)
            order.push_back(i * 3 + round);
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<int> lastRound(200, -1);
    for (int code : order) {
        const int i = code / 3;
        text += "<entry name=\"N" + std::to_string(i) + "\" value=\"p" + std::to_string(code % 3) + "\"/>";
        lastRound[size_t(i)] = code % 3;
    }
    text += "</index>";
    const Index index = LoadIndexFromText(text);
    ASSERT_EQ(index.GetEntries().size(), 200u);
    for (size_t i = 1; i < index.GetEntries().size(); ++i)
        EXPECT_LT(index.GetEntries()[i - 1].hash, index.GetEntries()[i].hash);
    for (const Index::Entry& e : index.GetEntries()) {
        const int i = std::stoi(e.name.substr(1));
        EXPECT_EQ(e.value, "p" + std::to_string(lastRound[size_t(i)])) << e.name;
    }
}

TEST_F(IndexTest, PatternLookupsTakeOnlyPlainLowerCaseNames) {
    Index index = LoadIndexFromText(R"(<index><entry name="ship_*" value="assets\ships\*"/></index>)");
    struct Case {
        std::string name;
        const char* value;
    } cases[] = {
        {"ship_s_1", "assets\\ships\\s_1"},
        {"ship_../../x", ""},
        {"ship_..", ""},
        {"ship_a/b", ""},
        {"ship_a\\b", ""},
        {std::string("ship_a\0b", 8), ""},
        {"ship_S_1", ""},      // names are lower case: another spelling would be another file
        {"ship_a.xml", ""},
        {"ship_a-b", ""},
        {"ship_%2e%2e", ""},
    };
    TestLog::Capture capture;
    for (const Case& c : cases)
        EXPECT_EQ(index.Lookup(c.name).value, c.value) << c.name;
    EXPECT_EQ(index.GetResolvedCount(), 1u) << "refused names are not kept";
    EXPECT_EQ(CountHeard(capture, "Index::Lookup(): Refusing"), 9u);
}

TEST_F(IndexTest, ResolvedNamesAreBoundedAndAnsweredWhenTheCacheIsFull) {
    Index index = LoadIndexFromText(R"(<index><entry name="m_*" value="macros\*"/></index>)");
    TestLog::Capture capture;
    for (size_t i = 0; i < Index::kMaxResolved + 50; ++i) {
        const std::string name = "m_" + std::to_string(i);
        ASSERT_EQ(index.Lookup(name).value, "macros\\" + std::to_string(i)) << name;
    }
    EXPECT_EQ(index.GetResolvedCount(), Index::kMaxResolved);
    EXPECT_EQ(CountHeard(capture, "later ones are not kept"), 1u);
}

TEST_F(IndexTest, ConcurrentPatternLookupsAgreeAndKeepEachNameOnce) {
    Index index = LoadIndexFromText(R"(<index>
        <entry name="m_*" value="macros\*"/>
        <entry name="exact" value="x"/>
    </index>)");
    constexpr int kThreads = 6;
    constexpr int kNames = 400;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&index, &wrong, t] {
            for (int i = 0; i < kNames; ++i) {
                const int n = (i * 7 + t * 13) % kNames;
                const Index::Entry& e = index.Lookup("m_" + std::to_string(n));
                if (e.value != "macros\\" + std::to_string(n) || index.Lookup("exact").value != "x")
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(index.GetResolvedCount(), size_t(kNames));
}

TEST_F(IndexTest, BadIndexFilesEndTheProgramWhenTheyMustExist) {
    WriteGame("index/notanindex", R"(<entries/>)");
    WriteGame("index/broken", R"(<index><entry name="x">)");
    struct Case {
        const char* file;
        uint32_t code;
        const char* message;
    } cases[] = {
        {"index/notanindex", Index::kExitNotAnIndex, "FATAL ERROR .*Index::Import\\(\\): Invalid index: file 'index/notanindex' is not an index"},
        {"index/broken", Index::kExitLoadFailed, "Index::Import\\(\\): Error loading from XML file 'index/broken'"},
        {"index/missing", Index::kExitLoadFailed, "Index::Import\\(\\): Error loading from XML file 'index/missing'"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                TestLog::EchoLogToStderr();
                Index index;
                index.Import(c.file, {}, Index::OnFailure::Exit);
            },
            testing::ExitedWithCode(int(c.code & 0xFF)), c.message)
            << c.file;
}

TEST_F(IndexTest, TheBundledCursorIndexImportsWhole) {
    // VESK_TEST_DATA is tests/zynlib/data; the bundled content sits beside tests/.
    const fs::path content = fs::path(VESK_TEST_DATA).parent_path().parent_path().parent_path() / "content";
    fs::create_directories(root_ / "game" / "libraries");
    fs::copy_file(content / "libraries" / "mousecursors.xml", root_ / "game" / "libraries" / "mousecursors.xml");
    TestLog::Capture capture;
    Index index;
    ASSERT_TRUE(index.Import("libraries/mousecursors"));
    EXPECT_EQ(index.GetEntries().size(), 2u);
    EXPECT_EQ(index.Lookup("cursor").value, "cursors\\cursor");
    EXPECT_EQ(index.Lookup("flyto").value, "cursors\\flyto");
    EXPECT_FALSE(capture.Heard("is not recognized in lookup")) << "every element and attribute is known";
}

// The cursor reader of the input system and the platform's cursor calls, faked: files
// under "cursors\missing" do not exist, and a made cursor is a slot of `made`.
struct FakeCursors {
    static SDL_Surface* Read(const char* path, int& hotX, int& hotY, bool) {
        paths.push_back(path);
        if (std::string(path).find("missing") != std::string::npos)
            return nullptr;
        hotX = 1;
        hotY = 2;
        return SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    }
    static SDL_Cursor* Make(SDL_Surface* image, int hotX, int hotY) {
        if (!image || hotX != 1 || hotY != 2 || live >= 8)
            return nullptr;
        return reinterpret_cast<SDL_Cursor*>(&made[live++]);
    }
    static void Free(SDL_Cursor*) { --live; }

    static inline std::vector<std::string> paths;
    static inline int live = 0;
    static inline uint64_t made[8] = {};
};

TEST_F(IndexTest, MouseCursorsLoadEveryReadableCursorOfTheIndex) {
    WriteGame("libraries/mousecursors", R"(<index>
        <entry name="Arrow" value="Cursors\Arrow"/>
        <entry name="broken" value="cursors\missing"/>
        <entry name="hand" value="cursors\hand"/>
        <entry name="empty"/>
    </index>)");
    FakeCursors::paths.clear();
    {
        TestLog::Capture capture;
        MouseCursors cursors(&FakeCursors::Read, &FakeCursors::Make, &FakeCursors::Free);
        EXPECT_TRUE(cursors.Load("libraries/mousecursors"));
        EXPECT_EQ(cursors.GetCount(), 2u);
        EXPECT_NE(cursors.Find("arrow"), nullptr);
        EXPECT_NE(cursors.Find("hand"), nullptr);
        EXPECT_EQ(cursors.Find("broken"), nullptr);
        EXPECT_EQ(cursors.Find("empty"), nullptr);
        EXPECT_TRUE(capture.Heard("Failed to load mouse cursor 'broken' from file cursors\\missing.cur"));
        EXPECT_EQ(FakeCursors::paths.size(), 3u);  // the entry without a value is not read

        // A second load keeps the cursors already held and reads only the new names.
        SDL_Cursor* arrow = cursors.Find("arrow");
        WriteGame("libraries/morecursors",
                  R"(<index><entry name="arrow" value="cursors\other"/><entry name="text" value="cursors\text"/></index>)");
        FakeCursors::paths.clear();
        EXPECT_TRUE(cursors.Load("libraries/morecursors"));
        EXPECT_EQ(cursors.GetCount(), 3u);
        EXPECT_EQ(cursors.Find("arrow"), arrow);
        EXPECT_EQ(FakeCursors::paths, std::vector<std::string>{"cursors\\text.cur"});

        // A bad index loads nothing and says why.
        EXPECT_FALSE(cursors.Load("libraries/nocursors"));
        EXPECT_EQ(cursors.GetCount(), 3u);
        EXPECT_TRUE(capture.Heard("Index::Import(): Error loading from XML file 'libraries/nocursors'"));
        EXPECT_EQ(FakeCursors::live, 3);
    }
    EXPECT_EQ(FakeCursors::live, 0) << "every cursor is freed with the library";
}

TEST_F(IndexTest, MouseCursorsThatThePlatformCannotMakeAreSkipped) {
    // SDL's headless video driver makes no cursors: each one is reported, none kept.
    WriteGame("libraries/mousecursors", R"(<index><entry name="arrow" value="cursors\arrow"/></index>)");
    TestLog::Capture capture;
    MouseCursors cursors(&FakeCursors::Read);
    EXPECT_TRUE(cursors.Load("libraries/mousecursors"));
    EXPECT_EQ(cursors.GetCount(), 0u);
    EXPECT_TRUE(capture.Heard("Failed to load mouse cursor 'arrow' from file cursors\\arrow.cur"));
}

TEST_F(IndexTest, MouseCursorEntriesOutsideTheirFolderAreRefused) {
    // Extensions add entries: none may name a file outside the folder it is read from.
    WriteGame("libraries/mousecursors", R"(<index>
        <entry name="up" value="..\..\etc\passwd"/>
        <entry name="deep" value="cursors\..\..\secret"/>
        <entry name="root" value="/etc/shadow"/>
        <entry name="drive" value="c:\cursors\x"/>
        <entry name="inside" value="cursors\hand"/>
    </index>)");
    FakeCursors::paths.clear();
    TestLog::Capture capture;
    MouseCursors cursors(&FakeCursors::Read, &FakeCursors::Make, &FakeCursors::Free);
    EXPECT_TRUE(cursors.Load("libraries/mousecursors"));
    EXPECT_EQ(FakeCursors::paths, std::vector<std::string>{"cursors\\hand.cur"});
    EXPECT_NE(cursors.Find("inside"), nullptr);
    for (const char* name : {"'up'", "'deep'", "'root'", "'drive'"})
        EXPECT_TRUE(capture.Heard(std::string("Index::Import(): Entry ") + name)) << name;
}

}  // namespace
