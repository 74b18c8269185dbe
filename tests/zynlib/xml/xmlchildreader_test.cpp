// Reading a document's root children one at a time: each child read whole or passed over,
// the same answers streamed, read ahead and from a document read whole, and a document
// broken anywhere (inside a child read or passed over, or behind the root) refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fileiotree.h"
#include "logcapture.h"
#include "scopedjobpool.h"
#include "xmldump.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/xml/xmlchildreader.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

using ZynLib::LookupKeyName;
using ZynLib::LookupKeySource;
using ZynLib::XMLChildReader;
using ZynLib::XMLNode;

enum Key : int32_t { Library = 1, Item, Id, Value, KeyCount };
enum ChildXML : int32_t {};
const LookupKeySource kRows[] = {{"", 0},          {"library", Library}, {"item", Item},
                                 {"id", Id},       {"value", Value},     {"", KeyCount}};
const LookupKeyName<ChildXML, KeyCount> kTable("ChildXML", 0, "", kRows);
using ChildFormat = ZynLib::XMLNodeBase<XMLNode, LookupKeyName<ChildXML, KeyCount>, true, false>;
using ChildDoc = XMLDocBase<ChildFormat>;

std::string Dump(const XMLNode& node) { return TestXML::Dump(node, kTable); }

enum class Mode { Streamed, ReadAhead, Whole };

class XMLChildReaderTest : public testing::Test {
protected:
    void SetUp() override {
        tree_ = std::make_unique<TestFiles::Tree>();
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

    void Write(const std::string& name, const std::string& text) {
        TestFiles::WriteFile(personal_ + name + ".xml", text);
    }
    static void Load(ChildDoc& doc, const char* name, Mode mode) {
        doc.Load(name, true, true, "", mode == Mode::Whole, 0, false, false, false, false, mode == Mode::ReadAhead);
    }

    // Walks the children, reading the content of those whose id starts with "r" and
    // passing over the rest; one dump per child, then "error" when the walk failed.
    static std::vector<std::string> Walk(ChildDoc& doc, const char* name) {
        std::vector<std::string> seen;
        XMLChildReader reader(doc, name);
        for (;;) {
            XMLNode::Ptr child;
            if (!reader.Next(child)) {
                seen.push_back("error: " + reader.GetErrorText());
                break;
            }
            if (!child)
                break;
            if (child->FindAttributeValue(Id)[0] == 'r') {
                if (!reader.ReadContent(*child)) {
                    seen.push_back("error: " + reader.GetErrorText());
                    break;
                }
                seen.push_back(Dump(*child));
            } else {
                seen.push_back(kTable.Format(child->key) + std::string(" id=") + child->FindAttributeValue(Id));
            }
            reader.Release(std::move(child));
        }
        // Every later call answers as the last.
        XMLNode::Ptr after;
        EXPECT_EQ(reader.Next(after), seen.empty() || seen.back().rfind("error", 0) != 0) << name;
        EXPECT_EQ(after, nullptr);
        return seen;
    }

    std::unique_ptr<TestFiles::Tree> tree_;
    std::string personal_;
};

TEST_F(XMLChildReaderTest, ChildrenAreReadOrPassedOverOneAtATime) {
    Write("docs/mixed", R"(<?xml version="1.0"?>
<library id="top">
  <item id="r1" value="a"><item value="deep"><item/></item>text</item>
  <item id="s1"><item id="r-inside-skipped"><item/></item></item>
  <item id="s2"/>
  <item id="r2"/>
  <item id="r3"><item value="b"/></item>
</library>
)");
    Write("docs/empty", "<library/>");
    const std::vector<std::string> mixed = {"item id=r1 value=a{text}[item value=deep[item;];]", "item id=s1",
                                            "item id=s2", "item id=r2", "item id=r3[item value=b;]"};
    ScopedJobPool pool;
    for (const Mode mode : {Mode::Streamed, Mode::ReadAhead, Mode::Whole}) {
        ChildDoc doc;
        Load(doc, "docs/mixed", mode);
        ASSERT_NE(doc.GetRoot(), nullptr) << doc.GetErrorText();
        EXPECT_EQ(doc.GetReadHandler() != nullptr, mode != Mode::Whole);
        EXPECT_EQ(Walk(doc, "docs/mixed"), mixed) << int(mode);
        EXPECT_STREQ(doc.GetRoot()->FindAttributeValue(Id), "top");
        EXPECT_TRUE(doc.GetRoot()->children.empty());

        ChildDoc empty;
        Load(empty, "docs/empty", mode);
        ASSERT_NE(empty.GetRoot(), nullptr);
        EXPECT_TRUE(Walk(empty, "docs/empty").empty()) << int(mode);
    }

    // A document of many children read ahead: the released nodes are reused.
    std::string big = "<library>";
    for (int i = 0; i < 20000; ++i)
        big += "<item id=\"r" + std::to_string(i) + "\"><item value=\"" + std::to_string(i) + "\"/></item>";
    Write("docs/big", big + "</library>");
    ChildDoc doc;
    Load(doc, "docs/big", Mode::ReadAhead);
    ASSERT_TRUE(doc.GetReadHandler() && doc.GetReadHandler()->IsAsync());
    const std::vector<std::string> seen = Walk(doc, "docs/big");
    ASSERT_EQ(seen.size(), 20000u);
    EXPECT_EQ(seen[12345], "item id=r12345[item value=12345;]");
}

TEST_F(XMLChildReaderTest, BrokenDocumentsFailWhereTheBreakIsRead) {
    // The reader parses a little ahead of what it hands out, so a break may be found a child
    // or two early; a long first child keeps it out of the part parsed with the root.
    std::string pad = "<library><item id=\"pad\">";
    for (int i = 0; i < 2000; ++i)
        pad += "<item value=\"padding\"/>";
    pad += "</item>";
    struct Case {
        const char* what;
        const char* text;                  // after the padding
        std::vector<std::string> before;   // the children before the break
    } cases[] = {
        {"cut inside a child that is read", R"(<item id="r1"/><item id="r2"><item value="x">)",
         {"item id=pad", "item id=r1", "item id=r2"}},
        {"cut inside a child passed over", R"(<item id="r1"/><item id="s1"><item value="x">)",
         {"item id=pad", "item id=r1", "item id=s1"}},
        {"mismatched tag in a child passed over", R"(<item id="s1"><item></library></item></library>)",
         {"item id=pad", "item id=s1"}},
        {"cut before the root's end tag", R"(<item id="r1"/>)", {"item id=pad", "item id=r1"}},
        {"garbage behind the root", R"(<item id="r1"/></library><library/>)", {"item id=pad", "item id=r1"}},
    };
    const std::string error =
        "error: Error loading from XML file 'docs/broken'. Check the log for further information.";
    ScopedJobPool pool;
    for (const Case& c : cases) {
        Write("docs/broken", pad + c.text);
        for (const Mode mode : {Mode::Streamed, Mode::ReadAhead}) {
            TestLog::Capture capture;
            ChildDoc doc;
            Load(doc, "docs/broken", mode);
            ASSERT_NE(doc.GetRoot(), nullptr) << c.what;
            std::vector<std::string> seen = Walk(doc, "docs/broken");
            // Sound children in order, then the error: never a clean end.
            ASSERT_GE(seen.size(), 2u) << c.what;
            EXPECT_EQ(seen.back(), error) << c.what << " " << int(mode);
            seen.pop_back();
            ASSERT_LE(seen.size(), c.before.size()) << c.what;
            EXPECT_TRUE(std::equal(seen.begin(), seen.end(), c.before.begin())) << c.what << " " << int(mode);
        }
        // Read whole, the same documents never get as far as a root.
        ChildDoc whole;
        Load(whole, "docs/broken", Mode::Whole);
        EXPECT_EQ(whole.GetRoot(), nullptr) << c.what;
        EXPECT_FALSE(whole.GetErrorText().empty()) << c.what;
    }
}

}  // namespace
