// The XML manager: masked names opened through the file layer, its libxml2 hooks,
// whole-document loading with validation, the files that amend a document and its keys.
#include "zynlib/xml/xmlmanager.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileiotree.h"
#include "logcapture.h"
#include "zynlib/io/cryptosession.h"

namespace {

using TestFiles::Tree;
using TestFiles::WriteFile;

void WriteGzip(const std::string& path, const std::string& text) {
    WriteFile(path, "");   // creates the folders
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
    gzclose(file);
}

std::string RootName(const xmlDoc* doc) {
    const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    return root ? reinterpret_cast<const char*>(root->name) : "";
}

size_t CountHeard(TestLog::Capture& capture, const std::string& needle) {
    size_t count = 0;
    for (const TestLog::Message& message : capture.Messages())
        count += message.text.find(needle) != std::string::npos;
    return count;
}

// A game folder and a personal folder with the file layer, a crypto session and the XML
// manager running on them.
class XMLManagerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        CryptoSession::Create();
        tree_.Start();
        manager_ = XMLManager::Create();
        ASSERT_TRUE(manager_->IsInitialised());
    }
    void TearDown() override {
        XMLManager::Destroy();
        CryptoSession::Destroy();
    }

    void Game(const std::string& name, const std::string& text) { WriteFile(tree_.game + name, text); }
    void Personal(const std::string& name, const std::string& text) { WriteFile(tree_.Personal() + name, text); }

    XMLDocPtr Open(std::string path, const char* ext, bool personal) {
        const std::string masked = XMLManager::MaskFilename(path, ext, personal);
        return XMLDocPtr(xmlReadFile(masked.c_str(), nullptr, 0));
    }

    Tree tree_;
    XMLManager* manager_ = nullptr;
};

TEST_F(XMLManagerFiles, MaskedNamesOpenTheRightFileAndItsCompressedForm) {
    Game("lib/plain.xml", "<game-plain/>");
    WriteGzip(tree_.game + "lib/packed.xml.gz", "<game-packed/>");
    Game("lib/both.xml", "<both-plain/>");
    WriteGzip(tree_.game + "lib/both.xml.gz", "<both-packed/>");
    Game("same.xml", "<game-same/>");
    Personal("same.xml", "<personal-same/>");
    WriteGzip(tree_.Personal() + "Saves/Quick.xml.gz", "<personal-packed/>");
    Game("lib/named.xml.gz", "<not-compressed/>");   // a ".gz" name with plain text is read as it is

    struct Case {
        const char* path;
        const char* ext;
        bool personal;
        const char* root;   // empty: the open fails
    } cases[] = {
        {"lib/plain", "xml xml.gz", false, "game-plain"},
        {"lib\\plain", "xml.gz xml", false, "game-plain"},
        {"lib/packed", "xml xml.gz", false, "game-packed"},
        {"lib/both", "xml xml.gz", false, "both-plain"},
        {"lib/both", "xml.gz xml", false, "both-packed"},
        {"lib/both.xml.gz", "", false, "both-packed"},
        {"same", "xml", false, "game-same"},
        {"same", "xml", true, "personal-same"},
        {"Saves/Quick", "xml.gz xml", true, "personal-packed"},
        {"lib/named", "xml.gz", false, "not-compressed"},
        {"lib/plain", "xml", true, ""},
        {"lib/packed", "xml", false, ""},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        XMLDocPtr doc = Open(c.path, c.ext, c.personal);
        EXPECT_EQ(RootName(doc.get()), c.root) << c.path << " " << c.ext << " " << c.personal;
        if (!*c.root) {
            EXPECT_TRUE(capture.Heard("XMLManager::InputOpenCallback(): Failed to open the file: ")) << c.path;
        }
    }

    // A maximum size reads only the file's beginning.
    Game("lib/long.xml", "<long>" + std::string(5000, 'x') + "</long>");
    std::string path = "lib/long";
    const std::string masked = XMLManager::MaskFilename(path, "xml", false, 100);
    void* input = XMLManager::InputOpenCallback(masked.c_str());
    ASSERT_NE(input, nullptr);
    std::vector<char> buffer(8000);
    EXPECT_EQ(XMLManager::InputReadCallback(input, buffer.data(), 8000), 100);
    EXPECT_EQ(XMLManager::InputReadCallback(input, buffer.data(), 8000), 0);
    EXPECT_EQ(XMLManager::InputCloseCallback(input), 1);
}

TEST_F(XMLManagerFiles, InputCallbacksReadInPiecesAndRefuseBadCalls) {
    Game("five.xml", "<a/>\n");
    Game("empty.xml", "");
    void* input = XMLManager::InputOpenCallback("file:///five.xml?ext=");
    ASSERT_NE(input, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(XMLManager::InputReadCallback(input, buffer, 0), 0);
    EXPECT_EQ(XMLManager::InputReadCallback(input, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "<a/");
    EXPECT_EQ(XMLManager::InputReadCallback(input, buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), ">\n");
    EXPECT_EQ(XMLManager::InputReadCallback(input, buffer, 8), 0);
    XMLManager::InputCloseCallback(input);

    TestLog::Capture capture;
    input = XMLManager::InputOpenCallback("file:///five.xml?ext=");
    EXPECT_EQ(XMLManager::InputReadCallback(input, buffer, -1), -1);
    EXPECT_TRUE(capture.Heard("XMLManager::InputReadCallback(): Invalid call. Specified len '-1' is negative."));
    errno = 0;
    EXPECT_EQ(XMLManager::InputReadCallback(input, nullptr, 4), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(capture.Heard("ZynLib::XMLInputReadCallback(): Error reading the data. Errorcode: 22"));
    XMLManager::InputCloseCallback(input);
    EXPECT_EQ(XMLManager::InputCloseCallback(nullptr), 1);

    input = XMLManager::InputOpenCallback("file:///empty.xml?ext=");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(XMLManager::InputReadCallback(input, buffer, 8), 0);
    XMLManager::InputCloseCallback(input);

    EXPECT_EQ(XMLManager::InputOpenCallback("FILE:///five.xml"), nullptr);
    EXPECT_TRUE(capture.Heard("XMLManager::InputOpenCallback(): Failed to unmask the filename: FILE:///five.xml"));

    struct Match {
        const char* name;
        int matches;
    } matches[] = {{"file:///x", 1}, {"file:///", 1}, {"file://", 0}, {"personal:///", 1}, {"personal://", 0},
                   {"http://x/y.xml", 0}, {"/etc/passwd", 0}};
    for (const Match& m : matches)
        EXPECT_EQ(XMLManager::MatchCallback(m.name), m.matches) << m.name;
}

TEST(XMLManagerNameOptions, PathsThatLeaveTheirFolderAreRefusedWhereTheNameIsParsed) {
    struct Case {
        const char* masked;
        bool ok;
    } cases[] = {
        {"file:///../x.xml?ext=", false},
        {"file:///%2e%2e/x.xml?ext=", false},
        {"personal:///Save/%2E%2E%2F%2E%2E/x.xml", false},
        {"file:///lib/..%5C..%5Cx.xml?ext=", false},
        {"file:///lib/..", false},
        {"file:////etc/x?ext=", false},
        {"file:///%2Fetc/x?ext=", false},
        {"file:///c:/x.xml", false},
        {"file:///lib/a..b/x.xml?ext=", true},
        {"file:///lib/.../x.xml?ext=", true},
        {"file:///./lib/x.xml?ext=", true},
        {"personal:///Save/Quick.xml.gz?ext=", true},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        XMLManager::FileOptions options;
        EXPECT_EQ(XMLManager::UnmaskFilename(c.masked, options), c.ok) << c.masked;
        EXPECT_EQ(capture.Heard("leads outside its folder"), !c.ok) << c.masked;
    }
}

// A data-signing key and a game file without its signature: every mode that checks fails.
class ModifiedGame : public ZynLib::FileIOClassCallback {
public:
    void OnGameModified(bool) override { ++calls; }
    std::atomic<int> calls{0};
};

TEST(XMLManagerNameOptions, AnUnknownVerifyModeChecksLikeTheDefault) {
    struct Case {
        const char* verify;
        int checks;
    } cases[] = {{"", 1}, {"&verify=0", 0}, {"&verify=3", 1}, {"&verify=7", 1}, {"&verify=-1", 1}};
    for (const Case& c : cases) {
        ModifiedGame modified;
        Tree tree;
        WriteFile(tree.game + ZynLib::FileIO::kDefaultPublicKeyFile, TestFiles::TestKey::Get().PublicPem());
        tree.Start(false, &modified);
        ASSERT_TRUE(ZynLib::FileIO::Get()->IsSignatureCheckingOn());
        WriteFile(tree.game + "lib/x.xml", "<x/>");
        const std::string masked = std::string("file:///lib/x.xml?ext=") + c.verify;
        void* input = XMLManager::InputOpenCallback(masked.c_str());
        EXPECT_NE(input, nullptr) << masked;
        XMLManager::InputCloseCallback(input);
        EXPECT_EQ(modified.calls, c.checks) << masked;
    }
}

TEST(XMLManagerNameOptions, MaxSizeIsDecimalOrHexadecimalAndNothingElse) {
    struct Case {
        const char* value;
        uint64_t size;
    } cases[] = {{"4096", 4096}, {"0x1000", 4096}, {"0X1f;rest", 31}, {"12;34", 12}, {"0x", 0},
                 {"-1", 0},      {"+5", 0},        {" 7", 0},         {"abc", 0},    {"", 0}};
    for (const Case& c : cases) {
        XMLManager::FileOptions options;
        const std::string name = std::string("file:///a?maxsize=") + c.value;
        ASSERT_TRUE(XMLManager::UnmaskFilename(name.c_str(), options)) << c.value;
        EXPECT_EQ(options.maxSize, c.size) << c.value;
    }
}

TEST_F(XMLManagerFiles, ErrorsAreLoggedOnceAndWarningsNotAtAll) {
    TestLog::Capture capture;
    // A relative namespace name is only a warning.
    XMLDocPtr warned = manager_->LoadDocumentFromMemory("<a xmlns='rel'/>", 16, "warned", nullptr, false);
    EXPECT_TRUE(warned);
    EXPECT_EQ(CountHeard(capture, "LIBXML2"), 0u);

    EXPECT_FALSE(manager_->LoadDocumentFromMemory("<a>\n<b></a>", 11, "broken.xml", nullptr, false));
    EXPECT_EQ(CountHeard(capture, "LIBXML2: broken.xml line 2, error 76: Opening and ending tag mismatch"), 1u);

    // libxml2's memory is the engine's from the first manager on.
    EXPECT_NE(reinterpret_cast<void*>(xmlMalloc), reinterpret_cast<void*>(&malloc));
    EXPECT_NE(reinterpret_cast<void*>(xmlFree), reinterpret_cast<void*>(&free));
    EXPECT_EQ(std::string(XMLManager::GetExtensionPattern(true)), ".(xml|xml.gz)");
    EXPECT_EQ(std::string(XMLManager::GetExtensionPattern(false)), ".(xml.gz|xml)");
}

TEST_F(XMLManagerFiles, BoolPropertiesReadTheirWordsInAnyCase) {
    const char* text = R"(<a t1="TRUE" t2="Yes" t3="1" f1="False" f2="NO" f3="0" o1="y" o2="on" o3=""/>)";
    XMLDocPtr doc = manager_->LoadDocumentFromMemory(text, std::strlen(text), "bools", nullptr, false);
    ASSERT_TRUE(doc);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    struct Case {
        const char* name;
        bool fromTrue, fromFalse;   // with default true, with default false
    } cases[] = {{"t1", true, true}, {"t2", true, true},  {"t3", true, true},   {"f1", false, false},
                 {"f2", false, false}, {"f3", false, false}, {"o1", true, false}, {"o2", true, false},
                 {"o3", true, false}, {"missing", true, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZynLib::GetXMLBoolProperty(root, c.name, true), c.fromTrue) << c.name;
        EXPECT_EQ(ZynLib::GetXMLBoolProperty(root, c.name, false), c.fromFalse) << c.name;
    }
    EXPECT_EQ(ZynLib::GetXMLProperty(root, "t2"), "Yes");
    EXPECT_EQ(ZynLib::GetXMLProperty(root, "missing"), "");
}

// --- validation ---------------------------------------------------------------------------

constexpr const char* kWareSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="ware"><xs:complexType>
    <xs:sequence><xs:element name="price" minOccurs="0" maxOccurs="unbounded" type="xs:integer"/></xs:sequence>
    <xs:attribute name="id" use="required"/></xs:complexType></xs:element></xs:schema>)";

std::string NamingSchema(const char* attribute, const char* location, const char* body) {
    return std::string(R"(<ware xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:)") + attribute + "=\"" +
           location + "\" " + body;
}

TEST_F(XMLManagerFiles, ValidationReportsTheFileAndLineOfABadDocument) {
    Game("libraries/ware.xsd", kWareSchema);
    Game("libraries/bad.xml", NamingSchema("noNamespaceSchemaLocation", "ware.xsd", R"(id="x">
  <price>5</price>
  <price>cheap</price>
</ware>)"));
    TestLog::Capture capture;
    EXPECT_FALSE(manager_->LoadDocument("libraries/bad", "xml", false, 3, "", true));
    EXPECT_TRUE(capture.Heard("LIBXML2: file:///libraries/bad?ext=xml line 3, error 1824:")) << [&] {
        std::string all;
        for (const TestLog::Message& m : capture.Messages())
            all += m.text + "\n";
        return all;
    }();
    EXPECT_TRUE(capture.Heard("XMLManager::ValidateAgainstSchema(): Document 'file:///libraries/bad?ext=xml' failed "
                              "validation against schema 'libraries\\ware' - Errorcode: 1824."));
    EXPECT_TRUE(manager_->HasValidationFailed());
}

TEST_F(XMLManagerFiles, TheSchemaADocumentNamesIsFoundBesideIt) {
    Game("libraries/ware.xsd", kWareSchema);
    Game("libraries/a.b.xsd", kWareSchema);
    Game("libraries/diff.xsd", "<not-a-schema/>");   // game names are lower case on disk
    struct Case {
        const char* what;
        std::string document;
        bool personal;
        const char* schema;
        bool loads;
        const char* message;
    } cases[] = {
        {"pair", NamingSchema("schemaLocation", "urn:wares ware.xsd", R"(id="x"/>)"), false, "", true, nullptr},
        {"pair, invalid", NamingSchema("schemaLocation", "urn:wares ware.xsd", "/>"), false, "", false,
         "failed validation against schema 'libraries\\ware'"},
        {"no pair", NamingSchema("schemaLocation", "ware.xsd", R"(id="x"/>)"), false, "", false,
         "ValidateAgainstAutoDetectedSchema() - XSD-validation failure. Invalid schemaLocation in file "
         "'libraries/doc'."},
        {"diff", NamingSchema("noNamespaceSchemaLocation", "diff.xsd", "/>"), false, "", true, nullptr},
        {"Diff", NamingSchema("noNamespaceSchemaLocation", "Diff.xsd", "/>"), false, "", false,
         "The schema 'libraries\\Diff' is invalid."},
        {"several dots", NamingSchema("noNamespaceSchemaLocation", "a.b.xsd", "/>"), false, "", false,
         "against schema 'libraries\\a.b'"},
        {"personal, named", NamingSchema("noNamespaceSchemaLocation", "ware.xsd", "/>"), true, "", true, nullptr},
        {"personal, explicit", NamingSchema("noNamespaceSchemaLocation", "ware.xsd", "/>"), true, kWareSchema, false,
         "failed validation against schema - Errorcode"},
        {"no location", "<ware/>", false, "", true, nullptr},
        {"DTD", "<!DOCTYPE ware [<!ELEMENT ware EMPTY>]><ware><x/></ware>", false, "", false,
         "XMLManager::ValidateAgainstDTD: Document 'file:///libraries/doc?ext=xml' failed validation"},
    };
    for (const Case& c : cases) {
        if (c.personal)
            Personal("libraries/doc.xml", c.document);
        else
            Game("libraries/doc.xml", c.document);
        TestLog::Capture capture;
        XMLDocPtr doc = manager_->LoadDocument("libraries/doc", "xml", c.personal, 3, c.schema, true);
        EXPECT_EQ(bool(doc), c.loads) << c.what;
        if (c.message) {
            EXPECT_TRUE(capture.Heard(c.message)) << c.what;
        }
        // Unvalidated, each of them loads.
        EXPECT_TRUE(manager_->LoadDocument("libraries/doc", "xml", c.personal, 3, c.schema, false)) << c.what;
    }
}

TEST_F(XMLManagerFiles, NamedSchemasAreReadOnceInlineOnesEveryTime) {
    Game("doc.xml", "<ware/>");
    XMLDocPtr doc = manager_->LoadDocument("doc", "xml", false, 3, "", false);
    ASSERT_TRUE(doc);
    TestLog::Capture capture;
    EXPECT_FALSE(manager_->ValidateAgainstSchema(doc.get(), "schemas\\later"));
    Game("schemas/later.xsd", kWareSchema);   // too late: the failure is kept for the run
    EXPECT_FALSE(manager_->ValidateAgainstSchema(doc.get(), "schemas\\later"));
    EXPECT_EQ(CountHeard(capture, "XMLSchema 'schemas\\later' can not be loaded or is not well-formed."), 1u);
    EXPECT_EQ(CountHeard(capture, "The schema 'schemas\\later' is invalid."), 1u);

    // A schema beginning with "<" is text, parsed anew each time.
    EXPECT_FALSE(manager_->ValidateAgainstSchema(doc.get(), "<broken"));
    EXPECT_FALSE(manager_->ValidateAgainstSchema(doc.get(), "<broken"));
    EXPECT_EQ(CountHeard(capture, "XMLManager::ValidateAgainstSchema(): The schema is invalid."), 2u);
    EXPECT_FALSE(manager_->ValidateAgainstSchema(nullptr, kWareSchema));
    EXPECT_FALSE(manager_->ValidateAgainstSchema(doc.get(), nullptr));
    EXPECT_EQ(CountHeard(capture, "Invalid call. Pointer to doc or xmlschema is NULL."), 2u);
}

TEST_F(XMLManagerFiles, EnabledValidationChecksEveryWholeDocumentLoad) {
    Game("libraries/ware.xsd", kWareSchema);
    Game("libraries/bad.xml", NamingSchema("noNamespaceSchemaLocation", "ware.xsd", "/>"));
    EXPECT_TRUE(manager_->LoadDocument("libraries/bad", "xml", false, 3, "", false));
    XMLManager::Destroy();
    manager_ = XMLManager::Create(XMLManager::KeySettings(), true);
    EXPECT_TRUE(manager_->IsValidationEnabled());
    EXPECT_FALSE(manager_->LoadDocument("libraries/bad", "xml", false, 3, "", false));
    EXPECT_FALSE(manager_->LoadDocumentFromMemory("<b/>", 4, "b", kWareSchema, false));
}

// --- file variants ------------------------------------------------------------------------

struct FinderCall {
    std::string name, extensions;
    bool alwaysOnOnly = false, includeOnline = false;
    int calls = 0;
};
FinderCall g_finderCall;

void FakeExtensions(XMLManager::PatchList& patches, const char* name, const char* extensions, bool alwaysOnOnly,
                    bool includeOnline) {
    g_finderCall = {name, extensions, alwaysOnOnly, includeOnline, g_finderCall.calls + 1};
    patches.push_back({std::string("extensions\\ext_a\\") + name, true, 2});
}

TEST_F(XMLManagerFiles, FindFilesListsNumberedPartsThenExtensionFiles) {
    Game("libraries/wares_1.xml", "<wares/>");
    WriteGzip(tree_.game + "libraries/wares_2.xml.gz", "<wares/>");
    Game("libraries/wares_4.xml", "<wares/>");   // wares_3 is missing: 4 is never reached
    Personal("Chapters/ch_1.xml", "<chapters/>");

    const auto names = [](const XMLManager::PatchList& patches) {
        std::vector<std::string> result;
        for (const XMLManager::PatchFile& patch : patches)
            result.push_back(patch.name + (patch.personal ? " personal " : " game ") + std::to_string(patch.extension));
        return result;
    };
    using Names = std::vector<std::string>;

    XMLManager::PatchList patches;
    manager_->FindFiles(patches, "libraries/wares", false, false, false, true, true);
    EXPECT_EQ(names(patches), (Names{"libraries/wares_1 game 0", "libraries/wares_2 game 0"}));

    manager_->SetFileVariantFinder(FakeExtensions);
    g_finderCall = {};
    patches.clear();
    manager_->FindFiles(patches, "libraries/wares", false, true, true, true, false);
    EXPECT_EQ(names(patches), (Names{"libraries/wares_1 game 0", "libraries/wares_2 game 0",
                                     "extensions\\ext_a\\libraries/wares personal 2"}));
    EXPECT_EQ(g_finderCall.calls, 1);
    EXPECT_EQ(g_finderCall.extensions, "xml.gz xml");
    EXPECT_TRUE(g_finderCall.alwaysOnOnly);
    EXPECT_FALSE(g_finderCall.includeOnline);

    patches.clear();
    manager_->FindFiles(patches, "libraries/wares", false, false, false, false, true);
    EXPECT_EQ(names(patches), (Names{"extensions\\ext_a\\libraries/wares personal 2"}));
    EXPECT_EQ(g_finderCall.extensions, "xml xml.gz");

    // Files of the personal folder have no extension variants.
    patches.clear();
    manager_->FindFiles(patches, "Chapters/ch", true, false, false, true, true);
    EXPECT_EQ(names(patches), (Names{"Chapters/ch_1 personal 0"}));
    EXPECT_EQ(g_finderCall.calls, 2);
    manager_->SetFileVariantFinder(nullptr);
}

TEST_F(XMLManagerFiles, ExtensionFilesBelowThePersonalFolderAmendTheDocument) {
    Game("libraries/wares.xml", R"(<wares><ware id="a"/></wares>)");
    Personal("extensions/ext_a/libraries/wares.xml", R"(<diff><add sel="/wares"><ware id="b"/></add></diff>)");
    manager_->SetFileVariantFinder(FakeExtensions);
    XMLManager::PatchList patches;
    manager_->FindFiles(patches, "libraries/wares", false, false, false, false, true);
    manager_->SetFileVariantFinder(nullptr);
    ASSERT_EQ(patches.size(), 1u);
    XMLDocPtr doc = manager_->LoadWithPatches("libraries/wares", "xml xml.gz", false, patches, 3, nullptr, false);
    ASSERT_TRUE(doc);
    const xmlNode* added = xmlDocGetRootElement(doc.get())->children->next;
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ZynLib::GetXMLProperty(added, "id"), "b");
    EXPECT_EQ(ZynLib::GetXMLProperty(added, "xxi"), "2");
}

// --- keys ---------------------------------------------------------------------------------

std::string Pem(EVP_PKEY* key, const char* phrase) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (phrase)
        PEM_write_bio_PrivateKey_traditional(bio, key, EVP_des_ede3_cbc(),
                                             reinterpret_cast<const unsigned char*>(phrase),
                                             static_cast<int>(std::strlen(phrase)), nullptr, nullptr);
    else
        PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    return pem;
}

TEST_F(XMLManagerFiles, KeysComeFromTheDefaultFilesOrLeaveTheManagerNotReady) {
    // Without key files: one warning, no error, a manager that cannot sign.
    XMLManager::Destroy();
    {
        TestLog::Capture capture;
        manager_ = XMLManager::Create();
        ASSERT_NE(manager_->GetCryptoManager(), nullptr);
        EXPECT_FALSE(manager_->GetCryptoManager()->IsReady());
        for (const TestLog::Message& message : capture.Messages())
            EXPECT_NE(message.level, Debug::LevelError) << message.text;
    }

    // Test-only key pair in the default places: the public key in the game folder, the
    // signing key and its pass phrase in the personal folder.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024));
    const XMLManager::KeySettings defaults;
    Game(defaults.publicKey, Pem(key, nullptr));
    Personal(defaults.privateKey, Pem(key, "test-only-phrase"));
    Personal(defaults.passPhrase, "test-only-phrase\n");
    EVP_PKEY_free(key);
    XMLManager::Destroy();
    manager_ = XMLManager::Create();
    ASSERT_NE(manager_->GetCryptoManager(), nullptr);
    EXPECT_TRUE(manager_->GetCryptoManager()->IsReady());

    Personal(defaults.passPhrase, "wrong-phrase\n");
    TestLog::Capture capture;
    manager_->SetUpCryptoManager();
    EXPECT_FALSE(manager_->GetCryptoManager()->IsReady());
    EXPECT_TRUE(capture.Heard("XMLManager::SetUpCryptoManager(): Failed to decode the signing key"));
    for (const TestLog::Message& message : capture.Messages())
        EXPECT_EQ(message.text.find("wrong-phrase"), std::string::npos) << message.text;
}

}  // namespace
