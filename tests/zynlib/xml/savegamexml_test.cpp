// Saved games: the save-game table's duplicate name, a signed save written section by
// section and read back equal (streamed, read ahead, compressed), escaped values in the file.
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "logcapture.h"
#include "scopedjobpool.h"
#include "testkeys.h"
#include "xmldump.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/xml/savegamexml.h"
#include "zynlib/xml/xmlmanager.h"

namespace fs = std::filesystem;

namespace {

using ZynLib::LookupKeySource;
using ZynLib::XMLNode;

// The save-game table as the registration tables will build it: 1338 rows with the names
// this code uses at their ids, the rest filled with names of our own.
struct SaveRows {
    SaveRows() {
        const std::map<int32_t, const char*> known = {
            {1, "a"},           {2, "abandoned"},      {3, "abort"},        {110, "blocker"},    {111, "blocker"},
            {151, "build"},     {437, "fleetmanager"}, {529, "info"},       {657, "missiles"},   {658, "missilecapacity"},
            {715, "notifications"}, {774, "oxygenstarttime"}, {775, "targetspeed"}, {776, "page"}, {988, "reward"},
            {1012, "savegame"}, {1079, "signature"},   {1242, "ui"},        {1285, "ventures"},  {1287, "version"},
            {1335, "zone"},     {1336, "zonechange"},  {1337, "zonewide"},  {400, "economylog"}, {401, "game"},
            {402, "universe"},  {403, "stats"},        {404, "log"},        {405, "messages"},   {406, "tickercache"},
            {407, "script"},    {408, "md"},           {409, "missions"},   {410, "aidirector"}, {411, "operations"},
            {412, "component"}, {413, "name"},         {414, "entry"},      {415, "value"},
        };
        names.resize(U::SaveXMLCount + 1);
        for (int32_t id = 0; id <= int32_t(U::SaveXMLCount); ++id) {
            const auto found = known.find(id);
            names[size_t(id)] = found != known.end() ? found->second
                                : (id == 0 || id == int32_t(U::SaveXMLCount)) ? ""
                                                                                : "key" + std::to_string(id);
            rows[id] = {names[size_t(id)].c_str(), id};
        }
    }
    std::vector<std::string> names;
    LookupKeySource rows[U::SaveXMLCount + 1];
};

const U::SaveXMLTable& SaveTable() {
    static const SaveRows rows;
    static const U::SaveXMLTable table("SaveXML", 0, "", rows.rows);
    return table;
}

int32_t Key(const char* name) { return SaveTable().FindId(name); }

std::string Dump(const XMLNode& node) { return TestXML::Dump(node, SaveTable()); }

// Test-only signing keys; 1024 bits keep the sanitizer build quick.
struct SigningKeys {
    std::string publicPem;
    std::string privatePem;
    std::string passPhrase = "save-test-phrase";
};

const SigningKeys& Keys() {
    static const SigningKeys keys = [] {
        SigningKeys made;
        ::TestKeys::PemPair pair = ::TestKeys::Generate(made.passPhrase);
        made.publicPem = std::move(pair.publicPem);
        made.privatePem = std::move(pair.privatePem);
        return made;
    }();
    return keys;
}

// The sections of a small game, each section's pieces as the game session builds them.
void FillSection(XMLNode& node, const char* section, int piece) {
    node.key = Key("component");
    node.SetAttribute(Key("name"), std::string(section) + " piece " + std::to_string(piece));
    node.SetAttribute(Key("value"), piece);
    XMLNode& entry = node.AddChild(Key("entry"));
    entry.SetAttribute(Key("name"), "tab\there, line\nbreak, literal [\\012]");
    entry.text = "text " + std::to_string(piece);
}

class SaveGameXMLTest : public testing::Test {
protected:
    void SetUp() override {
        SaveTable();
        char pattern[] = "/tmp/vesk-savegame-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "game");
        oldDirectory_ = fs::current_path();
        fs::current_path(root_ / "game");
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadConfig_ = old != nullptr;
        oldConfig_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        CryptoSession::Create();
        ZynLib::FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);
        personal_ = ZynLib::FileIO::Get()->GetPersonalRoot();
        fs::create_directories(personal_ + "save");
        manager_ = XMLManager::Create();
        pool_ = std::make_unique<ScopedJobPool>();
    }
    void TearDown() override {
        pool_.reset();
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        fs::current_path(oldDirectory_);
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root_);
    }

    void InstallKeys() {
        XMLManager::KeySettings settings;
        settings.publicKey = (root_ / "keys/public.pem").string();
        settings.privateKey = (root_ / "keys/private.pem").string();
        settings.passPhrase = (root_ / "keys/phrase").string();
        fs::create_directories(root_ / "keys");
        std::ofstream(settings.publicKey) << Keys().publicPem;
        std::ofstream(settings.privateKey) << Keys().privatePem;
        std::ofstream(settings.passPhrase) << Keys().passPhrase << "\n";
        manager_->SetKeySettings(settings);
        manager_->SetUpCryptoManager();
    }

    // Writes a saved game in the order of the sections and returns the tree it should read back as.
    std::string WriteSave(const char* name, bool compressed, bool async, bool* written) {
        U::SaveXMLDoc doc;
        *written = false;
        if (!U::StartSaveGameStream(doc, name, true, compressed, true))
            return {};
        if (async) {
            EXPECT_TRUE(doc.StartAsyncWrite());
        }
        std::string expected = "savegame[";
        XMLNode piece(U::SaveXMLFormat::FormatFlags);
        for (const U::SaveGameSection& section : U::SaveGameSections) {
            XMLNode node(U::SaveXMLFormat::FormatFlags, Key(section.name));
            std::string dump = section.name;
            if (section.streamed) {
                EXPECT_TRUE(doc.StartStreamed(node));
                dump += "[";
                for (int i = 0; i < 3; ++i) {
                    FillSection(piece, section.name, i);
                    dump += Dump(piece) + ";";
                    EXPECT_TRUE(doc.WriteTree(piece));
                }
                dump += "]";
            } else {
                if (section.name == std::string("info"))
                    node.AddChild(Key("game")).SetAttribute(Key("version"), 7);
                dump = Dump(node);
            }
            EXPECT_TRUE(doc.WriteTree(node));
            expected += dump + ";";
        }
        *written = U::EndSaveGameStream(doc);
        return expected + "]";
    }

    fs::path root_;
    fs::path oldDirectory_;
    std::string oldConfig_;
    bool hadConfig_ = false;
    std::string personal_;
    XMLManager* manager_ = nullptr;
    std::unique_ptr<ScopedJobPool> pool_;
};

TEST_F(SaveGameXMLTest, DuplicateNameReadsAsItsFirstId) {
    EXPECT_EQ(U::SaveXMLTable::LookupName("blocker"), 110);
    EXPECT_STREQ(U::SaveXMLTable::FormatXMLName(111), "blocker");
    EXPECT_STREQ(U::SaveXMLTable::FormatXMLName(1079), "signature");
    U::SaveXMLDoc doc;
    ASSERT_TRUE(doc.LoadFromMemory("<savegame><blocker/></savegame>", 31));
    EXPECT_EQ(doc.GetRoot()->children[0]->key, 110);
    EXPECT_EQ(doc.GetRoot()->flags, U::SaveXMLFormat::FormatFlags);
}

TEST_F(SaveGameXMLTest, WrittenSectionBySectionSignedAndReadBackEqual) {
    InstallKeys();
    struct Case {
        bool compressed;
        bool async;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        const char* name = c.compressed ? "save/save_002" : "save/save_001";
        bool written = false;
        const std::string expected = WriteSave(name, c.compressed, c.async, &written);
        ASSERT_TRUE(written) << name;
        EXPECT_EQ(manager_->VerifyEmbeddedSignature(name, c.compressed), 1) << name;

        if (!c.compressed) {
            std::ifstream in(personal_ + name + ".xml", std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const std::string file = text.str();
            EXPECT_NE(file.find("name=\"tab[\\011]here, line[\\012]break, literal [\\0012]\""), std::string::npos);
            EXPECT_EQ(file.find("<signature/>"), std::string::npos);
        }

        for (bool readAhead : {false, true}) {
            U::SaveXMLDoc doc;
            doc.Load(name, true, readAhead, "", false, 0, false, false, c.compressed, false, readAhead);
            ASSERT_NE(doc.GetRoot(), nullptr) << doc.GetErrorText();
            XMLNode& root = *doc.GetRoot();
            if (readAhead) {
                // The game's load: the sections one by one while a job parses ahead.
                ZynLib::XMLReadHandlerBase* reader = doc.GetReadHandler();
                ASSERT_TRUE(reader && reader->IsAsync());
                for (;;) {
                    XMLNode::Ptr section;
                    ASSERT_TRUE(reader->ReadQueuedNode(section, nullptr, &root.text, 1));
                    if (!section)
                        break;
                    doc.ReadTree(*section);
                    root.AppendChild(std::move(section));
                }
            }
            ASSERT_FALSE(root.children.empty());
            const XMLNode& signature = *root.children.back();
            EXPECT_EQ(signature.key, 1079);
            EXPECT_GT(signature.text.value_or("").size(), 100u);
            root.children.pop_back();
            EXPECT_EQ(Dump(root), expected) << name << (readAhead ? " read ahead" : " streamed");
        }
    }
}

// A document its writer could not write whole (here a streamed element without a name, no I/O error)
// never replaces the file of the same name, written directly or by the writer job.
TEST_F(SaveGameXMLTest, DocumentWhoseWriterFailedKeepsTheOldFile) {
    InstallKeys();
    for (const bool async : {false, true}) {
        const std::string old = "<savegame><info/></savegame>";
        std::ofstream(personal_ + "save/kept.xml", std::ios::binary) << old;
        TestLog::Capture capture;
        U::SaveXMLDoc doc;
        ASSERT_TRUE(U::StartSaveGameStream(doc, "save/kept", true, false, false));
        if (async) {
            ASSERT_TRUE(doc.StartAsyncWrite());
        }
        XMLNode nameless(U::SaveXMLFormat::FormatFlags, 0);
        // A streamed element cannot be left out: queued when async, the end of the stream reports it.
        (void)doc.StartStreamed(nameless);
        EXPECT_FALSE(U::EndSaveGameStream(doc)) << async;
        std::ifstream in(personal_ + "save/kept.xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), old) << async;
        EXPECT_FALSE(fs::exists(personal_ + "save/kept.xml.tmp")) << async;
        EXPECT_TRUE(capture.Heard("XMLManager::OutputCloseCallback(): The document was not completed; the file is "
                                  "kept as it was: save/kept.xml"))
            << async;
    }
}

TEST_F(SaveGameXMLTest, SaveThatCannotBeSignedReportsFailure) {
    manager_->SetUpCryptoManager();   // no key files here: the manager cannot sign
    TestLog::Capture capture;
    bool written = true;
    WriteSave("save/unsigned", false, false, &written);
    EXPECT_FALSE(written);
    EXPECT_TRUE(capture.Heard("ZynLib::XMLOutputCloseCallback(): Signature construction failed for file "
                              "'save/unsigned.xml'"));
}

}  // namespace
