// zynlib/xml/charxmlnode.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zynlib/containers/smallvector.h"

namespace ZynLib {

// One attribute of a char-keyed node: its name and value as text.
struct CharXMLAttribute {
    std::string name;
    std::string value;
};

// An XML element that keeps its names as text. For documents whose element names are data
// rather than a fixed vocabulary (a settings store has one element per key), which the
// key-table formats of zynlib/xmlnode.h cannot hold.
class CharXMLNode {
public:
    using Ptr = std::unique_ptr<CharXMLNode>;
    static constexpr uint8_t FlagComment = 0x08;

    CharXMLNode() = default;
    explicit CharXMLNode(std::string elementName) : name(std::move(elementName)) {}
    CharXMLNode(const CharXMLNode&) = delete;
    CharXMLNode& operator=(const CharXMLNode&) = delete;

    bool IsComment() const { return flags & FlagComment; }
    // Whether the element's name equals `other` without regard to case (false for comments).
    bool IsNamed(std::string_view other) const;

    // Deep copy of the node and its subtree.
    Ptr Clone() const;
    // Appends a new child element and returns it.
    CharXMLNode& AddChild(std::string elementName);
    void AppendChild(Ptr child) { children.push_back(std::move(child)); }
    // Removes (and frees) the child at `index`; nothing when out of range.
    void RemoveChild(size_t index);

    // The first attribute whose name equals `attributeName` without regard to case, or null.
    const CharXMLAttribute* FindAttribute(std::string_view attributeName) const;
    // Replaces the value of that attribute (it keeps its place), or appends it.
    void SetAttribute(std::string_view attributeName, std::string_view value);
    // The attribute read as an unsigned 32-bit decimal number up to ";"; `defaultValue`
    // when it is missing, empty or not a number.
    uint32_t GetAttributeInt(std::string_view attributeName, uint32_t defaultValue) const;

    uint8_t flags = 0;
    uint32_t line = 0;                // line in its file; 0 when not read from one
    std::optional<std::string> name;  // none for comments
    std::optional<std::string> text;  // absent and empty differ only in how they are written
    SmallVector<CharXMLAttribute, 4> attributes;
    SmallVector<Ptr, 4> children;
};

// Reads and writes documents of char-keyed nodes through the XML manager's masked names,
// so that every byte goes through the file layer. Needs the XML manager and the file layer.
class CharXMLDoc {
public:
    // Reads `fileName` (path without extension, relative to the game data or, with
    // `personal`, to the personal folder) with the first of the blank-separated
    // `extensions` that exists. After the call: a non-empty error text means
    // the read failed; else a root means the document is loaded; else the file held no
    // element. A file that does not exist is a failure too; callers that treat absence
    // differently look first (FileIO::FindFile). Comments are not kept.
    void Load(const char* fileName, bool personal, const char* extensions = "xml.gz xml");
    CharXMLNode* GetRoot() { return root_.get(); }
    const CharXMLNode* GetRoot() const { return root_.get(); }
    CharXMLNode::Ptr TakeRoot() { return std::move(root_); }
    const std::string& GetErrorText() const { return errorText_; }

    // Writes `root` as `fileName` (path without extension) with the extension ".xml",
    // below the personal folder or the game folder; with `indent`, two blanks per level.
    // With `sign`, the document must hold an empty "signature" element, which the XML
    // manager's signer fills. The file is written under a temporary name and renamed into
    // place, so a failed write leaves the old file as it was. True when every step succeeded.
    [[nodiscard]] static bool Save(const CharXMLNode& root, const char* fileName, bool personal, bool indent, bool sign);

private:
    CharXMLNode::Ptr root_;
    std::string errorText_;
};

}  // namespace ZynLib
