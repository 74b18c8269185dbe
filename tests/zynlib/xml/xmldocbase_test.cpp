// Document loading: streamed and whole-document reads of data files, their failures in the
// importers' form, root-only reads with read-ahead, documents from memory.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fileiotree.h"
#include "logcapture.h"
#include "scopedjobpool.h"
#include "xmldump.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlmanager.h"

namespace fs = std::filesystem;

namespace {

using ZynLib::LookupKeyName;
using ZynLib::LookupKeySource;
using ZynLib::XMLNode;

enum Key : int32_t { Library = 1, Item, Id, Value, Diff, KeyCount };
enum LibraryXML : int32_t {};
const LookupKeySource kRows[] = {{"", 0},         {"library", Library}, {"item", Item}, {"id", Id},
                                 {"value", Value}, {"diff", Diff},       {"", KeyCount}};
const LookupKeyName<LibraryXML, KeyCount> kTable("LibraryXML", 0, "", kRows);
using LibraryFormat = ZynLib::XMLNodeBase<XMLNode, LookupKeyName<LibraryXML, KeyCount>, true, false>;
using LibraryDoc = XMLDocBase<LibraryFormat>;

std::string Dump(const XMLNode& node) { return TestXML::Dump(node, kTable); }

std::string LoadError(const char* name) {
    return std::string("Error loading from XML file '") + name + "'. Check the log for further information.";
}

const char kThings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- before the root -->
<library>
  <item id="a" value="1"/>
  <item id="b">text</item>
</library>
)";
const char kThingsDump[] = "library[item id=a value=1;item id=b{text};]";

// A game folder (the working directory) and a personal folder in a fresh temporary
// directory, with the file layer and the XML manager running on them.
class XMLDocBaseTest : public testing::Test {
protected:
    void SetUp() override {
        tree_ = std::make_unique<TestFiles::Tree>();
        root_ = tree_->root;
        CryptoSession::Create();
        tree_->Start();
        personal_ = ZynLib::FileIO::Get()->GetPersonalRoot();
        manager_ = XMLManager::Create();
    }
    void TearDown() override {
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        tree_.reset();
    }

    static void WriteFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void WriteGame(const std::string& name, const std::string& text) { WriteFile(root_ / "game" / name, text); }
    void WritePersonal(const std::string& name, const std::string& text) { WriteFile(personal_ + name, text); }
    void WritePersonalGz(const std::string& name, const std::string& text) {
        fs::create_directories(fs::path(personal_ + name).parent_path());
        gzFile file = gzopen((personal_ + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        gzwrite(file, text.data(), unsigned(text.size()));
        gzclose(file);
    }

    std::unique_ptr<TestFiles::Tree> tree_;   // game and personal folder, removed in TearDown
    fs::path root_;
    std::string personal_;
    XMLManager* manager_ = nullptr;
};

TEST_F(XMLDocBaseTest, LibraryLoadsStreamedOrWhole) {
    WriteGame("libraries/things.xml", kThings);
    for (bool loaderMode : {false, true}) {
        LibraryDoc doc;
        doc.Load("libraries/things", false, false, "", loaderMode);
        EXPECT_EQ(doc.GetErrorText(), "");
        ASSERT_NE(doc.GetRoot(), nullptr);
        EXPECT_EQ(Dump(*doc.GetRoot()), kThingsDump);
        EXPECT_EQ(doc.GetFileName(), "libraries/things.(xml|xml.gz)");
        EXPECT_EQ(doc.GetReadHandler(), nullptr);
        EXPECT_EQ(doc.GetRoot()->children[1]->line, 5u);
    }
}

TEST_F(XMLDocBaseTest, PreferGzChangesTheVariantOrder) {
    WritePersonal("profiles/colours.xml", "<library><item id=\"plain\"/></library>");
    WritePersonalGz("profiles/colours.xml.gz", "<library><item id=\"packed\"/></library>");
    struct Case {
        bool preferGz;
        const char* fileName;
        const char* dump;
    } cases[] = {
        {false, "profiles/colours.(xml|xml.gz)", "library[item id=plain;]"},
        {true, "profiles/colours.(xml.gz|xml)", "library[item id=packed;]"},
    };
    for (const Case& c : cases) {
        LibraryDoc doc;
        doc.Load("profiles/colours", true, false, "", false, 0, false, false, c.preferGz);
        ASSERT_NE(doc.GetRoot(), nullptr) << doc.GetErrorText();
        EXPECT_EQ(Dump(*doc.GetRoot()), c.dump);
        EXPECT_EQ(doc.GetFileName(), c.fileName);
    }
}

TEST_F(XMLDocBaseTest, BadFilesFailInTheImportersForm) {
    struct Case {
        const char* content;   // null: no file
        const char* what;
    } cases[] = {
        {nullptr, "missing"},
        {"", "empty"},
        {"<library><item id=\"a\"></library>", "mismatched tags"},
        {"<library><item id=\"a\"/><item", "truncated"},
        {"<library/><library/>", "second root"},
        {"<library/>trailing", "text after the root"},
        {"<!-- only a comment -->", "no element"},
        {"\xff\xfe<library/>", "bad encoding"},
    };
    int number = 0;
    for (const Case& c : cases) {
        // A name of its own per case: the file layer remembers game files it found missing.
        const std::string name = "libraries/bad" + std::to_string(number++);
        if (c.content)
            WriteGame(name + ".xml", c.content);
        for (bool loaderMode : {false, true}) {
            TestLog::Capture capture;
            LibraryDoc doc;
            doc.Load(name.c_str(), false, false, "", loaderMode);
            EXPECT_EQ(doc.GetErrorText(), LoadError(name.c_str())) << c.what << (loaderMode ? " whole" : " streamed");
            EXPECT_EQ(doc.GetRoot(), nullptr) << c.what;
            EXPECT_EQ(doc.GetReadHandler(), nullptr) << c.what;
            EXPECT_TRUE(capture.Heard(c.content ? "LIBXML2" : "Failed to open the file")) << c.what << ": the cause is logged";
        }
    }
}

TEST_F(XMLDocBaseTest, DiffRootIsRefusedOnlyWhenReadWhole) {
    WriteGame("libraries/patch.xml", "<diff><add sel=\"/library\"/></diff>");
    LibraryDoc streamed;
    streamed.Load("libraries/patch");
    EXPECT_EQ(streamed.GetErrorText(), "");
    ASSERT_NE(streamed.GetRoot(), nullptr);
    EXPECT_EQ(streamed.GetRoot()->key, Diff);

    LibraryDoc whole;
    whole.Load("libraries/patch", false, false, "", true);
    EXPECT_EQ(whole.GetErrorText(), "Ignoring root node 'diff' in XML file 'libraries/patch'.");
    EXPECT_EQ(whole.GetRoot(), nullptr);

    // With validation enabled for the run, every load reads whole.
    manager_->SetValidationEnabled(true);
    LibraryDoc validated;
    validated.Load("libraries/patch");
    EXPECT_EQ(validated.GetErrorText(), "Ignoring root node 'diff' in XML file 'libraries/patch'.");
}

TEST_F(XMLDocBaseTest, PartFilesAreMergedIntoTheWholeDocument) {
    WriteGame("libraries/things.xml", kThings);
    WriteGame("libraries/things_1.xml", "<library><item id=\"c\"/></library>");
    WriteGame("libraries/things_3.xml", "<library><item id=\"skipped\"/></library>");
    LibraryDoc doc;
    doc.Load("libraries/things", false, false, "", false, 0, false, false, false, true);
    ASSERT_NE(doc.GetRoot(), nullptr) << doc.GetErrorText();
    EXPECT_EQ(Dump(*doc.GetRoot()), "library[item id=a value=1;item id=b{text};item id=c;]");
}

TEST_F(XMLDocBaseTest, SchemaWithoutLoaderModeIsReportedAndSkipped) {
    WriteGame("libraries/things.xml", kThings);
    TestLog::Capture capture;
    LibraryDoc doc;
    doc.Load("libraries/things", false, false, "libraries");
    EXPECT_NE(doc.GetRoot(), nullptr);
    EXPECT_TRUE(capture.Heard("XMLDocBase::Load() - Given parameters specify not using the loader-mode and specify a "
                              "schema not validate the XML file against for loading: 'libraries/things'. "
                              "Schemafile-validation is only supported in loader-mode. Validation will be skipped."));
}

TEST_F(XMLDocBaseTest, RootOnlyLeavesTheReaderOpenForTheChildren) {
    std::string big = "<library id=\"list\">";
    for (int i = 0; i < 20000; ++i)
        big += "<item id=\"i" + std::to_string(i) + "\"><item value=\"" + std::to_string(i) + "\"/></item>";
    big += "</library>";
    WritePersonal("saves/big.xml", big);
    WritePersonal("saves/empty.xml", "<library id=\"none\"/>");
    ScopedJobPool pool;
    for (bool readAhead : {false, true}) {
        LibraryDoc doc;
        doc.Load("saves/big", true, true, "", false, 0, false, false, false, false, readAhead);
        ASSERT_NE(doc.GetRoot(), nullptr);
        ZynLib::XMLReadHandlerBase* reader = doc.GetReadHandler();
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->IsAsync(), readAhead);
        EXPECT_TRUE(doc.GetRoot()->children.empty());
        int count = 0;
        for (;;) {
            XMLNode::Ptr child;
            ASSERT_TRUE(reader->ReadQueuedNode(child, nullptr, &doc.GetRoot()->text, 1));
            if (!child)
                break;
            reader->ReadTree(*child);
            ASSERT_EQ(Dump(*child), "item id=i" + std::to_string(count) + "[item value=" + std::to_string(count) + ";]");
            ++count;
            reader->ReleaseNode(std::move(child));
        }
        EXPECT_EQ(count, 20000);
    }

    // An empty root never starts the read-ahead; a listing reads only the start of a file.
    LibraryDoc empty;
    empty.Load("saves/empty", true, true, "", false, 0, false, false, false, false, true);
    ASSERT_NE(empty.GetReadHandler(), nullptr);
    EXPECT_FALSE(empty.GetReadHandler()->IsAsync());
    LibraryDoc listing;
    listing.Load("saves/big", true, true, "", false, 1024);
    ASSERT_NE(listing.GetRoot(), nullptr);
    EXPECT_STREQ(listing.GetRoot()->FindAttributeValue(Id), "list");
}

// Internal entities reach the tree with the text around them; external ones are never read.
TEST_F(XMLDocBaseTest, InternalEntitiesExpandExternalOnesAreNeverFetched) {
    WriteGame("secret.txt", "classified");
    WriteGame("libraries/entities.xml", R"(<?xml version="1.0"?>
<!DOCTYPE library SYSTEM "http://127.0.0.1:9/library.dtd" [
  <!ENTITY secret SYSTEM "file:///secret.txt">
  <!ENTITY inner "AAA">
]>
<library><item id="a">&secret;</item><item id="b">x&inner;y</item><item id="c">x&secret;y</item></library>)");
    for (bool loaderMode : {false, true}) {
        LibraryDoc doc;
        doc.Load("libraries/entities", false, false, "", loaderMode);
        ASSERT_NE(doc.GetRoot(), nullptr) << doc.GetErrorText();
        EXPECT_EQ(Dump(*doc.GetRoot()), "library[item id=a;item id=b{xAAAy};item id=c{xy};]")
            << (loaderMode ? "whole" : "streamed");
    }
}

TEST_F(XMLDocBaseTest, DocumentsFromMemory) {
    struct Case {
        const char* text;
        bool loaded;
        const char* error;
    } cases[] = {
        {"<library><item id=\"x\"/></library>", true, ""},
        {"<DIFF/>", false, "Ignoring root node 'DIFF' in XML ''."},
        {"<library>", false, "Error loading ''. Check the log for further information."},
        {"", false, "Error loading ''. Check the log for further information."},
    };
    for (const Case& c : cases) {
        LibraryDoc doc;
        EXPECT_EQ(doc.LoadFromMemory(c.text, int32_t(std::strlen(c.text))), c.loaded) << c.text;
        EXPECT_EQ(doc.GetErrorText(), c.error) << c.text;
        EXPECT_EQ(doc.GetRoot() != nullptr, c.loaded) << c.text;
        EXPECT_EQ(doc.GetFileName(), "");
    }
    XMLDocPtr parsed(xmlReadMemory("<a><b/></a>", 11, "", nullptr, 0));
    EXPECT_EQ(XMLDocumentToString(parsed.get()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>\n<b/>\n</a>\n");
    EXPECT_EQ(XMLDocumentToString(nullptr), "");
}

}  // namespace
