#include "zynlib/io/fileio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fileiotree.h"
#include "logcapture.h"
#include "zynlib/io/cryptomanager.h"
#include "zynlib/io/fileloader.h"

namespace {

namespace fs = std::filesystem;
using TestFiles::ReadFile;
using TestFiles::ScopedEnv;
using TestFiles::Tree;
using TestFiles::WriteFile;
using ZynLib::FileInfo;
using ZynLib::FileIO;

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// --- start-up ---

TEST(FileIOInit, PersonalFolderComesFromXdgElseHomeAndIsCreatedOwnerOnly) {
    struct Case {
        const char* xdg;   // below the tree root; null: unset
        const char* home;  // below the tree root
        uint32_t id;
        const char* personal;  // below the tree root
        std::vector<const char*> created;
    } cases[] = {
        {"x", "home", 0, "x/Vorlund/Vesk/", {"x", "x/Vorlund", "x/Vorlund/Vesk"}},
        {nullptr, "home", 0, "home/.config/Vorlund/Vesk/", {"home/.config", "home/.config/Vorlund/Vesk"}},
        {"x", "home", 7, "x/Vorlund/Vesk/7/", {"x/Vorlund/Vesk", "x/Vorlund/Vesk/7"}},
    };
    for (const Case& c : cases) {
        Tree tree;
        fs::create_directories(tree.root + "/home");
        const std::string xdg = c.xdg ? tree.root + "/" + c.xdg : std::string();
        ScopedEnv xdgEnv("XDG_CONFIG_HOME", c.xdg ? xdg.c_str() : nullptr);
        const std::string home = tree.root + "/" + c.home;
        ScopedEnv homeEnv("HOME", home.c_str());

        FileIO* fileIO = tree.Start(false, nullptr, c.id);
        EXPECT_EQ(fileIO->GetPersonalRoot(), tree.root + "/" + c.personal);
        EXPECT_EQ(fileIO->GetGameRoot(), "./");
        EXPECT_TRUE(fileIO->IsInitialised());
        for (const char* folder : c.created)
            EXPECT_EQ(ModeOf(tree.root + "/" + folder), 0700u) << folder;
    }
}

TEST(FileIOInit, TheDataSigningKeyDecidesWhetherSignaturesAreChecked) {
    struct Case {
        const char* what;
        std::optional<std::string> key;   // the file's text; none: no file
        bool checking, ready;
        const char* message;
    } cases[] = {
        {"unsigned installation", std::nullopt, false, false, "File I/O: No data signing key './keys/fileio-public.pem'"},
        {"signed installation", TestFiles::TestKey::Get().PublicPem(), true, true, nullptr},
        {"broken key", "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n", true, false,
         "FileIO::Init(): Failed to decode the data signing key './keys/fileio-public.pem'"},
    };
    for (const Case& c : cases) {
        Tree tree;
        if (c.key)
            WriteFile(tree.game + FileIO::kDefaultPublicKeyFile, *c.key);
        TestLog::Capture capture;
        const bool watched = Debug::IsEnabled(Debug::Cat::FileIO);
        Debug::GetLogger()->SetCategoryEnabled(Debug::Cat::FileIO, true);
        FileIO* fileIO = tree.Start();
        Debug::GetLogger()->SetCategoryEnabled(Debug::Cat::FileIO, watched);
        EXPECT_EQ(fileIO->IsSignatureCheckingOn(), c.checking) << c.what;
        ASSERT_NE(fileIO->GetCryptoManager(), nullptr) << c.what;
        EXPECT_EQ(fileIO->GetCryptoManager()->IsReady(), c.ready) << c.what;
        if (c.message) {
            EXPECT_TRUE(capture.Heard(c.message)) << c.what;
        }
    }
}

TEST(FileIOInit, AnExistingPersonalFolderIsTakenAsItIs) {
    Tree tree;
    fs::create_directories(tree.Personal());
    fs::permissions(tree.config, fs::perms(0755));
    WriteFile(tree.Personal() + "settings.xml", "<settings/>");
    tree.Start();
    EXPECT_EQ(ModeOf(tree.config), 0755u);
    EXPECT_EQ(ReadFile(tree.Personal() + "settings.xml"), "<settings/>");
}

TEST(FileIOInitDeathTest, MissingHomeAndUnmakeableFoldersAreFatal) {
    Tree tree;
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("HOME");
            FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);
        },
        testing::ExitedWithCode(1070 % 256), "FileIO::Init\\(\\) getenv\\(XDG_CONFIG_HOME or HOME\\) FAILED");

    // A plain file where a level belongs is no folder, also at the personal folder itself.
    struct Case {
        const char* file;  // below the configuration home
        uint32_t exitCode;
    } cases[] = {{"Vorlund", 1072}, {"Vorlund/Vesk", 1073}};
    for (const Case& c : cases) {
        fs::remove_all(tree.config);
        WriteFile(tree.config + "/" + c.file, "not a folder");
        EXPECT_EXIT(
            {
                TestLog::EchoLogToStderr();
                FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);
            },
            testing::ExitedWithCode(int(c.exitCode % 256)),
            "FileIO::Init\\(\\) '.*/config/" + std::string(c.file) +
                "': Not a directory.*FileIO::Init\\(\\) Failed to create folder .*/config/" + c.file)
            << c.file;
    }
}

TEST(FileIOInit, AnEmptyOrRelativeXdgConfigHomeIsIgnored) {
    for (const char* xdg : {"", "relative/config"}) {
        Tree tree;
        ScopedEnv xdgEnv("XDG_CONFIG_HOME", xdg);
        const std::string home = tree.root + "/home";
        fs::create_directories(home);
        ScopedEnv homeEnv("HOME", home.c_str());
        FileIO* fileIO = tree.Start();
        EXPECT_EQ(fileIO->GetPersonalRoot(), home + "/.config/Vorlund/Vesk/") << "'" << xdg << "'";
        EXPECT_FALSE(fs::exists(tree.game + "relative")) << "'" << xdg << "'";
    }
}

// --- lookup ---

TEST(FileIOLookup, ProbeTellsFilesFromDirectoriesAndNeverProbesGeneratedNames) {
    Tree tree;
    tree.Start();
    fs::create_directories(tree.game + "textures");
    WriteFile(tree.game + "textures/a.dds", "dds!");
    WriteFile(tree.game + "text-clon", "x");

    FileInfo info;
    EXPECT_TRUE(FileIO::ProbeFile(info, "textures", false, false, false));
    EXPECT_FALSE(info.found);
    EXPECT_TRUE(info.directory);

    info = FileInfo();
    EXPECT_TRUE(FileIO::ProbeFile(info, "Textures/A.DDS", false, false, false));
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.size, 4u);
    EXPECT_GT(info.time, 0);

    for (const char* generated : {"text-clone42", "aktextfoo", "traildata::x"}) {
        WriteFile(tree.game + generated, "x");
        EXPECT_FALSE(FileInfo(generated, false, false).found) << generated;
    }
    EXPECT_TRUE(FileInfo("text-clon", false, false).found);
    EXPECT_FALSE(FileInfo("C:/textures/a.dds", false, false).found);
}

TEST(FileIOLookup, MissingGameFilesAreRememberedButPersonalOnesAreNot) {
    Tree tree;
    tree.Start();
    EXPECT_FALSE(FileInfo("optional.xml", false, true).found);
    EXPECT_FALSE(FileInfo("unremembered.xml", false, false).found);
    EXPECT_FALSE(FileInfo("mine.xml", true, true).found);
    WriteFile(tree.game + "optional.xml", "x");
    WriteFile(tree.game + "unremembered.xml", "x");
    WriteFile(tree.Personal() + "mine.xml", "x");
    EXPECT_FALSE(FileInfo("optional.xml", false, false).found);
    EXPECT_TRUE(FileInfo("unremembered.xml", false, false).found);
    EXPECT_TRUE(FileInfo("mine.xml", true, true).found);
}

TEST(FileIOLookup, FileInfoTriesThePreferredPlaceFirst) {
    for (const bool preferLoose : {false, true}) {
        Tree tree;
        tree.Start(preferLoose);
        tree.AddCatalog("01", {{"maps/world.xml", "catalog"}});
        tree.ImportCatalogs();
        WriteFile(tree.game + "maps/world.xml", "loose file");
        const FileInfo info("maps/world.xml", false, false);
        EXPECT_TRUE(info.found);
        EXPECT_EQ(info.extension, "xml");
        EXPECT_EQ(info.catalogEntry != nullptr, !preferLoose);
        EXPECT_EQ(info.size, preferLoose ? 10u : 7u);
    }
}

TEST(FileIOLookup, FindFileOrderIsModeThenLanguageThenExtension) {
    struct Case {
        const char* what;
        std::vector<const char*> inCatalog;
        std::vector<const char*> onDisk;  // a trailing "/" makes a directory
        bool preferLoose;
        const char* name;
        const char* extensions;
        bool alsoInCatalogs;
        const char* found;  // null: not found
        bool fromCatalog;
        uint32_t language;
    } cases[] = {
        {"catalog plain before loose language variant",
         {"textures/a.tga"},
         {"textures/a-l044.dds"},
         false,
         "textures/a.dds",
         "dds tga",
         true,
         "textures/a.tga",
         true,
         0},
        {"loose first when preferred",
         {"textures/a.tga"},
         {"textures/a-l044.dds"},
         true,
         "textures/a.dds",
         "dds tga",
         true,
         "textures/a-l044.dds",
         false,
         44},
        {"language before an earlier extension",
         {"textures/a-l044.tga", "textures/a.dds"},
         {},
         false,
         "textures/a.dds",
         "dds tga",
         true,
         "textures/a-l044.tga",
         true,
         44},
        {"own extension in the list is replaced",
         {},
         {"file.xml", "file.xml.gz"},
         false,
         "file.xml",
         "xml.gz xml",
         true,
         "file.xml.gz",
         false,
         0},
        {"own extension not in the list stays",
         {},
         {"a.b.xml", "a.xml"},
         false,
         "a.b",
         "xml",
         true,
         "a.b.xml",
         false,
         0},
        {"no list: only the name itself", {}, {"a.b", "a.b.xml"}, false, "a.b", "", true, "a.b", false, 0},
        {"no list and no extension: nothing", {}, {"noext"}, false, "noext", "", true, nullptr, false, 0},
        {"directory is no hit",
         {},
         {"textures/a.dds/", "textures/a.tga"},
         false,
         "textures/a.dds",
         "dds tga",
         true,
         "textures/a.tga",
         false,
         0},
        {"catalogs only when asked", {"x.xml"}, {}, false, "x.xml", "xml", false, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        Tree tree;
        FileIO* fileIO = tree.Start(c.preferLoose);
        fileIO->SetLanguageId(44);
        std::vector<TestFiles::CatalogFile> files;
        for (const char* path : c.inCatalog)
            files.push_back({path, "data"});
        if (!files.empty()) {
            tree.AddCatalog("01", files);
            tree.ImportCatalogs();
        }
        for (std::string path : c.onDisk) {
            if (path.back() == '/')
                fs::create_directories(tree.game + path);
            else
                WriteFile(tree.game + path, "data");
        }
        const FileInfo info = FileIO::FindFile(c.name, c.extensions, 0, false, c.alsoInCatalogs, false);
        EXPECT_EQ(info.found, c.found != nullptr) << c.what;
        if (!c.found) {
            EXPECT_EQ(info.name, c.name) << c.what;
            continue;
        }
        EXPECT_EQ(info.name, c.found) << c.what;
        EXPECT_EQ(info.catalogEntry != nullptr, c.fromCatalog) << c.what;
        EXPECT_EQ(info.language, c.language) << c.what;
        EXPECT_EQ(info.size, 4u) << c.what;
    }
}

TEST(FileIOLookup, PersonalFilesUseOnlyTheLanguageGiven) {
    Tree tree;
    tree.Start()->SetLanguageId(44);
    WriteFile(tree.Personal() + "Notes-l044.xml", "x");
    WriteFile(tree.Personal() + "Notes.xml", "x");
    EXPECT_EQ(FileIO::FindFile("Notes", "xml", 0, true, true, false).name, "Notes.xml");
    const FileInfo variant = FileIO::FindFile("Notes", "xml", 44, true, true, false);
    EXPECT_EQ(variant.name, "Notes-l044.xml");
    EXPECT_TRUE(variant.personal);
}

// --- listing ---

TEST(FileIOListing, DiskNamesMatchTheShellPatternWithoutRegardToCase) {
    Tree tree;
    tree.Start();
    for (const char* file :
         {"save/a.xml.gz", "save/B.XML.GZ", "save/notes.txt", "save/sub/c.xml.gz", "save/.hidden/d.xml.gz"})
        WriteFile(tree.Personal() + file, "x");
    using List = std::vector<std::string>;
    List names;
    ZynLib::FileSystem::ListDirectory(names, "save", "*.xml.gz", false, false, true, true, true, false);
    EXPECT_EQ(Sorted(names), (List{"B.XML.GZ", "a.xml.gz"}));
    ZynLib::FileSystem::ListDirectory(names, "save", "*.xml.gz", true, false, true, true, true, false);
    EXPECT_EQ(Sorted(names), (List{"B.XML.GZ", "a.xml.gz", "sub/c.xml.gz"}));
    ZynLib::FileSystem::ListDirectory(names, "save", "*.*", false, true, true, true, true, false);
    EXPECT_EQ(names, (List{"sub"}));
    ZynLib::FileSystem::ListDirectory(names, "missing", "", true, false, true, true, true, false);
    EXPECT_TRUE(names.empty());
}

TEST(FileIOListing, CatalogNamesMatchNameAndExtensionPatternsSeparately) {
    Tree tree;
    tree.Start();
    tree.AddCatalog("01", {{"libraries/wares.xml", "w"},
                           {"libraries/wares.xml.gz", "g"},
                           {"libraries/readme", "r"},
                           {"libraries/sub/x.xml", "x"},
                           {"libraries/sub/deeper/y.xml", "y"},
                           {"other/z.xml", "z"}});
    tree.AddCatalog("02", {{"libraries/fromextension.xml", "e"}}, 1);
    tree.ImportCatalogs();
    struct Case {
        const char* directory;
        const char* pattern;
        bool recursive;
        bool directoriesOnly;
        bool extensions;
        std::vector<std::string> names;
    } cases[] = {
        {"libraries", "*.xml", false, false, false, {"wares.xml"}},
        {"Libraries/", "*.xml", false, false, true, {"fromextension.xml", "wares.xml"}},
        {"libraries", "*", false, false, false, {"readme"}},
        {"libraries", "wa*.x*", false, false, false, {"wares.xml"}},
        {"libraries", "*.xml", true, false, false, {"sub\\deeper\\y.xml", "sub\\x.xml", "wares.xml"}},
        {"libraries", "*", false, true, false, {"sub"}},
        {"libraries", "*", true, true, false, {"sub", "sub\\deeper"}},
        {"",
         "*.xml",
         true,
         false,
         false,
         {"libraries\\sub\\deeper\\y.xml", "libraries\\sub\\x.xml", "libraries\\wares.xml", "other\\z.xml"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        ZynLib::FileSystem::ListDirectory(names, c.directory, c.pattern, c.recursive, c.directoriesOnly, false, true,
                                          true, c.extensions);
        // The disk part lists the catalogs' own files in the game root.
        std::erase_if(names, [](const std::string& name) { return name.ends_with(".cat") || name.ends_with(".dat"); });
        EXPECT_EQ(Sorted(names), c.names) << c.directory << " " << c.pattern;
    }
}

TEST(FileIOListing, FolderLinksBackUpTheTreeDoNotRecurseForEver) {
    Tree tree;
    tree.Start();
    WriteFile(tree.game + "loop/file.txt", "x");
    fs::create_directory_symlink(".", tree.game + "loop/self");
    fs::create_directory_symlink("..", tree.game + "loop/up");
    std::vector<std::string> names;
    ZynLib::FileSystem::ListDirectory(names, "loop", "*.txt", true, false, false, false, true, false);
    EXPECT_EQ(names, (std::vector<std::string>{"file.txt"}));
}

TEST(FileIOListing, NamePatternsMatchWholeTextsOrPrefixes) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"", "", true},      {"a", "", false},     {"abc", "ab*", true}, {"ab", "ab*", true},
        {"a", "ab*", false}, {"abc", "abc", true}, {"a*c", "a*c", true}, {"abc", "a*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZynLib::MatchNamePattern(c.text, c.pattern), c.matches) << c.text << " " << c.pattern;
}

// --- file operations ---

TEST(FileIOOperations, MakeRenameAndRemoveReportFailuresWithThePath) {
    Tree tree;
    const FileIO* fileIO = tree.Start();
    TestLog::Capture capture;

    EXPECT_TRUE(fileIO->MakeDir("Save", true));
    EXPECT_EQ(ModeOf(tree.Personal() + "Save"), 0700u);
    EXPECT_TRUE(fileIO->MakeDir("Save", true));
    WriteFile(tree.Personal() + "plain", "x");
    EXPECT_FALSE(fileIO->MakeDir("plain", true));
    EXPECT_TRUE(capture.Heard("MakeDir() cannot create '" + tree.Personal() + "plain'! err 17 'File exists'"));

    WriteFile(tree.Personal() + "Save/a.xml", "a");
    EXPECT_TRUE(fileIO->RenameFile("Save/a.xml", "Save/b.xml", true, 0));
    EXPECT_EQ(ReadFile(tree.Personal() + "Save/b.xml"), "a");
    EXPECT_FALSE(fileIO->RenameFile("Save/a.xml", "Save/c.xml", true, 200));
    EXPECT_TRUE(capture.Heard("RenameFile() cannot rename '" + tree.Personal() + "Save/a.xml' to '" + tree.Personal() +
                              "Save/c.xml'! Error 2 'No such file or directory'"));

    EXPECT_TRUE(fileIO->RemoveFile("Save/b.xml", true, 0));
    EXPECT_FALSE(fs::exists(tree.Personal() + "Save/b.xml"));
    const size_t before = capture.Messages().size();
    EXPECT_TRUE(fileIO->RemoveFile("Save/never.xml", true, 0));
    EXPECT_EQ(capture.Messages().size(), before);
}

TEST(FileIOOperations, OpenForWritingCreatesOrAppends) {
    Tree tree;
    const FileIO* fileIO = tree.Start();
    for (const bool append : {false, true}) {
        FILE* file = fileIO->FOpenForWriting("Log.txt", append, false, true, 0);
        ASSERT_NE(file, nullptr);
        std::fputs("line\n", file);
        std::fclose(file);
    }
    EXPECT_EQ(ReadFile(tree.Personal() + "Log.txt"), "line\nline\n");

    TestLog::Capture capture;
    EXPECT_EQ(fileIO->FOpenForWriting("nofolder/x.txt", false, true, true, 100), nullptr);
    EXPECT_TRUE(capture.Heard("FOpenForWriting(nofolder/x.txt): Error 2 'No such file or directory'"));
}

TEST(FileIOOperations, RemoveDirTakesTheTreeButNotWhatLinksPointAt) {
    Tree tree;
    const FileIO* fileIO = tree.Start();
    const std::string outside = tree.root + "/outside";
    WriteFile(outside + "/precious.txt", "keep");
    WriteFile(tree.Personal() + "old/a.txt", "a");
    WriteFile(tree.Personal() + "old/sub/b.txt", "b");
    fs::create_directory_symlink(outside, tree.Personal() + "old/sub/link");

    TestLog::Capture capture;
    EXPECT_FALSE(fileIO->RemoveDir("old", true, false, 0));
    EXPECT_TRUE(capture.Heard("RemoveDir() cannot delete '" + tree.Personal() + "old'! Error 39"));
    EXPECT_TRUE(fs::exists(tree.Personal() + "old/a.txt"));

    EXPECT_TRUE(fileIO->RemoveDir("old", true, true, 0));
    EXPECT_FALSE(fs::exists(tree.Personal() + "old"));
    EXPECT_EQ(ReadFile(outside + "/precious.txt"), "keep");
    fs::create_directory_symlink(outside, tree.Personal() + "linked");
    EXPECT_FALSE(fileIO->RemoveDir("linked/", true, true, 0));
    EXPECT_EQ(ReadFile(outside + "/precious.txt"), "keep");
    EXPECT_TRUE(fileIO->RemoveDir("old", true, true, 0));
}

// --- request descriptions ---

TEST(FileIORequestInfo, BuildersSetTheFlagsTheirNamesAndPlacesNeed) {
    struct NameCase {
        const char* name;
        uint32_t flags;
    } names[] = {{"a.gz", FileIO::Gzip}, {"a.pck", FileIO::Gzip}, {"a.GZ", 0}, {"a.xml", 0}, {"gz", 0}};
    for (const NameCase& c : names)
        EXPECT_EQ(FileIO::RequestInfo::FromName(c.name).flags, c.flags) << c.name;

    const char data[] = "abc";
    const FileIO::RequestInfo save = FileIO::RequestInfo::ForSave("save/q.xml.gz", data, 3);
    EXPECT_EQ(save.flags, FileIO::Gzip | FileIO::Write | FileIO::Personal);
    EXPECT_EQ(save.source, data);
    EXPECT_EQ(save.size, 3u);

    // Without a file layer no signature checking is on.
    struct ModeCase {
        uint32_t mode;
        uint32_t withChecking;
        uint32_t withoutChecking;
    } modes[] = {
        {0, 0, 0},
        {1, FileIO::Verify, FileIO::Verify},
        {2, FileIO::Verify | FileIO::TolerateModified, FileIO::Verify | FileIO::TolerateModified},
        {3, FileIO::Verify, 0},
        {4, FileIO::Verify | FileIO::TolerateModified, FileIO::TolerateModified},
    };
    for (const ModeCase& c : modes) {
        FileIO::RequestInfo info;
        info.flags = FileIO::Verify | FileIO::TolerateModified | FileIO::Gzip;
        EXPECT_EQ(info.SetSignatureMode(c.mode).flags, c.withoutChecking | FileIO::Gzip) << c.mode;
    }
    Tree tree;
    WriteFile(tree.game + FileIO::kDefaultPublicKeyFile, TestFiles::TestKey::Get().PublicPem());
    tree.Start();
    for (const ModeCase& c : modes) {
        FileIO::RequestInfo info;
        EXPECT_EQ(info.SetSignatureMode(c.mode).flags, c.withChecking) << c.mode;
    }

    WriteFile(tree.Personal() + "Settings.xml.gz", "x");
    const FileIO::RequestInfo lookup = FileIO::MakeLookupRequest("Settings", "xml.gz xml", true, 3);
    EXPECT_EQ(lookup.name, "Settings.xml.gz");
    EXPECT_EQ(lookup.flags, FileIO::Gzip | FileIO::Personal | FileIO::Verify);
    FileInfo game;
    game.name = "libraries/wares.xml";
    EXPECT_EQ(FileIO::RequestInfo::FromFileInfo(game).flags, FileIO::Verify);
}

// --- beta builds ---

TEST(FileIOBeta, BetaBuildIsAskedOncePerFileLayer) {
    EXPECT_FALSE(FileIO::IsBetaBuild());
    {
        Tree tree;
        tree.Start();
        EXPECT_FALSE(FileIO::IsBetaBuild());
        WriteFile(tree.game + "beta.dat", "");
        EXPECT_FALSE(FileIO::IsBetaBuild());
        TestLog::Capture capture;
        ZynLib::ReportErrorOrFail("something odd", 42);
        EXPECT_TRUE(capture.Heard("something odd"));
    }
    Tree tree;
    WriteFile(tree.game + "beta.dat", "");
    tree.Start();
    EXPECT_TRUE(FileIO::IsBetaBuild());
}

TEST(FileIOBetaDeathTest, ReportedErrorsAreFatalInABetaBuild) {
    Tree tree;
    WriteFile(tree.game + "beta.dat", "");
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            tree.Start();
            ZynLib::ReportErrorOrFail("something odd", 42);
        },
        testing::ExitedWithCode(42), "something odd");
}

}  // namespace
