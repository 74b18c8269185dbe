// Typed XML nodes: the node record, the generic reader (streamed and read ahead), the tree
// built from a parsed document, and the generic writer with its escaped values.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "logcapture.h"
#include "scopedjobpool.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/math/random.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlmanager.h"
#include "zynlib/xml/xmlnode.h"

namespace {

using ZynLib::LookupKeyName;
using ZynLib::LookupKeySource;
using ZynLib::XMLNode;
namespace Flag = ZynLib::XMLNodeFlag;

// A small ware library format, in three flavours of the template flags.
enum Key : int32_t {
    Wares = 1, Ware, Id, Name, Price, Min, Average, Max, Production, Method, Time, Amount, Primary, Effect, Type,
    Product, Icon, Tags, Transport, Volume, A, B, KeyCount
};
#define WARE_ROWS                                                                                                   \
    {                                                                                                               \
        {"", 0}, {"wares", Wares}, {"ware", Ware}, {"id", Id}, {"name", Name}, {"price", Price}, {"min", Min},      \
            {"average", Average}, {"max", Max}, {"production", Production}, {"method", Method}, {"time", Time},     \
            {"amount", Amount}, {"primary", Primary}, {"effect", Effect}, {"type", Type}, {"product", Product},     \
            {"icon", Icon}, {"tags", Tags}, {"transport", Transport}, {"volume", Volume}, {"a", A}, {"b", B},       \
            {"", KeyCount}                                                                                          \
    }
enum WarePlainXML : int32_t {};
enum WareLibXML : int32_t {};
enum WarePayloadXML : int32_t {};
const LookupKeySource kRows[KeyCount + 1] = WARE_ROWS;
const LookupKeyName<WarePlainXML, KeyCount> kPlainTable("WarePlainXML", 0, "", kRows);
const LookupKeyName<WareLibXML, KeyCount> kLibTable("WareLibXML", 0, "", kRows);
const LookupKeyName<WarePayloadXML, KeyCount> kPayloadTable("WarePayloadXML", 0, "", kRows);
using PlainFormat = ZynLib::XMLNodeBase<XMLNode, LookupKeyName<WarePlainXML, KeyCount>, false, false>;
using LibFormat = ZynLib::XMLNodeBase<XMLNode, LookupKeyName<WareLibXML, KeyCount>, true, false>;
using PayloadFormat = ZynLib::XMLNodeBase<XMLNode, LookupKeyName<WarePayloadXML, KeyCount>, true, true>;

constexpr const char* kOrigin = "libraries/wares.xml";

// The tree in one line: name(attributes){text}[children], comments as <!text>.
std::string Dump(const XMLNode& node) {
    if (node.IsComment())
        return "<!" + node.text.value_or("(none)") + ">";
    std::string out = node.key ? kLibTable.Format(node.key) : "?";
    if (!node.attributes.empty()) {
        out += "(";
        for (const ZynLib::XMLAttribute& a : node.attributes)
            out += (a.key ? kLibTable.Format(a.key) : "?") + std::string("=") + a.value + ",";
        out.back() = ')';
    }
    if (node.text)
        out += "{" + *node.text + "}";
    if (!node.children.empty()) {
        out += "[";
        for (const XMLNode::Ptr& child : node.children)
            out += Dump(*child) + " ";
        out.back() = ']';
    }
    return out;
}

// Reads a document from memory through the format's reader: the first element is the
// root, its content read straight or read ahead.
template <class Format>
XMLNode::Ptr Read(const std::string& xml, bool keepComments = false, bool readAhead = false) {
    XMLManager::PrepareThread();
    xmlTextReaderPtr reader = xmlReaderForMemory(xml.data(), int(xml.size()), kOrigin, nullptr,
                                                 XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    typename Format::XMLReadHandler handler(reader, kOrigin, keepComments);
    XMLNode::Ptr root;
    do {
        if (!handler.ReadNode(root, nullptr, nullptr, 0) || !root)
            return nullptr;
    } while (root->IsComment());
    if (readAhead) {
        handler.StartAsyncRead();
        EXPECT_TRUE(handler.IsAsync());
    }
    handler.ReadTree(*root);
    return root;
}

// Writes through a document of the format into memory and returns the text.
template <class Format>
class MemoryWriter {
public:
    explicit MemoryWriter(bool indent = true, bool keepComments = false) {
        doc.SetKeepComments(keepComments);
        started_ = doc.StartWriting(xmlNewTextWriterMemory(buffer_.get(), 0), indent);
    }
    std::string Finish() {
        EXPECT_TRUE(started_);
        finished = doc.FinishWriting();
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_.get())),
                           size_t(xmlBufferLength(buffer_.get())));
    }

private:
    // Declared first, so that it outlives a writer the document finishes on destruction.
    XMLBufferPtr buffer_{xmlBufferCreate()};

public:
    XMLDocBase<Format> doc;
    bool finished = false;

private:
    bool started_ = false;
};

const char kLibrary[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- economy wares -->
<wares>
  <ware id="energycells" name="Energy Cells" transport="container" volume="6" tags="economy stationbuilding">
    <price min="10" average="16" max="22"/>
    <production time="60" amount="175" method="default">
      <primary>
        <ware id="solarpower" amount="1"/>
      </primary>
      <effect type="work" product="0.43"/>
    </production>
    <icon>ware_energycells</icon>
  </ware>
  <ware id="water" transport="liquid"/>
</wares>
)";
const char kLibraryDump[] =
    "wares[ware(id=energycells,name=Energy Cells,transport=container,volume=6,tags=economy stationbuilding)"
    "[price(min=10,average=16,max=22) production(time=60,amount=175,method=default)"
    "[primary[ware(id=solarpower,amount=1)] effect(type=work,product=0.43)] icon{ware_energycells}] "
    "ware(id=water,transport=liquid)]";

TEST(XMLNode, SetAttributeReplacesInPlaceAndFormatsNumbers) {
    XMLNode node;
    node.SetAttribute(Id, "first");
    node.SetAttribute(Name, "n");
    node.SetAttribute(Id, "second");
    ASSERT_EQ(node.attributes.size(), 2u);
    EXPECT_EQ(node.attributes[0].key, Id);
    EXPECT_EQ(node.attributes[0].value, "second");

    struct Case {
        void (*set)(XMLNode&);
        const char* text;
    } cases[] = {
        {[](XMLNode& n) { LibFormat::SetAttribute(n, Min, int32_t(-2147483647 - 1)); }, "-2147483648"},
        {[](XMLNode& n) { LibFormat::SetAttribute(n, Min, uint64_t(18446744073709551615ull)); }, "18446744073709551615"},
        {[](XMLNode& n) { LibFormat::SetAttribute(n, Min, int64_t(-42)); }, "-42"},
        {[](XMLNode& n) { LibFormat::SetAttribute(n, Min, 100.0f, ZynLib::kAutoPrecision); }, "100"},
        {[](XMLNode& n) { LibFormat::SetAttribute(n, Min, 0.000012, 2u); }, "1.2e-05"},
    };
    for (const Case& c : cases) {
        c.set(node);
        EXPECT_STREQ(node.FindAttributeValue(Min), c.text);
    }
    EXPECT_EQ(node.attributes.size(), 3u);
    EXPECT_STREQ(node.FindAttributeValue(Max, "none"), "none");
}

TEST(XMLNode, ListsSpillFromInlinePlacesToAlignedStorageInOrder) {
    XMLNode node(LibFormat::FormatFlags, Ware);
    for (int32_t i = 1; i <= 9; ++i) {
        node.SetAttribute(i, i);
        node.AddChild(i);
        if (i == 4) {
            EXPECT_TRUE(node.attributes.IsInline());
            EXPECT_TRUE(node.children.IsInline());
        }
    }
    EXPECT_EQ(node.attributes.capacity(), 16u);   // 4, then 8, then 16
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node.attributes.data()) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node.children.data()) % 64, 0u);

    XMLNode moved;
    moved.TakeContentFrom(node);
    EXPECT_EQ(node.attributes.size() + node.children.size(), 0u);
    ASSERT_EQ(moved.children.size(), 9u);
    for (int32_t i = 1; i <= 9; ++i) {
        EXPECT_EQ(moved.attributes[size_t(i - 1)].value, std::to_string(i));
        EXPECT_EQ(moved.children[size_t(i - 1)]->key, i);
        EXPECT_EQ(moved.children[size_t(i - 1)]->flags, LibFormat::FormatFlags);
    }
    moved.Clear();
    EXPECT_EQ(moved.key, 0);
    EXPECT_TRUE(moved.attributes.empty() && moved.children.empty() && !moved.text);
    EXPECT_EQ(moved.flags, LibFormat::FormatFlags);
}

TEST(XMLNode, InsertingMovesEntriesAroundTheGapInlineAndOnTheHeap) {
    ZynLib::SmallVector<ZynLib::XMLAttribute, 4> list;
    const std::string longValue(40, 'v');   // heap text: moving must take it over intact
    for (int32_t key : {1, 2, 4})
        list.emplace_back(key, key == 2 ? longValue : std::to_string(key));
    list.emplace(2, 3, "3");   // inline, into the middle
    EXPECT_TRUE(list.IsInline());
    list.emplace(0, 0, "0");   // full: grows to twice the capacity around the gap
    EXPECT_EQ(list.capacity(), 8u);
    list.emplace(5, 5, "5");   // an append through the same road
    ASSERT_EQ(list.size(), 6u);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list[size_t(i)].key, i);
        EXPECT_EQ(list[size_t(i)].value, i == 2 ? longValue : std::to_string(i));
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.data()) % 64, 0u);
    list.reserve(3);
    EXPECT_EQ(list.capacity(), 8u) << "reserving less never shrinks";
}

TEST(XMLNode, TakenOverValuesAndTextsLeaveTheirSourceEmpty) {
    XMLNode node;
    std::string value(30, 'a');
    node.SetAttribute(Id, std::move(value));
    EXPECT_TRUE(value.empty());
    std::string second = "b";
    node.SetAttribute(Id, std::move(second));
    EXPECT_TRUE(second.empty());
    ASSERT_EQ(node.attributes.size(), 1u);
    EXPECT_EQ(node.attributes[0].value, "b");

    EXPECT_FALSE(node.text);
    node.text = "";
    EXPECT_TRUE(node.text.has_value());
    std::string text(30, 't');
    node.text = std::move(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(*node.text, std::string(30, 't'));
    node.text = std::nullopt;
    EXPECT_FALSE(node.text);
}

TEST(XMLNode, ReleaseNodeKeepsNodesUpToThePoolLimit) {
    for (size_t limit : {size_t(0), size_t(2), size_t(10)}) {
        auto tree = std::make_unique<XMLNode>(PayloadFormat::FormatFlags | Flag::Empty, Ware);
        tree->text = "x";
        tree->SetAttribute(Id, "e");
        tree->AddChild(Price).AddChild(Min);
        XMLNode::Pool pool;
        XMLNode::Release(std::move(tree), &pool, limit);
        ASSERT_EQ(pool.size(), std::min<size_t>(limit, 3)) << limit;
        for (const XMLNode::Ptr& node : pool) {
            EXPECT_EQ(node->key, 0);
            EXPECT_TRUE(node->attributes.empty() && node->children.empty() && !node->text);
            EXPECT_EQ(node->flags & Flag::FormatBits, PayloadFormat::FormatFlags);
        }
    }
}

class XMLReadModes : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            pool_ = std::make_unique<ScopedJobPool>();
    }
    void TearDown() override { pool_.reset(); }

private:
    std::unique_ptr<ScopedJobPool> pool_;
};

TEST_P(XMLReadModes, LibraryBecomesTypedTree) {
    const XMLNode::Ptr root = Read<LibFormat>(kLibrary, false, GetParam());
    ASSERT_TRUE(root);
    EXPECT_EQ(Dump(*root), kLibraryDump);
    EXPECT_EQ(root->flags, Flag::FormatB1);
    EXPECT_EQ(root->depth, 0);
    EXPECT_EQ(root->line, 3u);
    const XMLNode& energy = *root->children[0];
    EXPECT_EQ(energy.depth, 1);
    EXPECT_EQ(energy.line, 4u);
    EXPECT_EQ(energy.children[1]->children[0]->children[0]->depth, 4);
    EXPECT_EQ(root->children[1]->flags, Flag::FormatB1 | Flag::Empty);
    EXPECT_EQ(energy.children[0]->flags, Flag::FormatB1 | Flag::Empty);
}

TEST_P(XMLReadModes, TextCommentsAndNamespaceAttributes) {
    struct Case {
        const char* xml;
        bool keepComments;
        const char* dump;
    } cases[] = {
        // Of several text segments the last stays; CDATA is not text.
        {"<a>x<b/>y</a>", false, "a{y}[b]"},
        {"<a><![CDATA[z]]></a>", false, "a"},
        {"<a><b></b></a>", false, "a[b]"},
        {"<a>&lt;1&amp;2&gt;</a>", false, "a{<1&2>}"},
        {"<wares xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"w.xsd\" "
         "id=\"1\"/>",
         false, "wares(id=1)"},
        {"<a><!-- note --><b/></a>", false, "a[b]"},
        {"<a><!-- note --><b/></a>", true, "a[<! note > b]"},
        {"<!-- lead --><a/>", true, "a"},
    };
    for (const Case& c : cases) {
        const XMLNode::Ptr root = Read<LibFormat>(c.xml, c.keepComments, GetParam());
        ASSERT_TRUE(root) << c.xml;
        EXPECT_EQ(Dump(*root), c.dump) << c.xml;
        for (const XMLNode::Ptr& child : root->children)
            EXPECT_EQ(child->flags & Flag::Comment, child->key == 0 ? Flag::Comment : 0) << c.xml;
    }
}

TEST_P(XMLReadModes, UnknownNamesAreReportedAndReadAsZero) {
    TestLog::Capture capture;
    const XMLNode::Ptr root =
        Read<LibFormat>(R"(<wares><ware bogus1="x" bogus2="y" id="e"/><gadget><b/></gadget></wares>)", false, GetParam());
    ASSERT_TRUE(root);
    EXPECT_EQ(Dump(*root), "wares[ware(?=y,id=e) ?[b]]");
    for (const char* name : {"bogus1", "bogus2", "gadget"})
        EXPECT_TRUE(capture.Heard("The key name \"" + std::string(name) +
                                  "\" is not recognized in lookup WareLibXML. Originated from: " + kOrigin))
            << name;
}

TEST_P(XMLReadModes, BrokenDocumentsMarkTheNodesThatFailed) {
    const char* cases[] = {
        "<wares><ware id=\"a\"><price/>",          // truncated
        "<wares><ware id=\"a\"></wares>",          // mismatched end tag
        "<wares><ware id=\"a\" id=\"b\"/></wares>", // attribute twice
        "<wares><ware>\x01</ware></wares>",         // character not allowed in XML
    };
    for (const char* xml : cases) {
        TestLog::Capture capture;
        const XMLNode::Ptr root = Read<LibFormat>(xml, false, GetParam());
        if (!root)
            continue;   // the parser refused the root element itself
        EXPECT_TRUE(root->HasFailed()) << xml;
        EXPECT_TRUE(capture.Heard("LIBXML2")) << xml;
    }
}

// Builds the tree of a document parsed whole, as loads with patches do.
template <class Format>
XMLNode::Ptr ReadWhole(const std::string& xml) {
    XMLDocBase<Format> doc;
    XMLDocPtr parsed(xmlReadMemory(xml.data(), int(xml.size()), kOrigin, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS));
    if (!parsed)
        return nullptr;
    auto node = std::make_unique<XMLNode>();
    Format::BuildFromDocument(*node, doc, xmlDocGetRootElement(parsed.get()));
    return node;
}

// Text around an entity reference is one text with the replacement in it, streamed, read
// ahead and parsed whole alike. A child element, comment or CDATA section still splits an
// element's text, and the last piece that is not blank stays.
TEST_P(XMLReadModes, EntityReferencesJoinTheTextAroundThem) {
    const std::string dtd = R"(<!DOCTYPE wares [<!ENTITY a "AAA"><!ENTITY b "B&a;B"><!ENTITY sp " ">)"
                            R"(<!ENTITY none "">]>)";
    struct Case {
        const char* xml;
        const char* dump;
    } cases[] = {
        {"<wares>x&a;y</wares>", "wares{xAAAy}"},
        {"<wares>&a;</wares>", "wares{AAA}"},
        {"<wares>x&b;&#65;&amp;y</wares>", "wares{xBAAABA&y}"},
        {"<wares>&a;&sp;&a;</wares>", "wares{AAA AAA}"},
        {"<wares>&a; &a;</wares>", "wares{AAA AAA}"},
        {"<wares name=\"&b;\">x&a;<ware>&a;</ware>&b;</wares>", "wares(name=BAAAB){BAAAB}[ware{AAA}]"},
        {"<wares>x<ware/>&none;</wares>", "wares{x}[ware]"},   // an empty or blank run changes nothing
        {"<wares>x<ware/>&sp;</wares>", "wares{x}[ware]"},
        {"<wares>x&a;<!--c-->y</wares>", "wares{y}"},
        {"<wares>x&a;<![CDATA[c]]>y&a;</wares>", "wares{yAAA}"},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        const std::string xml = dtd + c.xml;
        const XMLNode::Ptr streamed = Read<LibFormat>(xml, false, GetParam());
        const XMLNode::Ptr whole = ReadWhole<LibFormat>(xml);
        ASSERT_TRUE(streamed && whole) << c.xml;
        EXPECT_EQ(Dump(*streamed), c.dump) << c.xml;
        EXPECT_EQ(Dump(*whole), c.dump) << c.xml << " whole";
        EXPECT_TRUE(capture.Messages().empty()) << c.xml;
    }
}

// Replacement text that libxml2 lets through but that grows one text beyond the reader's
// bound is cut there and reported once; the read goes on.
TEST_P(XMLReadModes, EntityTextBeyondTheBoundIsCutAndReported) {
    const std::string big(200000, 'x');
    std::string xml = "<!DOCTYPE wares [<!ENTITY big \"" + big + "\">]><wares>";
    for (int i = 0; i < 2; ++i) {
        xml += "<ware>";
        for (int n = 0; n < 8; ++n)
            xml += "&big;";
        xml += "</ware>";
    }
    xml += "<ware id=\"after\"/></wares>";
    for (bool whole : {false, true}) {
        TestLog::Capture capture;
        const XMLNode::Ptr root = whole ? ReadWhole<LibFormat>(xml) : Read<LibFormat>(xml, false, GetParam());
        ASSERT_TRUE(root) << whole;
        ASSERT_FALSE(root->HasFailed()) << whole;
        ASSERT_EQ(root->children.size(), 3u) << whole;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(root->children[i]->text) << whole;
            EXPECT_EQ(root->children[i]->text->size(), 5 * big.size()) << "the sixth piece no longer fits";
        }
        EXPECT_STREQ(root->children[2]->FindAttributeValue(Id), "after");
        size_t reports = 0;
        for (const auto& message : capture.Messages())
            reports += message.text.find("expands beyond the entity limits and is cut") != std::string::npos;
        EXPECT_EQ(reports, 1u) << "one report per document";
    }
}

// Entities in attribute values are expanded by the reader; nested definitions that would
// blow a few hundred bytes up into gigabytes are refused, and the read ends without hanging.
TEST_P(XMLReadModes, EntitiesInAttributesExpandWithinLimits) {
    auto document = [](int levels, const char* use) {
        std::string xml = "<!DOCTYPE wares [<!ENTITY e0 \"0123456789\">";
        for (int level = 1; level <= levels; ++level) {
            xml += "<!ENTITY e" + std::to_string(level) + " \"";
            for (int i = 0; i < 10; ++i)
                xml += "&e" + std::to_string(level - 1) + ";";
            xml += "\">";
        }
        return xml + "]><wares><ware name=\"" + use + "\"/><ware id=\"after\"/></wares>";
    };
    {
        TestLog::Capture capture;
        const XMLNode::Ptr root = Read<LibFormat>(document(1, "&e1;"), false, GetParam());
        ASSERT_TRUE(root);
        std::string tenfold;
        for (int i = 0; i < 10; ++i)
            tenfold += "0123456789";
        EXPECT_EQ(Dump(*root), "wares[ware(name=" + tenfold + ") ware(id=after)]");
        EXPECT_TRUE(capture.Messages().empty());
    }
    TestLog::Capture capture;
    const XMLNode::Ptr bomb = Read<LibFormat>(document(9, "&e9;"), false, GetParam());
    EXPECT_TRUE(!bomb || bomb->HasFailed());
    EXPECT_TRUE(capture.Heard("LIBXML2"));
}

INSTANTIATE_TEST_SUITE_P(XMLRead, XMLReadModes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "ReadAhead" : "Streamed"; });

TEST(XMLRead, FormatFlagsAreRecordedInEveryNode) {
    const char xml[] = "<wares><ware/><!-- c --></wares>";
    struct Case {
        XMLNode::Ptr root;
        uint8_t flags;
    } cases[] = {
        {Read<PlainFormat>(xml, true), 0},
        {Read<LibFormat>(xml, true), Flag::FormatB1},
        {Read<PayloadFormat>(xml, true), Flag::FormatB1 | Flag::FormatB2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.root);
        EXPECT_EQ(c.root->flags, c.flags);
        EXPECT_EQ(c.root->children[0]->flags, c.flags | Flag::Empty);
        EXPECT_EQ(c.root->children[1]->flags, c.flags | Flag::Comment);
    }
}

TEST(XMLRead, PooledNodesAreReusedWithTheirFormatBits) {
    const std::string xml = "<wares><ware id=\"a\"><price/><icon/></ware><ware id=\"b\"><price min=\"1\">t</price>"
                            "<icon/></ware></wares>";
    xmlTextReaderPtr reader = xmlReaderForMemory(xml.data(), int(xml.size()), kOrigin, nullptr, XML_PARSE_NONET);
    PayloadFormat::XMLReadHandler handler(reader, kOrigin, false);
    handler.SetPoolLimit(8);
    XMLNode::Ptr root;
    ASSERT_TRUE(handler.ReadNode(root, nullptr, nullptr, 0) && root);

    XMLNode::Ptr first;
    ASSERT_TRUE(handler.ReadNode(first, nullptr, &root->text, 1) && first);
    handler.ReadTree(*first);
    const XMLNode* firstWare = first.get();
    const XMLNode* firstIcon = first->children[1].get();
    handler.ReleaseNode(std::move(first));
    EXPECT_EQ(handler.GetPoolSize(), 3u);

    XMLNode::Ptr second;
    ASSERT_TRUE(handler.ReadNode(second, nullptr, &root->text, 1) && second);
    handler.ReadTree(*second);
    EXPECT_EQ(Dump(*second), "ware(id=b)[price(min=1){t} icon]");
    EXPECT_EQ(handler.GetPoolSize(), 1u);
    // Children go into the pool before their parent, and the pool hands out the last one first.
    EXPECT_EQ(second->children[0].get(), firstWare);
    EXPECT_EQ(second->children[1].get(), firstIcon);
    EXPECT_EQ(second->children[0]->flags, PayloadFormat::FormatFlags);
    EXPECT_EQ(second->children[1]->flags, PayloadFormat::FormatFlags | Flag::Empty);
}

TEST(XMLRead, WholeDocumentBuildsTheSameTreeAndTakesExtensionNumbers) {
    XMLDocBase<LibFormat> doc;
    {
        XMLDocPtr parsed(xmlReadMemory(kLibrary, int(sizeof(kLibrary) - 1), kOrigin, nullptr, XML_PARSE_NOBLANKS));
        XMLNode node;
        LibFormat::BuildFromDocument(node, doc, xmlDocGetRootElement(parsed.get()));
        EXPECT_EQ(Dump(node), kLibraryDump);
        EXPECT_EQ(node.flags, Flag::FormatB1);
        EXPECT_EQ(node.children[0]->line, 4u);
    }
    const char patched[] = R"(<wares><ware id="a" xxi="2"><price min="1"/><!-- c --></ware><ware id="b" XXI="x"/></wares>)";
    for (bool keepComments : {false, true}) {
        doc.SetKeepComments(keepComments);
        XMLDocPtr parsed(xmlReadMemory(patched, int(sizeof(patched) - 1), kOrigin, nullptr, 0));
        XMLNode node;
        LibFormat::BuildFromDocument(node, doc, xmlDocGetRootElement(parsed.get()));
        EXPECT_EQ(Dump(node), keepComments ? "wares[ware(id=a)[price(min=1) <! c >] ware(id=b)]"
                                           : "wares[ware(id=a)[price(min=1)] ware(id=b)]");
        EXPECT_EQ(node.origin, 0);
        EXPECT_EQ(node.children[0]->origin, 2);
        EXPECT_EQ(node.children[0]->children[0]->origin, 2);
        EXPECT_EQ(node.children[1]->origin, 0);
    }
}

TEST(XMLWrite, ElementsTextAndSchemaAttributesOnTheRootOnly) {
    for (bool indent : {true, false}) {
        MemoryWriter<LibFormat> writer(indent);
        writer.doc.SetSchemaLocation("libraries.xsd");
        XMLNode& root = writer.doc.InitRoot(Wares);
        XMLNode& ware = root.AddChild(Ware);
        ware.SetAttribute(Id, "energycells");
        ware.SetAttribute(Name, "Energy \"Cells\" & <more>");
        ware.AddChild(Icon).text = "";                // present but empty: separate end tag
        ware.AddChild(Price).SetAttribute(Min, 10);   // no text, no children: empty element
        ware.AddChild(Tags).text = "a & b";
        XMLNode& comment = ware.AddChild(0);
        comment.flags |= Flag::Comment;
        comment.text = " not written ";
        ASSERT_TRUE(writer.doc.WriteTree(root));
        EXPECT_EQ(root.key, 0);
        EXPECT_TRUE(root.children.empty());
        const std::string pad = indent ? "  " : "";
        EXPECT_EQ(writer.Finish(),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<wares xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xsi:noNamespaceSchemaLocation=\"libraries.xsd\">\n" +
                      pad + "<ware id=\"energycells\" name=\"Energy &quot;Cells&quot; &amp; &lt;more&gt;\">\n" + pad +
                      pad + "<icon></icon>\n" + pad + pad + "<price min=\"10\"/>\n" + pad + pad +
                      "<tags>a &amp; b</tags>\n" + pad + "</ware>\n</wares>\n");
        EXPECT_TRUE(writer.finished);
    }
}

TEST(XMLWrite, CommentsAreWrittenOnlyWhenTheDocumentKeepsThem) {
    for (bool keep : {false, true}) {
        MemoryWriter<LibFormat> writer(false, keep);
        XMLNode& root = writer.doc.InitRoot(Wares);
        XMLNode& comment = root.AddChild(0);
        comment.flags |= Flag::Comment;
        comment.text = " kept ";
        ASSERT_TRUE(writer.doc.WriteTree(root));
        const std::string text = writer.Finish();
        EXPECT_EQ(text.find("<!-- kept -->") != std::string::npos, keep) << text;
    }
}

TEST(XMLWrite, EscapedAttributeValuesReadBackUnchanged) {
    struct Case {
        std::string value;
        const char* written;   // as it stands in the file
    } cases[] = {
        {"a\tb", "a[\\011]b"},
        {"line\nbreak\x01", "line[\\012]break[\\01]"},
        {"x[\\012]y", "x[\\0012]y"},    // a literal escape gets one more 0
        {"[\\0x]", "[\\0x]"},           // not a number: left alone
        {"[\\00x]", "[\\000x]"},        // would lose its 0 on reading
        {"[\\0 12]", "[\\00 12]"},      // reading skips blanks inside the brackets
        {"[\\012", "[\\012"},           // no closing bracket
        {"[\\0\x01]", "[\\00][\\01]]"},     // a control character inside a literal group
        {"[\\0\t5]", "[\\00][\\011]5]"},
        {"[\\0\n", "[\\00][\\012]"},
        {"plain \xc3\xa9t\xc3\xa9", "plain \xc3\xa9t\xc3\xa9"},
    };
    for (const Case& c : cases) {
        MemoryWriter<PayloadFormat> writer(false);
        writer.doc.InitRoot(Wares).SetAttribute(Name, c.value);
        ASSERT_TRUE(writer.doc.WriteTree(*writer.doc.GetRoot()));
        const std::string text = writer.Finish();
        EXPECT_NE(text.find("name=\"" + std::string(c.written) + "\""), std::string::npos) << text;
        const XMLNode::Ptr back = Read<PayloadFormat>(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(std::string(back->FindAttributeValue(Name)), c.value) << text;
    }
    // Formats without the flag neither write nor read the escaped form.
    MemoryWriter<LibFormat> writer(false);
    writer.doc.InitRoot(Wares).SetAttribute(Name, "x[\\012]");
    ASSERT_TRUE(writer.doc.WriteTree(*writer.doc.GetRoot()));
    const XMLNode::Ptr back = Read<LibFormat>(writer.Finish());
    EXPECT_STREQ(back->FindAttributeValue(Name), "x[\\012]");
}

// Every value of bytes 1-255 survives writing and reading: random values, drawn mostly
// from the pieces of the escaped form so that literal groups, bare markers and control
// characters meet in every order.
TEST(XMLWrite, EveryByteStringReadsBackUnchanged) {
    const char* const pieces[] = {"[\\0", "[\\00", "]", "0", "1", "12", "40", " ", "/", "#", "+", "\\", "["};
    ZynLib::Random random(0x5EEDu);
    for (int round = 0; round < 3000; ++round) {
        std::string value;
        const size_t length = random.NextBelow(16);
        for (size_t i = 0; i < length; ++i) {
            switch (random.NextBelow(3)) {
                case 0: value += pieces[random.NextBelow(std::size(pieces))]; break;
                case 1: value += char(1 + random.NextBelow(31)); break;
                default: value += char(1 + random.NextBelow(255)); break;
            }
        }
        const std::string escaped = ZynLib::XMLWriteHandlerBase::EscapeAttributeValue(value);
        ASSERT_EQ(ZynLib::UnescapeControlCharacters(escaped.c_str()), value) << escaped;
        for (const char c : escaped)
            ASSERT_FALSE(c >= 1 && c <= 31) << escaped;
    }
    // Through a document, which libxml2 refuses whole over one byte that is no part of a
    // character XML carries: whole characters travel as they are, stray bytes of 128-255 and
    // the non-character U+FFFE as escapes.
    const char* const utf8[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x9a\x80", "\xef\xbf\xbe", "\xc3", "\xa9", "\xff",
                                "\xed\xa0\x80"};
    for (int round = 0; round < 300; ++round) {
        std::string value;
        const size_t length = random.NextBelow(16);
        for (size_t i = 0; i < length; ++i) {
            switch (random.NextBelow(4)) {
                case 0: value += pieces[random.NextBelow(std::size(pieces))]; break;
                case 1: value += char(1 + random.NextBelow(31)); break;
                case 2: value += utf8[random.NextBelow(std::size(utf8))]; break;
                default: value += char(32 + random.NextBelow(95)); break;
            }
        }
        MemoryWriter<PayloadFormat> writer(false);
        writer.doc.InitRoot(Wares).SetAttribute(Name, value);
        ASSERT_TRUE(writer.doc.WriteTree(*writer.doc.GetRoot()));
        const std::string text = writer.Finish();
        const XMLNode::Ptr back = Read<PayloadFormat>(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(std::string(back->FindAttributeValue(Name)), value) << text;
    }
}

TEST(XMLWrite, AnElementWhoseIdHasNoNameIsLeftOutWithTheLookupsLine) {
    TestLog::Capture capture;
    MemoryWriter<LibFormat> writer;
    XMLNode& root = writer.doc.InitRoot(Wares);
    root.AddChild(0).SetAttribute(Id, "lost");
    root.AddChild(Ware).SetAttribute(Id, "kept");
    EXPECT_TRUE(writer.doc.WriteTree(root));
    EXPECT_TRUE(capture.Heard("LookupKeyName::FormatXMLName(): The lookup ID 0 does not exist in 'WareLibXML'"));
    const std::string text = writer.Finish();
    EXPECT_EQ(text.find("lost"), std::string::npos) << text;
    EXPECT_EQ(text.find("<>"), std::string::npos) << text;
    EXPECT_NE(text.find("kept"), std::string::npos) << text;
}

TEST(XMLWrite, SkipWhenEmptyLeavesAnEmptyNodeAlone) {
    MemoryWriter<LibFormat> writer(false);
    ASSERT_TRUE(writer.doc.StartStreamedRoot(Wares));
    XMLNode section(LibFormat::FormatFlags, Ware);
    section.text = "";
    EXPECT_TRUE(writer.doc.WriteTree(section, true));
    EXPECT_EQ(section.key, Ware);
    EXPECT_TRUE(section.text.has_value());
    section.SetAttribute(Id, "w");
    EXPECT_TRUE(writer.doc.WriteTree(section, true));
    EXPECT_EQ(section.key, 0);
    EXPECT_TRUE(writer.doc.WriteTree(*writer.doc.GetRoot()));
    EXPECT_EQ(writer.Finish(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<wares>\n<ware id=\"w\"></ware>\n</wares>\n");
}

// A document written section by section into a streamed root reads as the same text as
// the whole tree written at once, also when a writer job does the writing.
TEST(XMLWrite, StreamedSectionsDirectAndAsynchronousMatchTheWholeTree) {
    auto fill = [](XMLNode& section, int index) {
        section.key = Ware;
        section.SetAttribute(Id, "ware" + std::to_string(index));
        for (int i = 0; i < 5; ++i)
            section.AddChild(Price).SetAttribute(Min, i * index);
        section.AddChild(Icon).text = "icon" + std::to_string(index);
    };
    MemoryWriter<LibFormat> whole;
    XMLNode& root = whole.doc.InitRoot(Wares);
    for (int i = 0; i < 50; ++i)
        fill(root.AddChild(0), i);
    ASSERT_TRUE(whole.doc.WriteTree(root));
    const std::string expected = whole.Finish();

    ScopedJobPool pool;
    for (bool async : {false, true}) {
        MemoryWriter<LibFormat> streamed;
        if (async) {
            ASSERT_TRUE(streamed.doc.StartAsyncWrite());
        }
        ASSERT_TRUE(streamed.doc.StartStreamedRoot(Wares));
        EXPECT_EQ(streamed.doc.GetRoot()->flags, LibFormat::FormatFlags | Flag::Streamed);
        XMLNode section(LibFormat::FormatFlags);
        for (int i = 0; i < 50; ++i) {
            fill(section, i);
            ASSERT_TRUE(streamed.doc.WriteTree(section));
            EXPECT_TRUE(section.children.empty() && section.attributes.empty());
        }
        ASSERT_TRUE(streamed.doc.WriteTree(*streamed.doc.GetRoot()));
        EXPECT_EQ(streamed.Finish(), expected) << (async ? "async" : "direct");
        EXPECT_TRUE(streamed.finished);
    }
}

TEST(XMLWrite, SignatureElementReachesTheOutputInAChunkOfItsOwn) {
    enum SigXML : int32_t {};
    static const LookupKeySource rows[] = {{"", 0}, {"savegame", 1}, {"signature", 2}, {"info", 3}, {"", 4}};
    static const LookupKeyName<SigXML, 4> table("SigXML", 0, "", rows);
    using SigFormat = ZynLib::XMLNodeBase<XMLNode, LookupKeyName<SigXML, 4>, true, true>;

    std::vector<std::string> chunks;
    xmlOutputBufferPtr output = xmlOutputBufferCreateIO(
        [](void* context, const char* bytes, int length) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(bytes, size_t(length));
            return length;
        },
        [](void*) { return 0; }, &chunks, nullptr);
    XMLDocBase<SigFormat> doc;
    ASSERT_TRUE(doc.StartWriting(xmlNewTextWriter(output), true));
    ASSERT_TRUE(doc.StartStreamedRoot(1));
    XMLNode section(SigFormat::FormatFlags, 3);
    section.SetAttribute(3, std::string(100, 'x'));
    ASSERT_TRUE(doc.WriteTree(section));
    XMLNode signature(SigFormat::FormatFlags, 2);
    ASSERT_TRUE(doc.WriteTree(signature));
    ASSERT_TRUE(doc.WriteTree(*doc.GetRoot()));
    ASSERT_TRUE(doc.FinishWriting());

    size_t found = chunks.size();
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].find("<signature") != std::string::npos)
            found = i;
    ASSERT_LT(found, chunks.size());
    ASSERT_GT(found, 0u);
    EXPECT_EQ(chunks[found].find_first_not_of(" \n"), chunks[found].find("<signature/>")) << chunks[found];
    EXPECT_NE(chunks[found - 1].find("<info"), std::string::npos);
}

}  // namespace
