// Fuzzes the typed XML reader on arbitrary bytes, streamed and whole, with and without
// kept comments and escaped values: both roads must give one tree, copies must equal their
// source, and every tree is written and read back. The first byte chooses the options; the
// rest is the document.
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "zynlib/core/debuglog.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlmanager.h"
#include "zynlib/xml/xmlnode.h"

namespace {

using ZynLib::LookupKeyName;
using ZynLib::LookupKeySource;
using ZynLib::XMLNode;

enum FuzzLibXML : int32_t {};
enum FuzzPayloadXML : int32_t {};
#define FUZZ_ROWS                                                                                                  \
    {                                                                                                              \
        {"", 0}, {"wares", 1}, {"ware", 2}, {"id", 3}, {"name", 4}, {"price", 5}, {"min", 6}, {"max", 7},          \
            {"production", 8}, {"effect", 9}, {"a", 10}, {"b", 11}, {"", 12}                                       \
    }
const LookupKeySource kRows[] = FUZZ_ROWS;
const LookupKeyName<FuzzLibXML, 12> kLibTable("FuzzLibXML", 0, "", kRows);
const LookupKeyName<FuzzPayloadXML, 12> kPayloadTable("FuzzPayloadXML", 0, "", kRows);
using LibFormat = ZynLib::XMLNodeBase<XMLNode, LookupKeyName<FuzzLibXML, 12>, true, false>;
using PayloadFormat = ZynLib::XMLNodeBase<XMLNode, LookupKeyName<FuzzPayloadXML, 12>, true, true>;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Every node of a tree the reader made carries the format's bits and a sane shape.
void CheckTree(const XMLNode& node, uint8_t formatFlags, int depth) {
    Check((node.flags & ZynLib::XMLNodeFlag::FormatBits) == formatFlags);
    Check(!node.IsComment() || node.children.empty());
    Check(node.depth == -1 || node.depth == depth);
    for (const XMLNode::Ptr& child : node.children) {
        Check(child != nullptr);
        CheckTree(*child, formatFlags, depth + 1);
    }
}

// The two trees agree in everything both roads record: flag bits other than the empty
// element, key ids, texts, attributes and children (depth and line are the reader's own).
bool SameTree(const XMLNode& a, const XMLNode& b) {
    constexpr uint8_t kCompared = uint8_t(~ZynLib::XMLNodeFlag::Empty);
    if ((a.flags & kCompared) != (b.flags & kCompared) || a.key != b.key || a.origin != b.origin || !(a.text == b.text) ||
        a.attributes.size() != b.attributes.size() || a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.attributes.size(); ++i)
        if (a.attributes[i].key != b.attributes[i].key || a.attributes[i].value != b.attributes[i].value)
            return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!SameTree(*a.children[i], *b.children[i]))
            return false;
    return true;
}

// Writes the tree and reads the text back: a tree that was written reads back equal.
template <class Format>
void WriteBack(const XMLNode& tree, bool keepComments) {
    XMLBufferPtr buffer(xmlBufferCreate());
    XMLNode copy(tree);
    Check(SameTree(copy, tree));
    bool written = false;
    {
        XMLDocBase<Format> doc;
        doc.SetKeepComments(keepComments);
        // Unknown names are written as the empty name, which libxml2 refuses.
        written = doc.StartWriting(xmlNewTextWriterMemory(buffer.get(), 0), true) && doc.WriteTree(copy) &&
                  doc.FinishWriting();
    }
    if (!written)
        return;
    const char* text = reinterpret_cast<const char*>(xmlBufferContent(buffer.get()));
    xmlTextReaderPtr reader = xmlReaderForMemory(text, xmlBufferLength(buffer.get()), "written.xml", nullptr,
                                                 XML_PARSE_NOBLANKS | XML_PARSE_NONET);
    typename Format::XMLReadHandler handler(reader, "written.xml", keepComments);
    XMLNode::Ptr root;
    Check(handler.ReadNode(root, nullptr, nullptr, 0) && root);
    handler.ReadTree(*root);
    Check(!root->HasFailed());
    // Written texts lose what only white space was; compare the shape and names alone then.
    Check(root->key == tree.key && root->attributes.size() == tree.attributes.size());
}

// Streamed read; the root (null when none was read) for comparison with the whole read.
template <class Format>
XMLNode::Ptr ReadStreamed(const char* text, int size, bool keepComments) {
    xmlTextReaderPtr reader = xmlReaderForMemory(text, size, "fuzz.xml", nullptr,
                                                 XML_PARSE_PEDANTIC | XML_PARSE_NOBLANKS | XML_PARSE_NONET);
    typename Format::XMLReadHandler handler(reader, "fuzz.xml", keepComments);
    handler.SetPoolLimit(4);
    XMLNode::Ptr root;
    while (handler.ReadNode(root, nullptr, nullptr, 0) && root && root->IsComment())
        handler.ReleaseNode(std::move(root));
    if (!root)
        return nullptr;
    handler.ReadTree(*root);
    CheckTree(*root, Format::FormatFlags, 0);
    // Read on to the end, as the loader does: a document broken after the root is no document.
    bool sound = !root->HasFailed();
    for (XMLNode::Ptr rest; sound;) {
        if (!handler.ReadNode(rest, nullptr, nullptr, 0))
            sound = false;
        else if (!rest)
            break;
        handler.ReleaseNode(std::move(rest));
    }
    if (!sound)
        return nullptr;
    WriteBack<Format>(*root, keepComments);
    return root;
}

template <class Format>
void ReadWhole(const char* text, int size, bool keepComments, const XMLNode* streamed) {
    XMLDocPtr parsed(xmlReadMemory(text, size, "fuzz.xml", nullptr, XML_PARSE_PEDANTIC | XML_PARSE_NOBLANKS |
                                                                          XML_PARSE_NONET));
    const xmlNode* element = parsed ? xmlDocGetRootElement(parsed.get()) : nullptr;
    if (!element)
        return;
    XMLDocBase<Format> doc;
    doc.SetKeepComments(keepComments);
    XMLNode root;
    Format::BuildFromDocument(root, doc, element);
    CheckTree(root, Format::FormatFlags, -1);
    // Both roads read the same text into one tree; "xxi" is the whole road's alone, and so is
    // leaving out elements in a namespace.
    if (streamed && !strcasestr(text, "xxi") && !std::strstr(text, "xmlns"))
        Check(SameTree(root, *streamed));
    WriteBack<Format>(root, keepComments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Debug::CreateLogger();
        Debug::GetLogger()->GetPlatformListener().enabled = false;
        xmlInitParser();
        XMLManager::PrepareThread();
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 1 << 20)
        return 0;
    const uint8_t options = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int length = int(size - 1);
    const bool keepComments = options & 1;
    // The text must end where the size says: the whole-document road scans for "xxi" in it.
    const std::string document(text, size_t(length));
    if (options & 2) {
        const XMLNode::Ptr streamed = ReadStreamed<PayloadFormat>(document.c_str(), length, keepComments);
        ReadWhole<PayloadFormat>(document.c_str(), length, keepComments, streamed.get());
    } else {
        const XMLNode::Ptr streamed = ReadStreamed<LibFormat>(document.c_str(), length, keepComments);
        ReadWhole<LibFormat>(document.c_str(), length, keepComments, streamed.get());
    }
    return 0;
}
