// zynlib/xml/xmlnode.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/containers/smallvector.h"
#include "zynlib/xml/xmlreadhandler.h"
#include "zynlib/xml/xmlwritehandler.h"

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

// The optional text of a node: absent, or a string of its own. One pointer wide, since most
// elements of a library carry none; the string lives in the nodes' memory category. Reads
// like std::optional<std::string>.
class XMLText {
public:
    XMLText() = default;
    XMLText(const XMLText& other) : text_(other.text_ ? Make(std::string(*other.text_)) : nullptr) {}
    XMLText(XMLText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    XMLText& operator=(const XMLText& other) {
        if (this == &other)
            return *this;
        if (other.text_)
            *this = std::string_view(*other.text_);
        else
            reset();
        return *this;
    }
    XMLText& operator=(XMLText&& other) noexcept {
        if (this != &other) {
            reset();
            text_ = other.text_;
            other.text_ = nullptr;
        }
        return *this;
    }
    ~XMLText() { reset(); }

    XMLText& operator=(std::string_view value) {
        if (text_)
            text_->assign(value);
        else
            text_ = Make(std::string(value));
        return *this;
    }
    XMLText& operator=(const char* value) { return *this = std::string_view(value ? value : ""); }
    XMLText& operator=(const std::string& value) { return *this = std::string_view(value); }
    // Takes the string over; `value` is left empty.
    XMLText& operator=(std::string&& value) {
        if (text_ == &value)
            return *this;
        if (text_)
            *text_ = std::move(value);
        else
            text_ = Make(std::move(value));
        value.clear();
        return *this;
    }
    XMLText& operator=(std::nullopt_t) {
        reset();
        return *this;
    }

    std::string& emplace(std::string_view value = std::string_view()) {
        *this = value;
        return *text_;
    }

    bool has_value() const { return text_ != nullptr; }
    explicit operator bool() const { return text_ != nullptr; }
    std::string& operator*() { return *text_; }
    const std::string& operator*() const { return *text_; }
    std::string* operator->() { return text_; }
    const std::string* operator->() const { return text_; }
    std::string value_or(std::string_view fallback) const { return std::string(text_ ? *text_ : fallback); }
    void reset();

    friend bool operator==(const XMLText& a, const XMLText& b) {
        return a.text_ == b.text_ || (a.text_ && b.text_ && *a.text_ == *b.text_);
    }

private:
    // A string of the nodes' memory category, taking `value` over.
    static std::string* Make(std::string&& value);

    std::string* text_ = nullptr;
};

class XMLNode;

// Children of one key, as XMLNode::FindChildren gives them: a forward range over the
// node's children that skips every child of another key.
class XMLChildRange {
public:
    class Iterator {
    public:
        Iterator(const std::unique_ptr<XMLNode>* at, const std::unique_ptr<XMLNode>* end, int32_t key)
            : at_(at), end_(end), key_(key) {}
        XMLNode& operator*() const { return **at_; }
        XMLNode* operator->() const { return at_->get(); }
        Iterator& operator++();
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        const std::unique_ptr<XMLNode>* at_;
        const std::unique_ptr<XMLNode>* end_;
        int32_t key_;
    };

    XMLChildRange(int32_t key, const std::unique_ptr<XMLNode>* position, const std::unique_ptr<XMLNode>* end)
        : key_(key), position_(position), end_(end) {}
    int32_t GetKey() const { return key_; }
    bool AtEnd() const { return position_ == end_; }
    // The child at the position; not to be called at the end.
    XMLNode& Current() const { return **position_; }
    // On to the next child of the key, or to the end.
    void Next();
    Iterator begin() const { return Iterator(position_, end_, key_); }
    Iterator end() const { return Iterator(end_, end_, key_); }

private:
    int32_t key_;
    const std::unique_ptr<XMLNode>* position_;
    const std::unique_ptr<XMLNode>* end_;
};

// One element (or kept comment) of a typed XML tree. Names are key ids of the format's
// name table, so code that consumes a tree compares numbers, never texts. Up to four
// attributes and four children live inside the node, so most elements cost one allocation.
class XMLNode {
public:
    using Ptr = std::unique_ptr<XMLNode>;
    // Released nodes kept for reuse by a reader or writer.
    using Pool = std::vector<Ptr>;

    XMLNode() = default;
    explicit XMLNode(uint8_t initialFlags, int32_t keyId = 0) : flags(initialFlags), key(keyId) {}
    // A deep copy that owns all of its nodes. Flags, line, origin, key id, attributes and
    // children are copied; the copy and all its descendants are not placed in a file (depth
    // -1), and an empty text is copied as no text.
    XMLNode(const XMLNode& source);
    XMLNode& operator=(const XMLNode& source);
    // Destroys the text, then the children (depth-first), then the attributes.
    ~XMLNode();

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
    // Takes the text over; `value` is left empty.
    void SetAttribute(int32_t keyId, std::string&& value);
    // Decimal text of the number.
    void SetAttribute(int32_t keyId, int32_t value);
    void SetAttribute(int32_t keyId, uint32_t value);
    void SetAttribute(int32_t keyId, int64_t value);
    void SetAttribute(int32_t keyId, uint64_t value);
    // The number's text with `precision` decimals; kAutoPrecision (all ones) for the
    // automatic rule.
    void SetAttribute(int32_t keyId, float value, unsigned precision);
    void SetAttribute(int32_t keyId, double value, unsigned precision);

    // The children with the key id, in order; comments have key 0.
    XMLChildRange FindChildren(int32_t keyId) const;

    // Reads all content of this node (made by the document's reader) through the document's
    // read handler; nothing without one. A read failure sets flag bit 7 on the node being filled.
    template <typename Document>
    void ReadSubtree(Document& document) {
        if (XMLReadHandlerBase* handler = document.GetReadHandler())
            handler->ReadTree(*this);
    }

    // Appends a new child of the same format (flag bits 0 and 1) and returns it.
    XMLNode& AddChild(int32_t keyId);
    void AppendChild(Ptr child) { children.push_back(std::move(child)); }

    // Empties the node for its next use: key id 0, no text, no attributes, no children.
    // Flags, depth and line stay.
    void Clear();
    // Takes flags, key id, attributes, text and children of `other`, which is left empty
    // (flags kept).
    void TakeContentFrom(XMLNode& other);

    // Gives a node and its subtree back: children first (depth-first, in order), each
    // node kept in `pool` (key id 0, no text or attributes; flags, depth, line, origin and
    // list storage kept) while the pool holds fewer than `limit`, else destroyed. Without
    // a pool, or with a limit of 0, the whole subtree is destroyed.
    static void Release(Ptr node, Pool* pool, size_t limit);
    // Destroys every node of `pool` with its subtree (null entries skipped) and empties it;
    // the pool keeps its storage for the next fill.
    static void DestroyAll(Pool& pool);

    uint8_t flags = 0;
    int16_t depth = -1;               // nesting depth in its file, 0 for the root; -1 when not read
    uint32_t line = 0xFFFFFFFF;       // line in its file; all ones when not read
    int32_t origin = 0;               // 1-based extension whose patch added the element; 0 for base content
    int32_t key = 0;                  // the element's name; 0 means none or unknown
    XMLText text;                     // absent and empty are different: empty still gets an end tag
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
        // The document's option bits 0, 3 and 1; bits 0 and 1 are the format's flags, so
        // only the comment switch changes what is read.
        XMLReadHandler(xmlTextReaderPtr reader, std::string fileName, bool documentFlag0, bool keepComments,
                       bool documentFlag1)
            : XMLReadHandler(reader, std::move(fileName), keepComments) {
            static_cast<void>(documentFlag0);
            static_cast<void>(documentFlag1);
        }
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

    // Reads the content of `node` (made by the document's reader) through the document's
    // reader; a read failure sets flag bit 7 on the node being filled.
    static void ReadTree(XMLNode& node, Document& doc) { doc.ReadTree(node); }
    // Writes `node` through the document's writer and empties it; see XMLDocCore::WriteTree.
    [[nodiscard]] static bool WriteTree(XMLNode& node, Document& doc, bool skipWhenEmpty = false) {
        return doc.WriteTree(node, skipWhenEmpty);
    }
    // Fills `node` and its subtree from a parsed libxml2 element (or comment) of the
    // document, the same tree a streamed read of its text gives, apart from the depth (-1)
    // and the origin taken from "xxi" attributes.
    static void BuildFromDocument(XMLNode& node, Document& doc, const xmlNode* source) {
        XMLReadHandlerBase::BuildFromDocument(node, source, &Table::LookupName, FormatFlags, doc.KeepsComments(),
                                              doc.GetFileName().c_str());
    }
    template <typename... Value>
    static void SetAttribute(XMLNode& node, int32_t keyId, Value&&... value) {
        node.SetAttribute(keyId, std::forward<Value>(value)...);
    }
};

}  // namespace ZynLib
