// zynlib/xmlnode.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "zynlib/lookupkeyname.h"
#include "zynlib/numbertext.h"
#include "zynlib/smallvector.h"
#include "zynlib/xmlreadhandler.h"
#include "zynlib/xmlwritehandler.h"

template <class Format>
class XMLDocBase;

namespace ZynLib {

// Bits of XMLNode::flags.
namespace XMLNodeFlag {
inline constexpr uint8_t FormatB1 = 0x01;   // the format's first template flag
inline constexpr uint8_t FormatB2 = 0x02;   // the format's second template flag (escaped values)
inline constexpr uint8_t Streamed = 0x04;   // the start tag has already gone to the writer
inline constexpr uint8_t Comment = 0x08;
inline constexpr uint8_t Empty = 0x10;      // empty element: nothing to read below it
inline constexpr uint8_t Failed = 0x80;     // the element could not be read completely
// The bits that describe the format and survive pooling.
inline constexpr uint8_t FormatBits = FormatB1 | FormatB2;
}  // namespace XMLNodeFlag

// One attribute of a node: the key id of its name and its value.
struct XMLAttribute {
    XMLAttribute(int32_t keyId, std::string text) : key(keyId), value(std::move(text)) {}
    XMLAttribute(int32_t keyId, const char* text) : key(keyId), value(text) {}

    int32_t key;
    std::string value;
};

// One element (or kept comment) of a typed XML tree. Names are key ids of the format's
// name table, so code that consumes a tree compares numbers, never texts. Up to four
// attributes and four children live inside the node, so most elements cost one allocation.
class XMLNode {
public:
    using Ptr = std::unique_ptr<XMLNode>;

    XMLNode() = default;
    explicit XMLNode(uint8_t initialFlags, int32_t keyId = 0) : flags(initialFlags), key(keyId) {}
    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;

    // Nodes carry their own memory category.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    bool IsComment() const { return flags & XMLNodeFlag::Comment; }
    bool IsEmptyElement() const { return flags & XMLNodeFlag::Empty; }
    bool IsStreamed() const { return flags & XMLNodeFlag::Streamed; }
    bool HasFailed() const { return flags & XMLNodeFlag::Failed; }

    // The first attribute with the key, or null.
    const XMLAttribute* FindAttribute(int32_t keyId) const;
    XMLAttribute* FindAttribute(int32_t keyId);
    // The value of the first attribute with the key, or `defaultValue`.
    const char* FindAttributeValue(int32_t keyId, const char* defaultValue = "") const;
    // Replaces the value of the attribute with the key (it keeps its place), or appends it.
    void SetAttribute(int32_t keyId, std::string_view value);
    void SetAttribute(int32_t keyId, const char* value) { SetAttribute(keyId, std::string_view(value ? value : "")); }
    void SetAttribute(int32_t keyId, const std::string& value) { SetAttribute(keyId, std::string_view(value)); }
    // Decimal text of the number.
    void SetAttribute(int32_t keyId, int32_t value);
    void SetAttribute(int32_t keyId, uint32_t value);
    void SetAttribute(int32_t keyId, int64_t value);
    void SetAttribute(int32_t keyId, uint64_t value);
    // The number's text with `precision` decimals; kAutoPrecision (all ones) for the
    // automatic rule.
    void SetAttribute(int32_t keyId, float value, unsigned precision);
    void SetAttribute(int32_t keyId, double value, unsigned precision);

    // Appends a new child of the same format (flag bits 0 and 1) and returns it.
    XMLNode& AddChild(int32_t keyId);
    void AppendChild(Ptr child) { children.push_back(std::move(child)); }

    // Empties the node for its next use: key id 0, no text, no attributes, no children.
    // Flags, depth and line stay.
    void Clear();
    // Takes flags, key id, attributes, text and children of `other`, which is left empty
    // (flags kept).
    void TakeContentFrom(XMLNode& other);

    uint8_t flags = 0;
    int16_t depth = -1;               // nesting depth in its file, 0 for the root; -1 when not read
    uint32_t line = 0xFFFFFFFF;       // line in its file; all ones when not read
    int32_t sourceExtension = 0;      // 1-based extension whose patch added the element; 0 for base content
    int32_t key = 0;                  // the element's name; 0 means none or unknown
    std::optional<std::string> text;  // absent and empty are different: empty still gets an end tag
    SmallVector<XMLAttribute, 4> attributes;   // at most one entry per key id
    SmallVector<Ptr, 4> children;
};

// The typed node format of one XML format: its name table and template flags, its
// reader and writer, and the tree operations. b1 is recorded in flag bit 0 of every node
// the format makes; b2 selects the escaped form of attribute values (save games and
// online payloads).
template <typename Node, typename Table, bool B1, bool B2>
class XMLNodeBase;

template <typename Node, typename E, size_t N, bool B1, bool B2>
class XMLNodeBase<Node, LookupKeyName<E, N>, B1, B2> {
    // Every format shares the one node record; the name says which format a tree is in.
    static_assert(std::is_same_v<Node, XMLNode>, "format nodes are XMLNode records");

public:
    using NodeType = Node;
    using Table = LookupKeyName<E, N>;
    using Document = XMLDocBase<XMLNodeBase>;
    static constexpr bool b1 = B1;
    static constexpr bool b2 = B2;
    // Flag bits 0 and 1 of the format's nodes.
    static constexpr uint8_t FormatFlags = (B1 ? XMLNodeFlag::FormatB1 : 0) | (B2 ? XMLNodeFlag::FormatB2 : 0);

    class XMLReadHandler : public XMLReadHandlerBase {
    public:
        XMLReadHandler(xmlTextReaderPtr reader, std::string fileName, bool keepComments)
            : XMLReadHandlerBase(reader, std::move(fileName), B1, B2, keepComments, &Table::LookupName) {}
        // Stops a read-ahead job while this reader's CreateNode still exists.
        ~XMLReadHandler() override {
            if (IsOpen())
                Close();
        }
    };

    class XMLWriteHandler : public XMLWriteHandlerBase {
    public:
        XMLWriteHandler(xmlTextWriterPtr writer, bool indent, bool writeComments)
            : XMLWriteHandlerBase(writer, indent, writeComments, &Table::FormatXMLName, B2) {}
        ~XMLWriteHandler() override {
            if (IsOpen() && !Finish())
                ReportUnfinished();
        }
    };

    // A new node of the format, not read from a file.
    static XMLNode::Ptr CreateNode(int32_t keyId = 0) { return std::make_unique<XMLNode>(FormatFlags, keyId); }

    // Reads the content of `node` (made by the document's reader) through the document's reader.
    static void ReadTree(XMLNode& node, Document& doc) { doc.ReadTree(node); }
    // Writes `node` through the document's writer and empties it; see XMLDocCore::WriteTree.
    static bool WriteTree(XMLNode& node, Document& doc, bool skipWhenEmpty = false) {
        return doc.WriteTree(node, skipWhenEmpty);
    }
    // Fills `node` and its subtree from a parsed libxml2 element of the document.
    static void BuildFromDocument(XMLNode& node, Document& doc, const xmlNode* source) {
        XMLReadHandlerBase::BuildFromDocument(node, source, &Table::LookupName, FormatFlags, doc.KeepsComments(),
                                              doc.GetFileName().c_str());
    }
    template <typename... Number>
    static void SetAttribute(XMLNode& node, int32_t keyId, Number... number) {
        node.SetAttribute(keyId, number...);
    }
};

}  // namespace ZynLib
