// The keyed importer and the item base: the import skeleton with its three messages, the
// loaded flag across imports, the small library format and the item fields of an entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/keyedlibraries.h"
#include "data/keyedlibrary.h"
#include "data/libraryxmlformats.h"
#include "gamelib/textconversion.h"
#include "gamelib/textdb.h"
#include "logcapture.h"
#include "xmlgamefolder.h"

namespace {

class KeyedLibraryTest : public testing::Test {
protected:
    void SetUp() override { libraries_ = U::KeyedLibraries::Create(); }
    void TearDown() override { U::KeyedLibraries::Destroy(); }

    void Write(const std::string& name, const std::string& text) {
        TestFiles::WriteFile(folder_.tree.game + "libraries/" + name + ".xml", text);
    }
    U::KeyedLibrary& Library(const char* name) {
        U::KeyedLibrary* found = libraries_->Find(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    TestFiles::XMLGameFolder folder_;
    U::KeyedLibraries* libraries_ = nullptr;
};

TEST_F(KeyedLibraryTest, ReadsEntriesByIdAndKeepsTheFirstOfADuplicate) {
    Write("wares", R"(<wares>
        <ware id="ore" name="Ore" description="Rock with metal in it"/>
        <ware id="ore" name="Second ore"/>
        <waregroup id="not_an_entry"/>
        <ware name="No id"/>
        <ware name="No id again"/>
    </wares>)");
    TestLog::Capture capture;
    U::KeyedLibrary& wares = Library("wares");
    ASSERT_TRUE(wares.Import("libraries/wares"));
    EXPECT_TRUE(wares.IsLoaded());
    EXPECT_EQ(wares.GetCount(), 2u);
    const U::DBItem* ore = wares.FindEntry("ore");
    ASSERT_NE(ore, nullptr);
    EXPECT_EQ(ore->GetName(), "Ore");
    EXPECT_EQ(ore->GetRawDescription(), "Rock with metal in it");
    EXPECT_EQ(ore->GetSourceExtension(), 0u);
    ASSERT_NE(wares.FindEntry(""), nullptr) << "an entry without id is kept under the empty id";
    EXPECT_EQ(wares.FindEntry("")->GetName(), "No id");
    EXPECT_EQ(wares.FindEntry("not_an_entry"), nullptr);
    EXPECT_TRUE(capture.Heard("WareDB::Import(): Duplicate definition of 'ore' in file 'libraries/wares'"));
    EXPECT_TRUE(capture.Heard("WareDB::Import(): Duplicate definition of '' in file 'libraries/wares'"));
}

TEST_F(KeyedLibraryTest, BadFilesAreReportedInTheLibrarysOwnWordsAndLeaveItEmptyAndNotLoaded) {
    struct Case {
        const char* library;
        const char* good;      // a file it reads first, so that the failure must empty it
        const char* bad;       // null: no file
        const char* message;   // "@" stands for the bad file's path
    } cases[] = {
        {"themes", "<themes><theme id=\"a\"/></themes>", nullptr, "ThemeDBClass::Import(): Error loading from XML file '@'"},
        {"themes", "<themes><theme id=\"a\"/></themes>", "<theme id=\"a\"/>",
         "ThemeDBClass::Import(): File '@' is an invalid theme XML file"},
        {"themes", "<themes><theme id=\"a\"/></themes>", "<themes><theme id=\"a\">",
         "ThemeDBClass::Import(): Error loading from XML file '@'"},
        {"roles", "<roles><role id=\"a\"/></roles>", "<role id=\"a\"/>",
         "RoleDBClass::Import(): File '@' is an invalid role XML file"},
        {"equipmentcompatibilities", "<compatibilitytypes><compatibilitytype id=\"a\"/></compatibilitytypes>",
         "<compatibilitytype/>",
         "EquipmentCompatibilityDBClass::Import(): File '@' is an invalid equipment compatibility type XML file"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string good = std::string(c.library) + "_good" + std::to_string(number);
        const std::string bad = std::string(c.library) + "_bad" + std::to_string(number++);
        Write(good, c.good);
        if (c.bad)
            Write(bad, c.bad);
        U::KeyedLibrary& library = Library(c.library);
        ASSERT_TRUE(library.Import(("libraries/" + good).c_str())) << good;
        ASSERT_EQ(library.GetCount(), 1u) << good;
        std::string message = c.message;
        message.replace(message.find('@'), 1, "libraries/" + bad);
        TestLog::Capture capture;
        EXPECT_FALSE(library.Import(("libraries/" + bad).c_str())) << bad;
        EXPECT_TRUE(capture.Heard(message)) << message;
        EXPECT_FALSE(library.IsLoaded()) << bad;
        EXPECT_EQ(library.GetCount(), 0u) << bad;
    }
}

TEST_F(KeyedLibraryTest, RolesReportDuplicatesUnderTheirOwnOrigin) {
    Write("roles", R"(<roles><role id="marine"/><role id="marine"/></roles>)");
    TestLog::Capture capture;
    ASSERT_TRUE(Library("roles").Import("libraries/roles"));
    EXPECT_TRUE(capture.Heard("RoleDB::Import(): Duplicate definition of 'marine' in file 'libraries/roles'"));
}

// One extension, number 2, installed in the personal folder, patching every library.
void OneExtension(XMLManager::PatchList& patches, const char* name, const char*, bool, bool) {
    patches.push_back({std::string("extensions\\ext_a\\") + name, true, 2});
}

TEST_F(KeyedLibraryTest, EntriesAddedByAnExtensionAnswerItsNumber) {
    Write("wares", R"(<wares><ware id="ore"/></wares>)");
    TestFiles::WriteFile(folder_.tree.Personal() + "extensions/ext_a/libraries/wares.xml",
                         R"(<diff><add sel="/wares"><ware id="crystal" name="Crystal"/></add></diff>)");
    XMLManager::Get()->SetFileVariantFinder(OneExtension);
    const bool imported = Library("wares").Import("libraries/wares");
    XMLManager::Get()->SetFileVariantFinder(nullptr);
    ASSERT_TRUE(imported);
    ASSERT_NE(Library("wares").FindEntry("crystal"), nullptr);
    EXPECT_EQ(Library("wares").FindEntry("crystal")->GetSourceExtension(), 2u);
    EXPECT_EQ(Library("wares").FindEntry("crystal")->GetName(), "Crystal");
    EXPECT_EQ(Library("wares").FindEntry("ore")->GetSourceExtension(), 0u);
}

TEST_F(KeyedLibraryTest, ItemFieldsComeFromTheElementAndItsExtension) {
    U::InitLibraryXMLFormats();
    const auto key = [](const char* name) { return U::LibraryDBXMLLookup::FindName(name); };
    ZynLib::XMLNode element(0, key("purpose"));
    element.SetAttribute(key("id"), "trade");
    element.SetAttribute(key("name"), "{1001,2}");
    element.origin = 3;
    const U::DBItemKeys keys{key("id"), key("name"), key("description")};
    const ZynLib::DBDataItemFields fields = U::ReadDBItemFields(element, keys);
    const U::DBItem item(fields);
    EXPECT_EQ(item.GetID(), "trade");
    EXPECT_EQ(item.GetKey(), ZynLib::SimpleHashString("trade"));
    EXPECT_EQ(item.GetRawName(), "{1001,2}");
    EXPECT_EQ(item.GetOwnRawName(), "{1001,2}");
    EXPECT_EQ(item.GetRawDescription(), "");
    EXPECT_EQ(item.GetDescription(), "");
    EXPECT_EQ(item.GetSourceExtension(), 3u);
    EXPECT_EQ(item.GetIcon(), "");
    EXPECT_EQ(item.GetOwnerEntry(), nullptr);

    // With the game's texts loaded, the shown name is the referenced text; the raw one stays.
    TextDB* texts = TextDB::Create();
    TextPageTable& page = texts->pages[1001];
    page.pageId = 1001;
    ConvertVariantString(page.texts[2], 1001, 2, "Trade", false, false);
    const U::DBItem named(U::ReadDBItemFields(element, keys));
    TextDB::Destroy();
    EXPECT_EQ(named.GetName(), "Trade");
    EXPECT_EQ(named.GetRawName(), "{1001,2}");

    // Bytes from 0x80 on enter the key sign-extended; the empty key is the offset basis.
    EXPECT_EQ(U::DBItem(ZynLib::DBDataItemFields{}).GetKey().GetHash(), 2166136261u);
    const std::string high = "\xC3\xA9";
    uint64_t h = 2166136261u;
    for (char c : high)
        h = (h * 16777619u) ^ uint64_t(int64_t(static_cast<signed char>(c)));
    EXPECT_EQ(U::DBItem(ZynLib::DBDataItemFields{high, "", "", "", "", 0}).GetKey().GetHash(), h);
}

}  // namespace
