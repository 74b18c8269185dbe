// Typed XML trees as files: a library written plain and gzip-compressed reads back as the
// tree it was written from, streamed and whole; a parsed document gives the streamed tree;
// copies own their nodes; released subtrees come back through the bounded pool.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <memory>
#include <string>

#include "fileiotree.h"
#include "logcapture.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlmanager.h"
#include "zynlib/xml/xmlnode.h"

namespace fs = std::filesystem;

namespace {

using ZynLib::LookupKeyName;
using ZynLib::LookupKeySource;
using ZynLib::XMLNode;
namespace Flag = ZynLib::XMLNodeFlag;

enum Key : int32_t { Factions = 1, Faction, Id, Name, Relations, Relation, Licences, Licence, Type, Note, KeyCount };
enum FactionTreeXML : int32_t {};
const LookupKeySource kRows[] = {{"", 0},
                                 {"factions", Factions},
                                 {"faction", Faction},
                                 {"id", Id},
                                 {"name", Name},
                                 {"relations", Relations},
                                 {"relation", Relation},
                                 {"licences", Licences},
                                 {"licence", Licence},
                                 {"type", Type},
                                 {"note", Note},
                                 {"", KeyCount}};
const LookupKeyName<FactionTreeXML, KeyCount> kTable("FactionTreeXML", 0, "", kRows);
using FactionFormat = ZynLib::XMLNodeBase<XMLNode, LookupKeyName<FactionTreeXML, KeyCount>, true, false>;
using FactionDoc = XMLDocBase<FactionFormat>;

// Where two trees first differ ("" when they are equal). Flags are compared under `flagMask`;
// depths and lines only when asked, since trees built in code have neither. An empty text
// counts as none: once written, XML cannot tell them apart, and a copy drops empty texts.
std::string Difference(const XMLNode& a, const XMLNode& b, uint8_t flagMask, bool positions,
                       const std::string& path = "root") {
    if ((a.flags & flagMask) != (b.flags & flagMask))
        return path + ": flags " + std::to_string(a.flags) + " vs " + std::to_string(b.flags);
    if (a.key != b.key)
        return path + ": key " + std::to_string(a.key) + " vs " + std::to_string(b.key);
    if (positions && a.line != b.line)
        return path + ": line " + std::to_string(a.line) + " vs " + std::to_string(b.line);
    if (a.origin != b.origin)
        return path + ": origin";
    if (a.text.value_or("") != b.text.value_or(""))
        return path + ": text '" + a.text.value_or("(none)") + "' vs '" + b.text.value_or("(none)") + "'";
    if (a.attributes.size() != b.attributes.size())
        return path + ": attribute count";
    for (size_t i = 0; i < a.attributes.size(); ++i)
        if (a.attributes[i].key != b.attributes[i].key || a.attributes[i].value != b.attributes[i].value)
            return path + ": attribute " + std::to_string(i) + " '" + a.attributes[i].value + "' vs '" +
                   b.attributes[i].value + "'";
    if (a.children.size() != b.children.size())
        return path + ": child count " + std::to_string(a.children.size()) + " vs " + std::to_string(b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i) {
        const std::string difference =
            Difference(*a.children[i], *b.children[i], flagMask, positions, path + "/" + std::to_string(i));
        if (!difference.empty())
            return difference;
    }
    return "";
}

// A faction library as a loader would build it, with what the writer must get right:
// markup characters, an empty but present text, more than four attributes and children.
XMLNode::Ptr MakeLibrary(int factions) {
    XMLNode::Ptr root = FactionFormat::CreateNode(Factions);
    for (int f = 0; f < factions; ++f) {
        XMLNode& faction = root->AddChild(Faction);
        faction.SetAttribute(Id, "faction_" + std::to_string(f));
        faction.SetAttribute(Name, "{20203," + std::to_string(f) + "} <\"Free\" & 'Fair'>");
        XMLNode& relations = faction.AddChild(Relations);
        for (int r = 0; r < 6; ++r) {
            XMLNode& relation = relations.AddChild(Relation);
            relation.SetAttribute(Id, "faction_" + std::to_string(r));
            relation.SetAttribute(Type, -0.5 + 0.125 * r, 3u);
        }
        XMLNode& licence = faction.AddChild(Licences).AddChild(Licence);
        for (int32_t key : {Id, Name, Type, Note, Relation})
            licence.SetAttribute(key, "value" + std::to_string(key));
        faction.AddChild(Note).text = f % 2 ? "tax & toll" : "";
    }
    return root;
}

// A game folder (the working directory) and a personal folder in a fresh temporary
// directory, with the file layer and the XML manager running on them.
class XMLTreeFileTest : public testing::Test {
protected:
    void SetUp() override {
        tree_ = std::make_unique<TestFiles::Tree>();
        root_ = tree_->root;
        CryptoSession::Create();
        tree_->Start();
        personal_ = ZynLib::FileIO::Get()->GetPersonalRoot();
        XMLManager::Create();
    }
    void TearDown() override {
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        tree_.reset();
    }

    // Writes a copy of `tree` to the personal file `name` (".xml" or ".xml.gz").
    static bool WritePersonal(const std::string& name, const XMLNode& tree) {
        FactionDoc doc;
        doc.SetSchemaLocation("libraries.xsd");
        std::string path = name;
        if (!doc.StartWritingFile(XMLManager::MaskFilename(path, "", true), true))
            return false;
        doc.InitRoot(0) = tree;
        return doc.WriteTree(*doc.GetRoot()) && doc.FinishWriting();
    }

    std::unique_ptr<TestFiles::Tree> tree_;   // game and personal folder, removed in TearDown
    fs::path root_;
    std::string personal_;
};

TEST_F(XMLTreeFileTest, WrittenLibraryReadsBackEqualStreamedAndWhole) {
    const XMLNode::Ptr library = MakeLibrary(40);
    struct Case {
        const char* file;
        bool gz;
    } cases[] = {{"factions.xml", false}, {"packed.xml.gz", true}};
    for (const Case& c : cases) {
        TestLog::Capture capture;
        ASSERT_TRUE(WritePersonal(c.file, *library)) << c.file;
        std::ifstream file(personal_ + c.file, std::ios::binary);
        std::string head(2, '\0');
        file.read(head.data(), 2);
        EXPECT_EQ(head == "\x1f\x8b", c.gz) << c.file << ": gzip magic";

        const std::string name = std::string(c.file).substr(0, std::string(c.file).find('.'));
        for (bool whole : {false, true}) {
            FactionDoc doc;
            doc.Load(name.c_str(), true, false, "", whole, 0, false, false, c.gz);
            ASSERT_NE(doc.GetRoot(), nullptr) << c.file << ": " << doc.GetErrorText();
            // The schema attributes are namespaced: they are not part of the tree.
            EXPECT_EQ(Difference(*doc.GetRoot(), *library, Flag::FormatBits, false), "")
                << c.file << (whole ? " whole" : " streamed");
        }
        EXPECT_FALSE(capture.Heard("not recognized")) << c.file;
    }
}

// An id without a name (0, the table's count, a negative one) would write "<>" or ` ="..."`
// and make the whole file unreadable: the writer leaves exactly those out, each reported
// by the lookup, and the rest reads back.
TEST_F(XMLTreeFileTest, ElementsAndAttributesWithoutANameAreLeftOutAndReported) {
    const XMLNode::Ptr library = MakeLibrary(2);
    XMLNode written = *library;
    XMLNode& faction = *written.children[0];
    faction.SetAttribute(0, "lost");
    faction.SetAttribute(KeyCount, "lost too");
    faction.AddChild(-3).AddChild(Note).text = "under a nameless element";
    faction.AddChild(0);
    TestLog::Capture capture;
    ASSERT_TRUE(WritePersonal("gaps.xml", written));
    for (const char* line : {"The lookup ID 0 does not exist in 'FactionTreeXML'",
                             "The lookup ID 11 does not exist in 'FactionTreeXML'",
                             "The lookup ID -3 does not exist in 'FactionTreeXML'"})
        EXPECT_TRUE(capture.Heard(std::string("LookupKeyName::FormatXMLName(): ") + line)) << line;
    FactionDoc doc;
    doc.Load("gaps", true, false, "", true);
    ASSERT_NE(doc.GetRoot(), nullptr) << doc.GetErrorText();
    EXPECT_EQ(Difference(*doc.GetRoot(), *library, Flag::FormatBits, false), "");
}

TEST_F(XMLTreeFileTest, UnknownNamesInAFileAreReportedWithTheFileAndKeptAsZero) {
    std::ofstream(personal_ + "odd.xml") << R"(<factions><faction id="a" colour="red"><emblem/></faction></factions>)";
    for (bool whole : {false, true}) {
        TestLog::Capture capture;
        FactionDoc doc;
        doc.Load("odd", true, false, "", whole);
        ASSERT_NE(doc.GetRoot(), nullptr) << doc.GetErrorText();
        const XMLNode& faction = *doc.GetRoot()->children[0];
        ASSERT_EQ(faction.attributes.size(), 2u);
        EXPECT_EQ(faction.attributes[1].key, 0);
        EXPECT_EQ(faction.attributes[1].value, "red");
        ASSERT_EQ(faction.children.size(), 1u);
        EXPECT_EQ(faction.children[0]->key, 0);
        for (const char* name : {"colour", "emblem"})
            EXPECT_TRUE(capture.Heard(std::string("LookupKeyName::LookupName(): The key name \"") + name +
                                      "\" is not recognized in lookup FactionTreeXML. Originated from: odd.(xml|xml.gz)"))
                << name << (whole ? " whole" : " streamed");
    }
}

// The same text read by the streaming reader and parsed whole gives one tree: same keys,
// attributes, texts, comments and lines; only the depth (-1 when parsed) and the empty-element
// bit, which only the streaming reader needs, differ.
TEST(XMLTreeFromDocument, ParsedDocumentGivesTheStreamedTree) {
    const std::string text = R"(<?xml version="1.0"?>
<factions>
  <!-- the first -->
  <faction id="a" name="A &amp; B">
    <relations><relation id="b" type="0.5"/><relation id="c" type="-1"/></relations>
    <note>first<licence/>last</note>
    <note><![CDATA[not text]]></note>
    <licences/>
  </faction>
  <faction id="b" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:type="x"/>
</factions>
)";
    XMLManager::PrepareThread();
    for (bool keepComments : {false, true}) {
        xmlTextReaderPtr reader =
            xmlReaderForMemory(text.data(), int(text.size()), "f.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        FactionFormat::XMLReadHandler handler(reader, "f.xml", keepComments);
        XMLNode::Ptr streamed;
        ASSERT_TRUE(handler.ReadNode(streamed, nullptr, nullptr, 0) && streamed);
        handler.ReadTree(*streamed);
        ASSERT_FALSE(streamed->HasFailed());

        FactionDoc doc;
        doc.SetKeepComments(keepComments);
        XMLDocPtr parsed(xmlReadMemory(text.data(), int(text.size()), "f.xml", nullptr, XML_PARSE_NOBLANKS));
        XMLNode built;
        FactionFormat::BuildFromDocument(built, doc, xmlDocGetRootElement(parsed.get()));
        EXPECT_EQ(Difference(built, *streamed, uint8_t(~Flag::Empty), true), "") << keepComments;
        EXPECT_EQ(built.depth, -1);
        EXPECT_EQ(streamed->children.size(), keepComments ? 3u : 2u);
        EXPECT_EQ(built.children.back()->attributes.size(), 1u) << "namespaced attributes are left out";
    }
}

TEST(XMLTreeFromDocument, OriginsAttributesAndListRoom) {
    const char text[] = R"(<factions xxi="3"><faction XXI="7" name="a"/><faction xxi="0"><note/></faction>)"
                        R"(<faction id="1" name="2" type="3" relation="4" licence="5"/></factions>)";
    XMLDocPtr parsed(xmlReadMemory(text, int(sizeof(text) - 1), "f.xml", nullptr, 0));
    FactionDoc doc;
    XMLNode root;
    FactionFormat::BuildFromDocument(root, doc, xmlDocGetRootElement(parsed.get()));
    EXPECT_EQ(root.origin, 3);
    EXPECT_TRUE(root.attributes.empty()) << "xxi is no attribute";
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_EQ(root.children[0]->origin, 7);
    EXPECT_EQ(root.children[0]->attributes.size(), 1u);
    EXPECT_EQ(root.children[1]->origin, 3);
    EXPECT_EQ(root.children[1]->children[0]->origin, 3);
    const XMLNode& five = *root.children[2];
    EXPECT_EQ(five.attributes.capacity(), 5u) << "room for exactly the attributes, made once";
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(five.attributes[i].value, std::to_string(i + 1));
}

TEST(XMLTreeCopy, CopyEqualsItsSourceAndSharesNothing) {
    const XMLNode::Ptr source = MakeLibrary(3);
    source->origin = 2;
    source->line = 17;
    source->depth = 0;
    source->children[0]->depth = 1;
    source->text = "";

    XMLNode copy(*source);
    EXPECT_FALSE(copy.text) << "an empty text is not copied";
    EXPECT_FALSE(copy.children[0]->children[2]->text);
    EXPECT_EQ(*copy.children[1]->children[2]->text, "tax & toll");
    EXPECT_EQ(Difference(copy, *source, 0xFF, true), "");
    std::function<void(const XMLNode&, const XMLNode&)> separate = [&](const XMLNode& a, const XMLNode& b) {
        EXPECT_EQ(a.depth, -1);
        EXPECT_NE(&a, &b);
        if (a.text && b.text) {
            EXPECT_NE(&*a.text, &*b.text);
        }
        for (size_t i = 0; i < a.children.size(); ++i)
            separate(*a.children[i], *b.children[i]);
    };
    separate(copy, *source);

    // Changing the copy anywhere leaves the source as it was.
    const XMLNode before(*source);
    copy.children[1]->children[0]->children[2]->SetAttribute(Type, "changed");
    copy.children[1]->children[2]->text = "changed";
    copy.children[2]->children.pop_back();
    copy.children[0]->attributes.clear();
    EXPECT_EQ(Difference(*source, before, 0xFF, false), "");

    // Assignment replaces what the target held, also from one of its own descendants.
    XMLNode target(*source);
    target = *target.children[1];
    EXPECT_EQ(Difference(target, *source->children[1], 0xFF, true), "");
}

TEST(XMLTreeCopy, KeysFindTheirChildrenInOrder) {
    XMLNode root(FactionFormat::FormatFlags, Factions);
    for (int32_t key : {int32_t(Faction), int32_t(Note), int32_t(Faction), 0, int32_t(Faction), int32_t(Note)})
        root.AddChild(key).SetAttribute(Id, int32_t(root.children.size()));
    struct Case {
        int32_t key;
        const char* found;
    } cases[] = {{Faction, "1 3 5"}, {Note, "2 6"}, {0, "4"}, {Licence, ""}};
    for (const Case& c : cases) {
        std::string found;
        for (const XMLNode& child : root.FindChildren(c.key))
            found += std::string(found.empty() ? "" : " ") + child.FindAttributeValue(Id);
        EXPECT_EQ(found, c.found) << c.key;
        ZynLib::XMLChildRange range = root.FindChildren(c.key);
        size_t steps = 0;
        for (; !range.AtEnd(); range.Next())
            ++steps;
        EXPECT_EQ(steps, std::string(c.found).empty() ? 0u : (std::string(c.found).size() + 1) / 2) << c.key;
    }
    EXPECT_TRUE(XMLNode().FindChildren(Faction).AtEnd());
}

// An importer reading a large library child by child gives every child back; while a job
// reads ahead the released nodes are filled again instead of new ones, and the pool never
// holds more than its limit.
TEST(XMLTreePool, ReadAheadRecyclesReleasedSubtrees) {
    std::string text = "<factions>";
    for (int i = 0; i < 6000; ++i)
        text += "<faction id=\"f" + std::to_string(i) + "\"><relations><relation id=\"x\"/></relations><note/></faction>";
    text += "</factions>";

    for (bool readAhead : {false, true}) {
        const bool created = readAhead && !ZynLib::JobThreadManager::Get();
        if (created)
            ZynLib::JobThreadManager::Create();
        {
            XMLManager::PrepareThread();
            xmlTextReaderPtr reader =
                xmlReaderForMemory(text.data(), int(text.size()), "f.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
            FactionFormat::XMLReadHandler handler(reader, "f.xml", false);
            XMLNode::Ptr root;
            ASSERT_TRUE(handler.ReadNode(root, nullptr, nullptr, 0) && root);
            EXPECT_EQ(handler.GetPoolLimit(), 0u);
            if (readAhead) {
                handler.StartAsyncRead();
                ASSERT_TRUE(handler.IsAsync());
                EXPECT_EQ(handler.GetPoolLimit(), ZynLib::XMLReadHandlerBase::QueueCapacity);
            }
            std::set<const XMLNode*> released;
            size_t reused = 0;
            size_t count = 0;
            for (;;) {
                XMLNode::Ptr faction;
                ASSERT_TRUE(handler.ReadQueuedNode(faction, nullptr, &root->text, 1));
                if (!faction)
                    break;
                handler.ReadTree(*faction);
                ASSERT_EQ(std::string(faction->FindAttributeValue(Id)), "f" + std::to_string(count));
                ASSERT_EQ(faction->children.size(), 2u);
                EXPECT_EQ(faction->flags & Flag::FormatBits, FactionFormat::FormatFlags);
                reused += released.count(faction.get());
                if (readAhead) {
                    released.insert(faction.get());
                    released.insert(faction->children[0].get());
                }
                handler.ReleaseNode(std::move(faction));
                ASSERT_LE(handler.GetPoolSize(), handler.GetPoolLimit());
                ++count;
            }
            EXPECT_EQ(count, 6000u);
            if (readAhead)
                EXPECT_GT(reused, 0u) << "the job filled released nodes";
            else
                EXPECT_EQ(handler.GetPoolSize(), 0u) << "without reading ahead released nodes are destroyed";
        }
        if (created)
            ZynLib::JobThreadManager::Destroy();
    }
}

// An importer takes the root's children one at a time, reads the ones it wants and skips
// the others without building their nodes.
TEST(XMLTreePool, SkippedElementsLeaveTheReaderAtTheirNextSibling) {
    const std::string text = R"(<factions><faction id="a"><relations><relation id="x"/></relations>t</faction>)"
                             R"(<faction id="b"/><faction id="c"><note>n</note></faction><faction id="d"><note/></faction>)"
                             R"(</factions>)";
    for (bool readAhead : {false, true}) {
        const bool created = readAhead && !ZynLib::JobThreadManager::Get();
        if (created)
            ZynLib::JobThreadManager::Create();
        {
            XMLManager::PrepareThread();
            xmlTextReaderPtr reader = xmlReaderForMemory(text.data(), int(text.size()), "f.xml", nullptr, 0);
            FactionFormat::XMLReadHandler handler(reader, "f.xml", false);
            XMLNode::Ptr root;
            ASSERT_TRUE(handler.ReadNode(root, nullptr, nullptr, 0) && root);
            if (readAhead)
                handler.StartAsyncRead();
            std::string seen;
            for (;;) {
                XMLNode::Ptr faction;
                ASSERT_TRUE(handler.ReadQueuedNode(faction, nullptr, &root->text, 1));
                if (!faction)
                    break;
                const std::string id = faction->FindAttributeValue(Id);
                if (id == "c") {
                    XMLDocBase<FactionFormat> none;
                    faction->ReadSubtree(none);   // a document that is not reading: nothing happens
                    handler.ReadTree(*faction);
                    seen += id + "(" + std::to_string(faction->children.size()) + ") ";
                } else {
                    ASSERT_TRUE(handler.SkipElement(*faction));
                    seen += id + " ";
                }
            }
            EXPECT_EQ(seen, "a b c(1) d ") << readAhead;
            EXPECT_FALSE(root->text) << "the text of a skipped child is not the root's";
        }
        if (created)
            ZynLib::JobThreadManager::Destroy();
    }
}

TEST(XMLTreePool, ReleaseKeepsTheDeepestNodesUpToTheLimit) {
    // a[b[d] c e]: released depth-first, so d, b, c are met before e and a.
    auto tree = std::make_unique<XMLNode>(FactionFormat::FormatFlags | Flag::Empty, Faction);
    tree->AddChild(Relations).AddChild(Relation);
    tree->AddChild(Licences);
    tree->AddChild(Note).text = "n";
    const XMLNode* d = tree->children[0]->children[0].get();
    const XMLNode* b = tree->children[0].get();
    XMLNode::Pool pool;
    FactionFormat::XMLWriteHandler writer(nullptr, false, false);
    writer.ReleaseNode(std::move(tree), &pool, 2);
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool[0].get(), d);
    EXPECT_EQ(pool[1].get(), b);
    for (const XMLNode::Ptr& node : pool) {
        EXPECT_EQ(node->key, 0);
        EXPECT_TRUE(node->children.empty() && node->attributes.empty() && !node->text);
        EXPECT_EQ(node->flags & Flag::FormatBits, FactionFormat::FormatFlags);
    }
    writer.ReleaseNode(MakeLibrary(2), nullptr, 100);   // no pool: destroyed
    pool.reserve(8);
    pool.push_back(nullptr);
    writer.DestroyNodes(pool);
    EXPECT_TRUE(pool.empty());
    EXPECT_GE(pool.capacity(), 8u);
    EXPECT_EQ(writer.GetPoolTrimFloor() + writer.GetPoolHeadroom(), 0u);
}

}  // namespace
