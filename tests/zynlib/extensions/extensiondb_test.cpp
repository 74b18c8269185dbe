// Extension database: manifests read from the game and personal folders, refused ids,
// dependency and version errors, the load order, catalog registration and the queries.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "fileiotree.h"
#include "logcapture.h"
#include "zynlib/io/cataloglist.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/extensions/extensionrequirementlist.h"
#include "zynlib/io/fileio.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

using Extension = ExtensionDB::Extension;

// Page-120 texts that show every placeholder, so a test sees what SetError filled in.
std::string ErrorText(uint32_t page, uint32_t id) {
    if (page != ExtensionDB::kErrorTextPage)
        return {};
    if (id == ExtensionDB::ErrorManifest)
        return "folder $FOLDERNAME$ is broken ($FOLDERNAME$)";
    if (id == 6)
        return {};   // a code without a text
    return "code " + std::to_string(id) +
           ": $ID$ $VERSION$ needs $DEPID$/$DEPNAME$ $DEPVERSION$..$DEPMAXVERSION$";
}

// A game folder and a personal folder with the file layer and the XML manager on them.
class ExtensionDBTest : public testing::Test {
protected:
    void SetUp() override {
        CryptoSession::Create();
        tree_.Start();
        XMLManager::Create();
        db_.SetTextLookup(ErrorText);
    }
    void TearDown() override {
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
    }

    void Game(const std::string& folder, const std::string& manifest) {
        TestFiles::WriteFile(tree_.game + "extensions/" + folder + "/content.xml", manifest);
    }
    void Personal(const std::string& folder, const std::string& manifest) {
        TestFiles::WriteFile(tree_.Personal() + "extensions/" + folder + "/content.xml", manifest);
    }
    // The record of the id in the given folder, or the empty record.
    const Extension& Find(const char* id, bool personal = false) const {
        return db_.GetExtension(db_.FindExtension(ZynLib::FNV1Hash32(id), personal, 0));
    }
    bool InLoadOrder(const char* id, bool personal = false) const {
        const uint32_t index = db_.FindExtension(ZynLib::FNV1Hash32(id), personal, 0);
        const auto& order = db_.GetLoadOrder();
        return index && std::find(order.begin(), order.end(), index) != order.end();
    }
    size_t Position(const char* id) const {
        const uint32_t index = db_.FindExtension(ZynLib::FNV1Hash32(id), false, 0);
        const auto& order = db_.GetLoadOrder();
        return size_t(std::find(order.begin(), order.end(), index) - order.begin());
    }

    TestFiles::Tree tree_;
    ExtensionDB db_;
    TestLog::Capture log_;
};

TEST_F(ExtensionDBTest, ManifestFieldsDefaultsAndDependencies) {
    Game("mymod", R"(<?xml version="1.0"?>
<content id="my_mod" name="My Mod" description="Adds things" author="Ana" date="2026-12-01" version="250"
         lastupdate="17" enabled="NO" sync="yes" save="0">
  <dependency id="other" name="Other" version="105" maxversion="300" optional="true" personal="1"/>
  <dependency/>
  <something id="ignored"/>
</content>)");
    Game("plain", R"(<CONTENT author="" enabled="maybe"/>)");
    db_.LoadExtension("mymod", false);
    db_.LoadExtension("plain", false);
    ASSERT_EQ(db_.GetCount(), 2);

    const Extension& mod = db_.GetExtension(1);
    EXPECT_EQ(mod.id.GetText(), "my_mod");
    EXPECT_EQ(mod.id.GetHash(), ZynLib::FNV1Hash32("my_mod"));
    EXPECT_EQ(mod.name, "My Mod");
    EXPECT_EQ(mod.description, "Adds things");
    EXPECT_EQ(mod.author, "Ana");
    EXPECT_EQ(mod.date, "2026-12-01");
    EXPECT_EQ(mod.location, "mymod\\");
    EXPECT_EQ(mod.version, 250u);
    EXPECT_EQ(mod.versionText, "2.50");
    EXPECT_EQ(mod.lastUpdate, 17u);
    EXPECT_FALSE(mod.enabled);
    EXPECT_FALSE(mod.enabledByDefault);
    EXPECT_TRUE(mod.sync);
    EXPECT_FALSE(mod.save);
    EXPECT_FALSE(mod.maker);
    EXPECT_FALSE(mod.personal);
    EXPECT_EQ(mod.errorCode, 0u);
    ASSERT_EQ(mod.dependencies.size(), 2u);
    const ExtensionDB::Dependency& other = mod.dependencies[0];
    EXPECT_EQ(other.id.GetText(), "other");
    EXPECT_EQ(other.name, "Other");
    EXPECT_EQ(other.version, 105u);
    EXPECT_EQ(other.versionText, "1.05");
    EXPECT_EQ(other.maxVersion, 300u);
    EXPECT_TRUE(other.optional);
    EXPECT_TRUE(other.personal);
    const ExtensionDB::Dependency& base = mod.dependencies[1];
    EXPECT_EQ(base.id.GetHash(), 2166136261u);   // the base game
    EXPECT_EQ(base.version, 0u);
    EXPECT_EQ(base.maxVersion, 4294967295u);
    EXPECT_FALSE(base.optional);
    EXPECT_FALSE(base.personal);   // the extension's own folder

    const Extension& plain = db_.GetExtension(2);
    EXPECT_EQ(plain.id.GetText(), "plain");
    EXPECT_EQ(plain.name, "plain");
    EXPECT_EQ(plain.description, "plain");
    EXPECT_EQ(plain.author, "");
    EXPECT_EQ(plain.version, 1u);
    EXPECT_EQ(plain.versionText, "0.01");
    EXPECT_TRUE(plain.enabled);   // "maybe" keeps the default
    EXPECT_TRUE(plain.sync);
    EXPECT_TRUE(plain.save);
    EXPECT_TRUE(plain.dependencies.empty());
}

TEST_F(ExtensionDBTest, IdRulesRefuseWithTheirMessages) {
    struct Case {
        const char* folder;
        bool personal;
        const char* manifest;
        const char* id;        // the accepted id, or null when refused
        const char* message;   // the refusal logged
    } cases[] = {
        {"vrd_abc", false, R"(<content id="vrd_abc"/>)", "vrd_abc", nullptr},
        {"vrd_abc", true, R"(<content id="vrd_abc"/>)", nullptr,
         "Invalid Vorlund DLC extension ID in personal folder: 'vrd_abc'"},
        {"vrd_abc", false, R"(<content id="vrd_abd"/>)", nullptr,
         "ExtensionDB::LoadExtension() - Wrong extension ID 'vrd_abd' for Vorlund extension: 'vrd_abc'"},
        {"vrd_abc", false, R"(<content/>)", nullptr,
         "ExtensionDB::LoadExtension() - Missing extension ID for Vorlund extension: 'vrd_abc'"},
        {"mymod", false, R"(<content id="vrd_mod"/>)", nullptr,
         "ExtensionDB::LoadExtension() - Invalid extension ID 'vrd_mod'. Extension ID must not start with 'vrd_'."},
        {"mymod", true, R"(<content id=""/>)", "mymod", nullptr},
        // A folder name that is a path of its own never reaches the file layer.
        {"..", false, R"(<content id="up"/>)", nullptr, "Invalid extension folder name '..'"},
        {"a\\..\\..\\b", false, R"(<content id="sneaky"/>)", nullptr, "Invalid extension folder name 'a\\..\\..\\b'"},
        // Not refused, but no record: a wrong root, a broken file, no manifest at all.
        {"wrongroot", false, R"(<extension id="x"/>)", nullptr, nullptr},
        {"broken", false, R"(<content id="x">)", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ExtensionDB db;
        TestLog::Capture log;
        if (c.personal)
            Personal(c.folder, c.manifest);
        else
            Game(c.folder, c.manifest);
        db.LoadExtension(c.folder, c.personal);
        db.LoadExtension("nosuchfolder", c.personal);
        if (c.id) {
            ASSERT_EQ(db.GetCount(), 1) << c.manifest;
            EXPECT_EQ(db.GetExtension(1).id.GetText(), c.id);
            EXPECT_EQ(db.GetExtension(1).maker, std::string(c.folder).starts_with("vrd_"));
        } else {
            EXPECT_EQ(db.GetCount(), 0) << c.manifest;
        }
        if (c.message) {
            EXPECT_TRUE(log.Heard(c.message)) << c.message;
        } else if (c.id) {
            EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0].text;
        }
    }
}

// Folders are read in byte order of their names whatever order the file system lists them
// in, so two machines with the same folders number and apply the extensions alike.
TEST_F(ExtensionDBTest, FoldersLoadInNameOrder) {
    // Game-folder names are lower case (the game folder's paths are); personal ones keep theirs.
    for (const char* folder : {"mod_m", "mod_b", "mod_z", "mod_a", "mod_k", "mod_b2"})
        Game(folder, "<content/>");
    for (const char* folder : {"pmod_m", "pmod_b", "pmod_z", "pmod_a", "pMod_Q", "pmod_k", "pmod_b2"})
        Personal(folder, "<content/>");
    db_.LoadExtensions(false);
    db_.LoadExtensions(true);
    std::vector<std::string> ids;
    for (int32_t i = 1; i <= db_.GetCount(); ++i)
        ids.push_back(db_.GetExtension(uint32_t(i)).id.GetText());
    EXPECT_EQ(ids, (std::vector<std::string>{"mod_a", "mod_b", "mod_b2", "mod_k", "mod_m", "mod_z", "pMod_Q", "pmod_a", "pmod_b", "pmod_b2", "pmod_k", "pmod_m", "pmod_z"}));
}

TEST_F(ExtensionDBTest, CompressedManifestWinsOverPlain) {
    Game("both", R"(<content name="plain"/>)");
    const std::string gz = tree_.game + "extensions/both/content.xml.gz";
    gzFile file = gzopen(gz.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string text = R"(<content name="compressed"/>)";
    gzwrite(file, text.data(), unsigned(text.size()));
    gzclose(file);
    db_.LoadExtension("both", false);
    ASSERT_EQ(db_.GetCount(), 1);
    EXPECT_EQ(db_.GetExtension(1).name, "compressed");
}

TEST_F(ExtensionDBTest, TextElementsApplyByLanguage) {
    struct Case {
        const char* language;   // null: no attribute
        uint32_t game;
        bool applies;
    } cases[] = {
        {"1", 44, true}, {"1", 49, false}, {"49", 49, true}, {"49", 44, false},
        {"0", 33, true}, {"-3", 33, true}, {nullptr, 33, true},
    };
    for (const Case& c : cases) {
        const std::string attribute = c.language ? std::string(" language=\"") + c.language + "\"" : "";
        Game("texts", R"(<content name="Base" description="Base text" author="Me"><text)" + attribute +
                          R"( name="Local" description="" author="Moi"/></content>)");
        ZynLib::FileIO::Get()->SetLanguageId(c.game);
        ExtensionDB db;
        db.LoadExtension("texts", false);
        ASSERT_EQ(db.GetCount(), 1);
        const Extension& record = db.GetExtension(1);
        EXPECT_EQ(record.name, c.applies ? "Local" : "Base") << attribute << " game " << c.game;
        EXPECT_EQ(record.author, c.applies ? "Moi" : "Me") << attribute << " game " << c.game;
        EXPECT_EQ(record.description, "Base text");   // an empty text leaves it
    }
}

TEST_F(ExtensionDBTest, ErrorTextsFillTheirPlaceholders) {
    Game("old", R"(<content error="7" errorparam="old"/>)");
    Game("coded", R"(<content version="310" error="12"/>)");
    Game("silent", R"(<content error="6"/>)");
    db_.LoadExtension("old", false);
    db_.LoadExtension("coded", false);
    db_.LoadExtension("silent", false);
    ASSERT_EQ(db_.GetCount(), 3);
    EXPECT_EQ(db_.GetExtension(1).errorCode, 7u);
    EXPECT_EQ(db_.GetExtension(1).errorText, "folder old is broken (old)");
    // Another manifest error goes through SetError with an empty dependency.
    EXPECT_EQ(db_.GetExtension(2).errorCode, 12u);
    EXPECT_EQ(db_.GetExtension(2).errorText, "code 12: coded 3.10 needs / 0.00..42949672.95");
    EXPECT_EQ(db_.GetExtension(3).errorCode, 6u);
    EXPECT_EQ(db_.GetExtension(3).errorText, "");
    // Third-party errors are left to the extension list, not logged.
    EXPECT_FALSE(log_.Heard("has error"));

    ExtensionDB::Extension record;
    record.id.Set("a$ID$b");   // a value holding a placeholder must not loop
    record.version = 5;
    ExtensionDB::Dependency unnamed;
    unnamed.id.Set("dep");
    unnamed.version = 100;
    unnamed.maxVersion = 199;
    db_.SetError(record, 3, unnamed, "");
    EXPECT_EQ(record.errorCode, 3u);
    EXPECT_EQ(record.errorText, "code 3: a$ID$b 0.05 needs dep/dep 1.00..1.99");
    unnamed.name = "Dep Name";
    db_.SetError(record, 4, unnamed, "");
    EXPECT_EQ(record.errorText, "code 4: a$ID$b 0.05 needs dep/Dep Name 1.00..1.99");
    db_.SetError(record, 4, unnamed, "Shown");
    EXPECT_EQ(record.errorText, "code 4: a$ID$b 0.05 needs dep/Shown 1.00..1.99");
}

// A broken extension is reported on its record and left out of the load order; the others,
// and the game, go on.
TEST_F(ExtensionDBTest, DependencyErrorsLeaveOnlyThatExtensionOut) {
    Game("base", R"(<content version="100"/>)");
    Game("child", R"(<content><dependency id="base" version="100"/><dependency id="ghost" optional="1"/></content>)");
    Game("grandchild", R"(<content><dependency id="child"/></content>)");
    Game("needsghost", R"(<content><dependency id="ghost" name="Ghost" version="200"/></content>)");
    Game("cyc_a", R"(<content><dependency id="cyc_b"/></content>)");
    Game("cyc_b", R"(<content><dependency id="cyc_a"/></content>)");
    Game("needsnew", R"(<content><dependency id="base" version="200"/></content>)");
    Game("needsold", R"(<content><dependency id="base" maxversion="99"/></content>)");
    Game("off", R"(<content enabled="0"/>)");
    Game("needsoff", R"(<content><dependency id="off"/></content>)");
    Game("needsbroken", R"(<content><dependency id="needsghost"/></content>)");
    Game("newgame", R"(<content><dependency version="1000"/></content>)");
    Game("oldgame", R"(<content><dependency maxversion="800"/></content>)");
    Game("twin1", R"(<content id="twin" name="first"/>)");
    Game("twin2", R"(<content id="twin" name="second"/>)");
    Game("malformed", R"(<content id="malformed"><dependency</content>)");
    Game("ventureuser", R"(<content><dependency id="vrd_dlc_ventures"/></content>)");
    db_.LoadExtensionList(9, 0, false);

    struct Case {
        const char* id;
        uint32_t code;
        const char* text;
    } cases[] = {
        {"base", 0, ""},
        {"child", 0, ""},
        {"grandchild", 0, ""},
        {"needsghost", 1, "code 1: needsghost 0.01 needs ghost/Ghost 2.00..42949672.95"},
        {"cyc_a", 3, "code 3: cyc_a 0.01 needs cyc_b/cyc_b 0.00..42949672.95"},
        {"cyc_b", 3, "code 3: cyc_b 0.01 needs cyc_a/cyc_a 0.00..42949672.95"},
        {"needsnew", 4, "code 4: needsnew 0.01 needs base/base 2.00..42949672.95"},
        {"needsold", 8, "code 8: needsold 0.01 needs base/base 0.00..0.99"},
        {"off", 0, ""},
        {"needsoff", 2, "code 2: needsoff 0.01 needs off/off 0.00..42949672.95"},
        {"needsbroken", 3, "code 3: needsbroken 0.01 needs needsghost/needsghost 0.00..42949672.95"},
        {"newgame", 5, "code 5: newgame 0.01 needs / 10.00..42949672.95"},
        {"oldgame", 9, "code 9: oldgame 0.01 needs / 0.00..8.00"},
        {"twin", 0, ""},
        {"ventureuser", 1, "code 1: ventureuser 0.01 needs vrd_dlc_ventures/vrd_dlc_ventures 0.00..42949672.95"},
    };
    for (const Case& c : cases) {
        const Extension& record = Find(c.id);
        ASSERT_EQ(record.id.GetText(), c.id);
        EXPECT_EQ(record.errorCode, c.code) << c.id;
        EXPECT_EQ(record.errorText, c.text) << c.id;
        EXPECT_EQ(InLoadOrder(c.id), c.code == 0 && record.enabled) << c.id;
    }
    // The malformed manifest was reported by the XML layer and got no record.
    EXPECT_EQ(Find("malformed").id.GetText(), "");
    EXPECT_FALSE(log_.Messages().empty());
    // Both folders of one id have records; lookups by id take the first.
    EXPECT_EQ(db_.GetCount(), 16);
    std::vector<uint32_t> twins;
    for (int32_t i = 1; i <= db_.GetCount(); ++i)
        if (db_.GetExtension(uint32_t(i)).id.GetText() == "twin")
            twins.push_back(uint32_t(i));
    ASSERT_EQ(twins.size(), 2u);
    EXPECT_EQ(db_.FindExtension(ZynLib::FNV1Hash32("twin"), false, 0), twins[0]);
    // Dependencies come first.
    EXPECT_LT(Position("base"), Position("child"));
    EXPECT_LT(Position("child"), Position("grandchild"));
    EXPECT_EQ(db_.GetLastMakerExtension(), 0u);

    // Filled once: a second call changes nothing.
    Game("late", R"(<content/>)");
    db_.LoadExtensionList(9, 0, false);
    EXPECT_EQ(db_.GetCount(), 16);
}

TEST_F(ExtensionDBTest, UserSettingsAndNoModsSwitchExtensionsOff) {
    Game("base", R"(<content/>)");
    Game("child", R"(<content><dependency id="base"/></content>)");
    Game("vrd_dlc_one", R"(<content id="vrd_dlc_one" version="900"/>)");
    Personal("mine", R"(<content/>)");
    TestFiles::WriteFile(tree_.Personal() + "content.xml", R"(<Content sync="false">
  <extension id="base" enabled="false"/>
  <extension id="mine" personal="1" sync="0"/>
  <extension id="child" name="no switch here"/>
</Content>)");
    db_.LoadExtensionList(9, 0, false);
    EXPECT_FALSE(db_.GetSyncSetting());
    EXPECT_FALSE(db_.AreAllDisabledByUser());
    EXPECT_FALSE(Find("base").enabled);
    EXPECT_TRUE(Find("base").enabledByDefault);
    EXPECT_EQ(Find("child").errorCode, 2u);
    EXPECT_TRUE(Find("mine", true).personal);
    EXPECT_FALSE(Find("mine", true).sync);
    EXPECT_TRUE(Find("mine", true).enabled);
    EXPECT_TRUE(InLoadOrder("mine", true));
    EXPECT_TRUE(InLoadOrder("vrd_dlc_one"));
    // Game-folder records come before the personal folder's.
    EXPECT_EQ(Find("mine", true).location, db_.GetExtension(uint32_t(db_.GetCount())).location);

    // "nomods" keeps only the maker's extensions.
    ExtensionDB noMods;
    noMods.LoadExtensionList(9, 0, true);
    ASSERT_EQ(noMods.GetLoadOrder().size(), 1u);
    EXPECT_EQ(noMods.GetExtension(noMods.GetLoadOrder()[0]).id.GetText(), "vrd_dlc_one");
    EXPECT_EQ(noMods.GetLastMakerExtension(), noMods.GetLoadOrder()[0]);

    // A global switch turns every extension off.
    TestFiles::WriteFile(tree_.Personal() + "content.xml", R"(<content enabled="no"/>)");
    ExtensionDB allOff;
    allOff.LoadExtensionList(9, 0, false);
    EXPECT_TRUE(allOff.AreAllDisabledByUser());
    EXPECT_TRUE(allOff.GetLoadOrder().empty());
    EXPECT_TRUE(allOff.GetSyncSetting());
}

class VentureListener : public ZynLib::VentureExtensionCallbackInterface {
public:
    void OnVentureContentAvailable(bool available) override { calls.push_back(available); }
    std::vector<bool> calls;
};

TEST_F(ExtensionDBTest, MakerAndOnlineExtensions) {
    Game("zmod", R"(<content/>)");
    Game("vrd_dlc_ventures", R"(<content id="vrd_dlc_ventures" version="130" enabled="0"/>)");
    Game("vrd_dlc_new", R"(<content id="vrd_dlc_new" version="901"/>)");
    Game("vrd_dlc_ok", R"(<content id="vrd_dlc_ok" version="900"><dependency id="vrd_extra"/></content>)");
    Game("vrd_extra", R"(<content id="vrd_extra" version="3"/>)");
    Game("vrd_needsmod", R"(<content id="vrd_needsmod"><dependency id="zmod"/></content>)");
    db_.LoadExtensionList(9, 0, false);

    const Extension& venture = Find("vrd_dlc_ventures");
    EXPECT_TRUE(venture.alwaysOn);
    EXPECT_TRUE(venture.hidden);
    EXPECT_TRUE(venture.enabled);   // its "enabled" is not read
    EXPECT_FALSE(venture.sync);
    EXPECT_EQ(db_.GetHiddenCount(), 1u);
    ASSERT_FALSE(db_.GetLoadOrder().empty());
    EXPECT_EQ(db_.GetExtension(db_.GetLoadOrder()[0]).id.GetText(), "vrd_dlc_ventures");

    EXPECT_EQ(Find("vrd_dlc_new").errorCode, 8u);
    EXPECT_TRUE(log_.Heard("Extension 'vrd_dlc_new' has error (code 8): code 8: vrd_dlc_new 9.01 needs / 9.00..9.00"));
    EXPECT_EQ(Find("vrd_dlc_ok").errorCode, 0u);
    EXPECT_LT(Position("vrd_extra"), Position("vrd_dlc_ok"));
    EXPECT_EQ(Find("vrd_needsmod").errorCode, 3u);
    EXPECT_TRUE(log_.Heard("Vorlund extension 'vrd_needsmod' has dependency on third-party extension 'zmod'"));
    EXPECT_TRUE(InLoadOrder("zmod"));
    // Maker extensions come before third-party ones.
    EXPECT_LT(Position("vrd_dlc_ok"), Position("zmod"));
    EXPECT_EQ(db_.GetLastMakerExtension(), db_.FindExtension(ZynLib::FNV1Hash32("vrd_dlc_ok"), false, 0));

    std::vector<uint32_t> indices;
    db_.GetExtensionIndices(indices, true, false);
    EXPECT_EQ(indices.size(), db_.GetLoadOrder().size() - 1);
    db_.GetExtensionIndices(indices, false, true);
    EXPECT_EQ(indices.size(), size_t(db_.GetCount()));
    std::vector<std::string> ids;
    db_.GetLoadedExtensionIDs(ids, false);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "vrd_dlc_ventures"), 0);
    EXPECT_EQ(ids.size(), db_.GetLoadOrder().size() - 1);

    const uint32_t ventureIndex = db_.FindExtension(ZynLib::FNV1Hash32("vrd_dlc_ventures"), false, 0);
    EXPECT_TRUE(db_.IsVentureExtension(ventureIndex));
    EXPECT_FALSE(db_.IsVentureExtension(0));
    EXPECT_FALSE(db_.IsContentAvailable(ventureIndex));
    EXPECT_TRUE(db_.IsContentAvailable(0));
    EXPECT_TRUE(db_.IsContentAvailable(db_.FindExtension(ZynLib::FNV1Hash32("zmod"), false, 0)));
    VentureListener listener;
    db_.SetVentureListener(&listener);
    db_.SetVentureContentAvailable(true, false);
    EXPECT_TRUE(db_.IsContentAvailable(ventureIndex));
    db_.SetVentureContentAvailable(false, true);
    EXPECT_FALSE(db_.IsContentAvailable(ventureIndex));
    EXPECT_EQ(listener.calls, std::vector<bool>{true});

    EXPECT_TRUE(db_.IsEnabled(ZynLib::FNV1Hash32("vrd_dlc_new"), false, false));
    EXPECT_FALSE(db_.IsEnabled(ZynLib::FNV1Hash32("vrd_dlc_new"), false, true));
    EXPECT_FALSE(db_.IsEnabled(ZynLib::FNV1Hash32("zmod"), true, false));
    EXPECT_FALSE(db_.IsEnabled(ZynLib::kEmptyNameHash, false, false));
}

TEST_F(ExtensionDBTest, OldOnlineExtensionIsAnError) {
    Game("vrd_dlc_ventures", R"(<content id="vrd_dlc_ventures" version="125"/>)");
    db_.LoadExtensionList(9, 0, false);
    EXPECT_EQ(Find("vrd_dlc_ventures").errorCode, 4u);
    EXPECT_TRUE(db_.GetLoadOrder().empty());
    EXPECT_TRUE(log_.Heard(
        "Extension 'vrd_dlc_ventures' has error (code 4): code 4: vrd_dlc_ventures 1.25 needs / 1.26..1.26"));
}

TEST_F(ExtensionDBTest, DependencyClosure) {
    Game("a", R"(<content><dependency id="b"/><dependency id="c"/><dependency id="off" optional="1"/></content>)");
    Game("b", R"(<content><dependency id="c"/><dependency id="a"/></content>)");
    Game("c", R"(<content><dependency id="d" optional="1"/></content>)");
    Game("d", R"(<content/>)");
    Game("off", R"(<content enabled="false"/>)");
    // Without "personal", a personal extension looks among the personal folder's.
    Personal("p", R"(<content><dependency id="d"/></content>)");
    Personal("d", R"(<content/>)");
    Personal("q", R"(<content><dependency id="d" personal="0"/></content>)");
    for (const char* folder : {"a", "b", "c", "d", "off"})
        db_.LoadExtension(folder, false);
    for (const char* folder : {"p", "d", "q"})
        db_.LoadExtension(folder, true);
    const auto index = [&](const char* id, bool personal = false) {
        return db_.FindExtension(ZynLib::FNV1Hash32(id), personal, 0);
    };
    std::vector<uint32_t> result{99};
    db_.GetDependencies(result, index("a"), false);
    EXPECT_EQ(result, (std::vector<uint32_t>{index("b"), index("c")}));
    db_.GetDependencies(result, index("a"), true);
    EXPECT_EQ(result, (std::vector<uint32_t>{index("b"), index("c"), index("d")}));
    db_.GetDependencies(result, index("b"), false);
    EXPECT_EQ(result, (std::vector<uint32_t>{index("c"), index("a")}));
    db_.GetDependencies(result, index("p", true), false);
    EXPECT_EQ(result, (std::vector<uint32_t>{index("d", true)}));
    db_.GetDependencies(result, index("q", true), false);
    EXPECT_EQ(result, (std::vector<uint32_t>{index("d")}));
    db_.GetDependencies(result, 0, true);
    EXPECT_TRUE(result.empty());
}

TEST_F(ExtensionDBTest, ScanFoldersRegistersTheLoadOrdersCatalogs) {
    Game("foo", R"(<content/>)");
    Game("bar", R"(<content enabled="0"/>)");
    for (const char* base : {"foo/subst_01", "foo/subst_02", "foo/subst_v900", "foo/ext_01", "foo/ext_v900",
                             "foo/ext_03", "bar/ext_01"}) {
        TestFiles::WriteFile(tree_.game + "extensions/" + base + ".cat", "");
        TestFiles::WriteFile(tree_.game + "extensions/" + base + ".dat", "");
    }
    db_.LoadExtensionList(9, 0, false);
    tree_.catalogs = CatalogList::Create();
    db_.ScanFolders(900);
    const uint32_t foo = db_.FindExtension(ZynLib::FNV1Hash32("foo"), false, 0);
    struct Expected {
        const char* index;
        const char* prefix;
    } expected[] = {
        {"extensions\\foo\\subst_01.cat", ""},
        {"extensions\\foo\\subst_02.cat", ""},
        {"extensions\\foo\\subst_v900.cat", ""},
        {"extensions\\foo\\ext_01.cat", "extensions\\foo\\"},
        {"extensions\\foo\\ext_v900.cat", "extensions\\foo\\"},
    };
    const auto& catalogs = tree_.catalogs->GetCatalogs();
    ASSERT_EQ(catalogs.size(), std::size(expected));
    for (size_t i = 0; i < catalogs.size(); ++i) {
        EXPECT_EQ(catalogs[i].indexPath, expected[i].index);
        EXPECT_EQ(catalogs[i].prefix, expected[i].prefix);
        EXPECT_EQ(catalogs[i].extensionIndex, int32_t(foo));
        EXPECT_FALSE(catalogs[i].inPersonalFolder);
    }
    // Extensions' catalogs need no signature catalogs.
    EXPECT_FALSE(log_.Heard("without a corresponding signature catalog"));
}

TEST_F(ExtensionDBTest, FindByPathAndTheEmptyRecord) {
    Game("foo", R"(<content/>)");
    Game("foobar", R"(<content/>)");
    Personal("foo", R"(<content/>)");
    db_.LoadExtensionList(9, 0, false);
    const uint32_t gameFoo = db_.FindExtension(ZynLib::FNV1Hash32("foo"), false, 0);
    const uint32_t personalFoo = db_.FindExtension(ZynLib::FNV1Hash32("foo"), true, 0);
    const uint32_t foobar = db_.FindExtension(ZynLib::FNV1Hash32("foobar"), false, 0);
    ASSERT_NE(gameFoo, 0u);
    ASSERT_NE(personalFoo, 0u);
    struct Case {
        const char* path;
        bool preferPersonal;
        uint32_t index;
    } cases[] = {
        {"EXTENSIONS\\Foo\\libraries\\wares.xml", false, gameFoo},
        {"extensions\\foo\\libraries\\wares.xml", true, personalFoo},
        {"extensions/foo/x.xml", false, gameFoo},
        {"extensions\\foobar\\x.xml", false, foobar},
        {"extensions\\foob\\x.xml", false, 0},
        {"extensions\\foo", false, 0},
        {"libraries\\foo\\x.xml", false, 0},
        {"", true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db_.FindByPath(c.path, c.preferPersonal), c.index) << c.path;

    for (const uint32_t index : {0u, uint32_t(db_.GetCount()) + 1}) {
        const Extension& empty = db_.GetExtension(index);
        EXPECT_TRUE(empty.id.IsEmpty());
        EXPECT_EQ(empty.name, "");
        EXPECT_FALSE(empty.enabled);
        EXPECT_EQ(empty.version, 0u);
        EXPECT_TRUE(empty.dependencies.empty());
    }
    // A requirement built from a record names that record.
    const ExtensionRequirement required = ExtensionRequirement::FromExtension(db_, personalFoo);
    EXPECT_EQ(required.idHash, ZynLib::FNV1Hash32("foo"));
    EXPECT_EQ(required.id, "foo");
    EXPECT_EQ(required.personal, 1);
    EXPECT_EQ(required.extensionIndex, int32_t(personalFoo));
    EXPECT_EQ(required.versionText, "0.01");
    EXPECT_EQ(required.state, ExtensionRequirement::Met);

    db_.SetItem(12, -5, "twelve");
    EXPECT_EQ(db_.GetItemValue(12), -5);
    EXPECT_EQ(db_.GetItemText(12), "twelve");
    EXPECT_EQ(db_.GetItemValue(13), 0);
}

TEST_F(ExtensionDBTest, FileVariantsComeFromTheLoadOrder) {
    Game("foo", R"(<content/>)");
    Game("off", R"(<content enabled="0"/>)");
    Game("vrd_dlc_ventures", R"(<content id="vrd_dlc_ventures" version="200"/>)");
    Personal("mine", R"(<content/>)");
    for (const char* folder : {"foo", "off", "vrd_dlc_ventures"})
        TestFiles::WriteFile(tree_.game + "extensions/" + folder + "/libraries/wares.xml", "<diff/>");
    TestFiles::WriteFile(tree_.Personal() + "extensions/mine/libraries/wares.xml.gz", "");
    db_.LoadExtensionList(9, 0, false);
    const auto paths = [&](bool alwaysOnOnly, bool withVentures) {
        XMLManager::PatchList found{{"kept", false, 0}};
        db_.FindFileVariants(found, "libraries\\wares", "xml.gz xml", alwaysOnOnly, withVentures, false);
        std::vector<std::string> names;
        for (const XMLManager::PatchFile& patch : found)
            names.push_back(patch.name + (patch.personal ? "(p)" : "") + "#" + std::to_string(patch.extension));
        return names;
    };
    const auto number = [&](const char* id, bool personal = false) {
        return "#" + std::to_string(db_.FindExtension(ZynLib::FNV1Hash32(id), personal, 0));
    };
    EXPECT_EQ(paths(false, false),
              (std::vector<std::string>{"kept#0", "extensions\\foo\\libraries\\wares" + number("foo"),
                                        "extensions\\mine\\libraries\\wares(p)" + number("mine", true)}));
    EXPECT_EQ(paths(true, true),
              (std::vector<std::string>{
                  "kept#0", "extensions\\vrd_dlc_ventures\\libraries\\wares" + number("vrd_dlc_ventures")}));
}

TEST_F(ExtensionDBTest, TopmostFileIsTheLastMatchingExtension) {
    Game("vrd_a", R"(<content id="vrd_a"/>)");
    Game("vrd_b", R"(<content id="vrd_b"/>)");
    Game("plain", R"(<content/>)");
    for (const char* folder : {"vrd_a", "vrd_b", "plain"})
        TestFiles::WriteFile(tree_.game + "extensions/" + folder + "/textures/nebula.dds", "x");
    TestFiles::WriteFile(tree_.game + "textures/nebula.jpg", "x");
    TestFiles::WriteFile(tree_.game + "textures/base_only.jpg", "x");
    db_.LoadExtensionList(9, 0, false);
    // The later of the two maker extensions in the load order wins; the non-maker one is skipped.
    const std::string later = Position("vrd_a") > Position("vrd_b") ? "vrd_a" : "vrd_b";
    const auto top = db_.FindTopmostFile("textures\\nebula", "dds jpg", true, true, false, true);
    EXPECT_EQ(top.name, "extensions\\" + later + "\\textures\\nebula");
    EXPECT_EQ(top.extension, db_.FindExtension(ZynLib::FNV1Hash32(later.c_str()), false, 0));
    const auto base = db_.FindTopmostFile("textures\\base_only", "dds jpg", true, true, false, true);
    EXPECT_EQ(base.name, "textures\\base_only");
    EXPECT_EQ(base.extension, 0u);
    EXPECT_TRUE(db_.FindTopmostFile("textures\\base_only", "dds jpg", false, true, false, true).name.empty());
    EXPECT_TRUE(db_.FindTopmostFile("textures\\missing", "dds jpg", true, false, false, false).name.empty());
}

TEST(ExtensionDBWorkshop, NumbersOnlyFromWsFollowedByDigits) {
    const struct {
        const char* name;
        uint64_t number;
    } cases[] = {{"ws_123", 123}, {"ws_12a", 0}, {"ws_", 0}, {"abc_12", 0}, {"ws_0", 0}, {"ws_18446744073709551615", UINT64_MAX},
                 {"ws_18446744073709551616", 0}, {"ws_18446744073709551617", 0}, {"ws_99999999999999999999", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ExtensionDB::ParseWorkshopNumber(c.name), c.number) << c.name;
}

// The extension shipped with the game reads without errors.
TEST_F(ExtensionDBTest, BundledExtensionLoads) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(VESK_TEST_DATA).parent_path().parent_path().parent_path();
    const std::string manifest = TestFiles::ReadFile(source / "content/extensions/starchart_notes/content.xml");
    ASSERT_FALSE(manifest.empty());
    Game("starchart_notes", manifest);
    ZynLib::FileIO::Get()->SetLanguageId(49);
    db_.LoadExtensionList(9, 0, false);
    const Extension& notes = Find("starchart_notes");
    EXPECT_EQ(notes.errorCode, 0u) << notes.errorText;
    EXPECT_EQ(notes.versionText, "1.00");
    EXPECT_EQ(notes.name, "Sternkartennotizen");
    EXPECT_EQ(notes.dependencies.size(), 2u);
    EXPECT_TRUE(InLoadOrder("starchart_notes"));
    EXPECT_FALSE(log_.Heard("xtension"));
    EXPECT_FALSE(log_.Heard("LIBXML2"));
}

}  // namespace
