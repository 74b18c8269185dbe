// Fuzzes the typed XML reader on arbitrary bytes, streamed and whole, with and without
// kept comments and escaped values, and writes every tree that reads back through the
// writer. The first byte chooses the options; the rest is the document.
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "zynlib/debuglog.h"
#include "zynlib/xmldocbase.h"
#include "zynlib/xmlmanager.h"
#include "zynlib/xmlnode.h"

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

template <class Format>
void WriteBack(XMLNode& root, bool keepComments) {
    XMLBufferPtr buffer(xmlBufferCreate());
    XMLDocBase<Format> doc;
    doc.SetKeepComments(keepComments);
    if (doc.StartWriting(xmlNewTextWriterMemory(buffer.get(), 0), true))
        doc.WriteTree(root);
    doc.FinishWriting();
}

template <class Format>
void ReadStreamed(const char* text, int size, bool keepComments) {
    xmlTextReaderPtr reader = xmlReaderForMemory(text, size, "fuzz.xml", nullptr,
                                                 XML_PARSE_PEDANTIC | XML_PARSE_NOBLANKS | XML_PARSE_NONET);
    typename Format::XMLReadHandler handler(reader, "fuzz.xml", keepComments);
    handler.SetPoolLimit(4);
    XMLNode::Ptr root;
    while (handler.ReadNode(root, nullptr, nullptr, 0) && root && root->IsComment())
        handler.ReleaseNode(std::move(root));
    if (!root)
        return;
    handler.ReadTree(*root);
    CheckTree(*root, Format::FormatFlags, 0);
    if (!root->HasFailed())
        WriteBack<Format>(*root, keepComments);
}

template <class Format>
void ReadWhole(const char* text, int size, bool keepComments) {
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
    if (options & 2) {
        ReadStreamed<PayloadFormat>(text, length, keepComments);
        ReadWhole<PayloadFormat>(text, length, keepComments);
    } else {
        ReadStreamed<LibFormat>(text, length, keepComments);
        ReadWhole<LibFormat>(text, length, keepComments);
    }
    return 0;
}
