#include "zynlib/text/pathname.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileiotree.h"
#include "logcapture.h"
#include "zynlib/io/fileio.h"

namespace {

using ZynLib::GetRelativeCanonicalPathName;

TEST(PathName, CanonicalFormResolvesSeparatorsCaseAndParentSteps) {
    struct Case {
        std::string name;
        bool keepCase;
        std::string canonical;
        bool logsIllegalParent;
    } cases[] = {
        {"Data/Textures/Ship.DDS", false, "data\\textures\\ship.dds", false},
        {"Data/Textures/Ship.DDS", true, "Data\\Textures\\Ship.DDS", false},
        {"//a///b", false, "a\\b", false},
        {"a/./b", false, "a\\.\\b", false},
        {"a/b/../../c", false, "c", false},
        {"a/../../b", false, "b", true},
        {"a\\b\\..", false, "a", false},
        {"x\\..", false, "", false},
        {"\\..", false, "", true},
        {"..", false, "", true},
        {"../x", false, "x", true},
        {"...\\x", false, "...\\x", false},
        {"C:\\x", false, "INVALID.FILENAME", false},
        {"a:b", true, "INVALID.FILENAME", false},
        // A zero byte would cut the path short at the system call: "..\0x" would open "..".
        {std::string("..\0x", 4), false, "INVALID.FILENAME", false},
        {"\xC3\x84Ship/\xC3\xA4", false, "\xC3\x84ship\\\xC3\xA4", false},
        {"////", false, "", false},
        // Longer than the lookups' stack form holds.
        {"A/" + std::string(300, 'B') + "//c", false, "a\\" + std::string(300, 'b') + "\\c", false},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        EXPECT_EQ(GetRelativeCanonicalPathName(c.name, c.keepCase), c.canonical) << c.name;
        // The allocation-free form of the lookups gives the same text.
        EXPECT_EQ(ZynLib::CanonicalPathName(c.name, c.keepCase).View(), c.canonical) << c.name;
        EXPECT_EQ(capture.Heard("GetRelativeCanonicalPathName() Illegal '..' in"), c.logsIllegalParent) << c.name;
    }
}

// Every combination of a few components and separators: whatever the data says, the
// canonical name stays below its root and is stable.
TEST(PathName, NoNameLeavesItsRoot) {
    const std::vector<std::string> pieces = {"a", "..", ".", "/", "\\", "B"};
    Debug::PlatformDebugListener& console = Debug::GetLogger()->GetPlatformListener();
    const bool wasEnabled = console.enabled;
    console.enabled = false;
    std::vector<size_t> digits(6, 0);
    for (;;) {
        std::string name;
        for (size_t d : digits)
            name += pieces[d];
        const std::string canonical = GetRelativeCanonicalPathName(name, false);
        EXPECT_TRUE(canonical.empty() || canonical.front() != '\\') << name;
        EXPECT_EQ(canonical.find("\\\\"), std::string::npos) << name;
        size_t start = 0;
        while (start <= canonical.size()) {
            size_t end = canonical.find('\\', start);
            if (end == std::string::npos)
                end = canonical.size();
            ASSERT_NE(canonical.substr(start, end - start), "..") << name << " -> " << canonical;
            start = end + 1;
        }
        EXPECT_EQ(GetRelativeCanonicalPathName(canonical, false), canonical) << name;
        EXPECT_EQ(ZynLib::CanonicalPathName(name, false).View(), canonical) << name;
        size_t i = 0;
        while (i < digits.size() && ++digits[i] == pieces.size())
            digits[i++] = 0;
        if (i == digits.size())
            break;
    }
    console.enabled = wasEnabled;
}

TEST(PathName, FullPathsJoinTheRootAndRevertToTheRelativeName) {
    TestFiles::Tree tree;
    const ZynLib::FileIO* fileIO = tree.Start();
    EXPECT_EQ(fileIO->GetFullPath("Libraries\\Wares.XML", false), "./libraries/wares.xml");
    EXPECT_EQ(fileIO->GetFullPath("Save/Quick.xml", true), tree.Personal() + "Save/Quick.xml");

    TestLog::Capture capture;
    EXPECT_EQ(fileIO->RevertCanonicalPathName("./libraries/wares.xml", false), "libraries/wares.xml");
    EXPECT_EQ(fileIO->RevertCanonicalPathName(tree.Personal() + "Save/Quick.xml", true), "Save/Quick.xml");
    EXPECT_FALSE(capture.Heard("not properly canonicalized"));
    EXPECT_EQ(fileIO->RevertCanonicalPathName("/elsewhere/x", false), "/elsewhere/x");
    EXPECT_TRUE(capture.Heard(
        "FileIO::RevertCanonicalPathName() - Specified path '/elsewhere/x' is not properly canonicalized. Fall back "
        "to return the canonicalpath."));
}

TEST(PathName, FileNameAndDirectoryPartsSplitAtTheLastSeparator) {
    struct Case {
        const char* path;
        const char* file;
        const char* directory;
    } cases[] = {
        {"a/b\\c.xml", "c.xml", "a/b"},
        {"a\\b/c", "c", "a\\b"},
        {"plain", "plain", ""},
        {"dir/", "", "dir"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZynLib::GetFileNamePart(c.path), c.file) << c.path;
        EXPECT_EQ(ZynLib::GetDirectoryPart(c.path), c.directory) << c.path;
    }
}

TEST(PathName, DateTimeTextIsEmptyAndLoggedWhenItDoesNotFit) {
    TestLog::Capture capture;
    // Mid-year, so no time zone moves it into another year.
    EXPECT_EQ(ZynLib::FormatDateTime("%Y", 15552000), "1970");
    EXPECT_EQ(ZynLib::FormatDateTime("", 0), "");
    EXPECT_FALSE(capture.Heard("Date/time format string"));
    EXPECT_FALSE(ZynLib::FormatDateTime("%Y", 0).empty());

    const std::string tooLong(200, 'x');
    EXPECT_EQ(ZynLib::FormatDateTime(tooLong.c_str(), 0), "");
    EXPECT_TRUE(capture.Heard("Date/time format string is invalid or too long: '" + tooLong + "'"));
    EXPECT_EQ(ZynLib::FormatDateTime(std::string(199, 'x').c_str(), 0), std::string(199, 'x'));
}

}  // namespace
