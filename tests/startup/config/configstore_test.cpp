#include "startup/config/configstore.h"

#include <filesystem>

#include "logcapture.h"
#include "settingsfixture.h"

namespace {

constexpr const char* kDefault = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <volumetotal>0.80</volumetotal>
  <gamma>1.0</gamma>
  <shadows>2</shadows>
</root>)";

constexpr const char* kLinux = R"(<root><!-- system specific --><shadows>1</shadows><confinemouse>true</confinemouse>
<signature>ignored</signature></root>)";

class ConfigStoreTest : public TestSettings::Fixture {
protected:
    void TearDown() override {
        ConfigStore::ClearSystemSuffixes();
        ConfigStore::SetGameModeUserDataQuery(nullptr);
        ConfigStore::SetSignatureCheck(nullptr);
        Fixture::TearDown();
    }
};

TEST_F(ConfigStoreTest, MissingPersonalFileLoadsTheDefaultMergedWithSystemFiles) {
    WriteGame("libraries/config.xml", kDefault);
    WriteGame("libraries/config_linux.xml", kLinux);
    ConfigStore::AddSystemSuffix("_linux");
    TestLog::Capture capture;
    ConfigStore store("config", false);
    store.Load(false, true, true, "");
    ASSERT_TRUE(store.HasRoot());
    EXPECT_EQ(store.GetString("volumetotal"), "0.80");
    EXPECT_EQ(store.GetString("shadows"), "1");   // the system file wins
    EXPECT_TRUE(store.GetBool("confinemouse", false));
    EXPECT_FALSE(store.HasKey("signature"));
    EXPECT_TRUE(capture.Messages().empty()) << capture.Messages().front().text;

    // The personal file, once there, is read instead and not merged.
    WritePersonal("config.xml", "<Root><shadows>3</shadows></Root>");
    store.Load(false, true, true, "");
    EXPECT_EQ(store.GetString("shadows"), "3");
    EXPECT_FALSE(store.HasKey("volumetotal"));

    // "usedefaultconfig": the personal file is ignored.
    store.Load(true, true, true, "");
    EXPECT_EQ(store.GetString("shadows"), "1");
}

TEST_F(ConfigStoreTest, BrokenPersonalFilesFallBackToTheDefaultWithTheirMessage) {
    WriteGame("libraries/config.xml", kDefault);
    struct Case {
        const char* content;
        const char* message;
    } cases[] = {
        {"<settings><gamma>2</gamma></settings>", "Invalid root node in config file 'myconfig'"},
        {"<root><gamma>2</gamma>", "Error loading config file 'myconfig': "},
        {"<?xml version=\"1.0\"?>", "Error loading config file 'myconfig': "},
    };
    for (const Case& c : cases) {
        WritePersonal("myconfig.xml", c.content);
        TestLog::Capture capture;
        ConfigStore store("config", false);
        store.Load(false, true, false, "myconfig");
        EXPECT_TRUE(capture.Heard(c.message)) << c.content;
        EXPECT_TRUE(capture.Heard(" - attempting to load default config from libraries")) << c.content;
        EXPECT_EQ(store.GetString("gamma"), "1.0") << c.content;
    }
}

TEST_F(ConfigStoreTest, MissingDefaultLeavesTheMainStoreWithoutRootAndOthersEmpty) {
    TestLog::Capture capture;
    ConfigStore main("config", false);
    main.Load(false, true, true, "");
    EXPECT_FALSE(main.HasRoot());
    EXPECT_TRUE(capture.Heard("Could not find default config file 'config' in libraries"));
    EXPECT_FALSE(main.SetString("gamma", "2"));
    EXPECT_FALSE(main.Save());
    EXPECT_EQ(main.GetFloat("gamma", 1.5f), 1.5f);

    WriteGame("libraries/userdata.xml", "<root><broken></root>");
    ConfigStore userdata("userdata", false);
    userdata.Load(false, false, false, "");
    ASSERT_TRUE(userdata.HasRoot());
    EXPECT_TRUE(userdata.GetRoot()->children.empty());
    EXPECT_TRUE(capture.Heard(" - assuming empty config file"));
}

TEST_F(ConfigStoreTest, KeysCompareWithoutCaseAndTheFirstElementWins) {
    WritePersonal("userdata.xml", R"(<root>
        <Volume>0.5</Volume><volume>0.9</volume><flag>TRUE</flag><yes>yes</yes><empty/>
        <one>1</one><count>12;x</count><bad>abc</bad><ratio>0.25</ratio></root>)");
    ConfigStore store("userdata", false);
    store.Load(false, false, false, "");
    EXPECT_EQ(store.GetString("VOLUME"), "0.5");
    ASSERT_TRUE(store.SetString("volume", "0.7"));
    EXPECT_EQ(store.GetRoot()->children[0]->text.value_or(""), "0.7");
    EXPECT_EQ(store.GetRoot()->children[1]->text.value_or(""), "0.9");

    struct BoolCase {
        const char* key;
        bool fallback;
        bool expected;
    } bools[] = {
        {"flag", false, true}, {"yes", true, false}, {"empty", true, true}, {"one", false, true}, {"missing", true, true},
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(store.GetBool(c.key, c.fallback), c.expected) << c.key;
    EXPECT_EQ(store.GetInt("count", -1), 12);
    EXPECT_EQ(store.GetInt("bad", -1), -1);
    EXPECT_EQ(store.GetInt("empty", -1), -1);
    EXPECT_FLOAT_EQ(store.GetFloat("ratio", 0.0f), 0.25f);
    EXPECT_FLOAT_EQ(store.GetFloat("bad", 0.5f), 0.5f);

    // An empty value keeps the element; new keys go to the end.
    ASSERT_TRUE(store.SetString("flag", ""));
    EXPECT_TRUE(store.HasKey("flag"));
    EXPECT_EQ(store.GetString("flag", "x"), "");
    ASSERT_TRUE(store.SetString("added", "v"));
    EXPECT_EQ(store.GetRoot()->children.back()->name.value_or(""), "added");
    EXPECT_TRUE(store.RemoveKey("VOLUME"));
    EXPECT_EQ(store.GetString("volume"), "0.9");
}

TEST_F(ConfigStoreTest, SavedStoreReadsBackAndAFailedWriteKeepsTheOldFile) {
    WritePersonal("userdata.xml", "<root><a>1</a></root>");
    ConfigStore store("userdata", false);
    store.Load(false, false, false, "");
    ASSERT_TRUE(store.SetString("b", "x < y & z"));
    ASSERT_TRUE(store.Save(true));
    const std::string saved = ReadPersonal("userdata.xml");
    EXPECT_NE(saved.find("\n  <b>x &lt; y &amp; z</b>"), std::string::npos) << saved;

    ConfigStore again("userdata", false);
    again.Load(false, false, false, "");
    EXPECT_EQ(again.GetString("b"), "x < y & z");

    // A directory in the way of the temporary file makes the write fail.
    std::filesystem::create_directories(Personal("userdata.xml.tmp"));
    ASSERT_TRUE(store.SetString("a", "2"));
    TestLog::Capture capture;
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadPersonal("userdata.xml"), saved);
    EXPECT_EQ(store.GetString("a"), "2");   // memory keeps the change for the next save
    std::filesystem::remove(Personal("userdata.xml.tmp"));

    // "dontsaveconfig": success without writing.
    store.SetSaveAllowed(false);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadPersonal("userdata.xml"), saved);
}

TEST_F(ConfigStoreTest, SignedStoreVerifiesAndATamperedFileIsBackedUp) {
    InstallKeys();
    ConfigStore store("userdata_signed", true);
    store.Load(false, false, false, "");
    ASSERT_TRUE(store.SetString("unlock", "1"));
    ASSERT_TRUE(store.Save());
    const std::string signedText = ReadPersonal("userdata_signed.xml");
    ASSERT_NE(signedText.find("<signature>"), std::string::npos) << signedText;

    ConfigStore loaded("userdata_signed", true);
    loaded.Load(false, false, false, "");
    EXPECT_EQ(loaded.GetString("unlock"), "1");
    EXPECT_FALSE(loaded.HasKey("signature"));

    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"edited value", std::string(signedText).replace(signedText.find("<unlock>1"), 9, "<unlock>2")},
        {"no signature", "<root><unlock>1</unlock></root>"},
    };
    WritePersonal("userdata_signed_invalid.xml", "older backup");
    for (const Case& c : cases) {
        WritePersonal("userdata_signed.xml", c.content);
        TestLog::Capture capture;
        ConfigStore tampered("userdata_signed", true);
        tampered.Load(false, false, false, "");
        EXPECT_TRUE(capture.Heard("Invalid signature for config file 'userdata_signed', backing up file as "
                                  "'userdata_signed_invalid.xml' and reverting to blank state."))
            << c.what;
        ASSERT_TRUE(tampered.HasRoot()) << c.what;
        EXPECT_TRUE(tampered.GetRoot()->children.empty()) << c.what;
        EXPECT_EQ(ReadPersonal("userdata_signed_invalid.xml"), c.content) << c.what;
        EXPECT_FALSE(PersonalExists("userdata_signed.xml")) << c.what;
    }
}

TEST_F(ConfigStoreTest, OfBothVariantsTheNewerIsReadAndASaveRemovesTheCompressedOne) {
    struct Case {
        const char* what;
        int compressedAge, plainAge;   // seconds
        const char* expected;
    } cases[] = {
        {"plain newer", 100, 10, "plain"},
        {"compressed newer", 10, 100, "packed"},
    };
    for (const Case& c : cases) {
        WritePersonalGzip("userdata.xml.gz", "<root><v>packed</v></root>");
        WritePersonal("userdata.xml", "<root><v>plain</v></root>");
        AgePersonal("userdata.xml.gz", c.compressedAge);
        AgePersonal("userdata.xml", c.plainAge);
        TestLog::Capture capture;
        ConfigStore store("userdata", false);
        store.Load(false, false, false, "");
        EXPECT_EQ(store.GetString("v"), c.expected) << c.what;
        EXPECT_TRUE(capture.Heard("ConfigStore::Load(): both 'userdata.xml.gz' and 'userdata.xml' exist")) << c.what;

        // The save replaces what was read; the compressed copy must not shadow it next time.
        ASSERT_TRUE(store.SetString("v", "saved"));
        ASSERT_TRUE(store.Save(true));
        EXPECT_FALSE(PersonalExists("userdata.xml.gz")) << c.what;
        ConfigStore again("userdata", false);
        again.Load(false, false, false, "");
        EXPECT_EQ(again.GetString("v"), "saved") << c.what;
    }
}

TEST_F(ConfigStoreTest, AnUnreadableSignedFileIsKeptAndNeverOverwritten) {
    InstallKeys();
    const std::string content = "<root><unlock>1</unlock><signature>abc</signature></root>";
    WritePersonal("userdata_signed.xml", content);
    // The file went away or failed between the read and the check of its signature.
    ConfigStore::SetSignatureCheck([](const char*, bool) { return -1; });
    TestLog::Capture capture;
    ConfigStore store("userdata_signed", true);
    store.Load(false, false, false, "");
    EXPECT_TRUE(capture.Heard("ConfigStore::Load(): Could not read config file 'userdata_signed' to check its "
                              "signature"));
    EXPECT_FALSE(capture.Heard("Invalid signature"));
    EXPECT_FALSE(PersonalExists("userdata_signed_invalid.xml"));
    EXPECT_FALSE(store.HasRoot());
    EXPECT_FALSE(store.SetString("unlock", "2"));
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadPersonal("userdata_signed.xml"), content);
}

TEST_F(ConfigStoreTest, SignedStoreIsNotSavedWhileTheGameModeKeepsItsOwnUserData) {
    InstallKeys();
    ConfigStore::SetGameModeUserDataQuery([] { return true; });
    ConfigStore signedStore("userdata_signed", true);
    ConfigStore plain("userdata", false);
    signedStore.Load(false, false, false, "");
    plain.Load(false, false, false, "");
    TestLog::Capture capture;
    EXPECT_FALSE(signedStore.Save());
    EXPECT_TRUE(capture.Heard("Invalid attempt to save config file 'userdata_signed' with signature in modified game"));
    EXPECT_FALSE(PersonalExists("userdata_signed.xml"));
    EXPECT_TRUE(plain.Save());
    EXPECT_TRUE(PersonalExists("userdata.xml"));
}

}  // namespace

namespace {

TEST_F(ConfigStoreTest, WithoutAKeyASignedFileIsNeitherCondemnedNorOverwritten) {
    WritePersonal("userdata_signed.xml", "<root><unlock>1</unlock><signature>abc</signature></root>");
    TestLog::Capture capture;
    ConfigStore store("userdata_signed", true);
    store.Load(false, false, false, "");
    ASSERT_TRUE(store.HasRoot());
    EXPECT_TRUE(store.GetRoot()->children.empty());
    EXPECT_TRUE(capture.Heard("Cannot check the signature of config file 'userdata_signed' without a signing key"));
    EXPECT_FALSE(PersonalExists("userdata_signed_invalid.xml"));

    ASSERT_TRUE(store.SetString("unlock", "2"));
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(capture.Heard("ConfigStore::Save(): Cannot sign config file 'userdata_signed' without a signing key"));
    EXPECT_EQ(ReadPersonal("userdata_signed.xml"), "<root><unlock>1</unlock><signature>abc</signature></root>");
}

}  // namespace
