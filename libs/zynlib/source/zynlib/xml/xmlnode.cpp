// zynlib/xml/xmlnode.cpp
#include "zynlib/xml/xmlnode.h"

#include <memory>
#include <new>

#include "zynlib/text/numbertext.h"
#include "zynlib/core/smem.h"
#include "zynlib/text/stringutil.h"

namespace ZynLib {

namespace {
constexpr MemType kNodeMemory = MemCategory(40);
}

std::string* XMLText::Make(std::string&& value) {
    void* block = SMem::Allocate(sizeof(std::string), kNodeMemory, "XMLText", 1, 0, alignof(std::string));
    if (!block)
        throw std::bad_alloc();
    return std::construct_at(static_cast<std::string*>(block), std::move(value));
}

void XMLText::reset() {
    if (!text_)
        return;
    std::destroy_at(text_);
    SMem::Free(text_, kNodeMemory, "XMLText");
    text_ = nullptr;
}

XMLChildRange::Iterator& XMLChildRange::Iterator::operator++() {
    do
        ++at_;
    while (at_ != end_ && (*at_)->key != key_);
    return *this;
}

void XMLChildRange::Next() {
    do
        ++position_;
    while (position_ != end_ && (*position_)->key != key_);
}

void* XMLNode::operator new(size_t size) {
    // At least 16: the alignment every node allocation of the engine has had.
    constexpr uint32_t alignment = alignof(XMLNode) > 16 ? uint32_t(alignof(XMLNode)) : 16u;
    void* block = SMem::Allocate(size, kNodeMemory, "XMLNode", 1, 0, alignment);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void XMLNode::operator delete(void* block) { SMem::Free(block, kNodeMemory, "XMLNode"); }

XMLNode::XMLNode(const XMLNode& source)
    : flags(source.flags), line(source.line), origin(source.origin), key(source.key) {
    if (source.text && !source.text->empty())
        text = *source.text;
    attributes.reserve(source.attributes.size());
    for (const XMLAttribute& attribute : source.attributes)
        attributes.emplace_back(attribute.key, attribute.value);
    children.reserve(source.children.size());
    // On a failed allocation the members built so far are destroyed as the exception
    // leaves the constructor, so nothing half-copied survives.
    for (const Ptr& child : source.children)
        if (child)
            children.push_back(std::make_unique<XMLNode>(*child));
}

XMLNode& XMLNode::operator=(const XMLNode& source) {
    if (this == &source)
        return *this;
    // Built aside first: the source may be a descendant of this node.
    XMLNode copy(source);
    text.reset();
    children.Reset();
    attributes.Reset();
    flags = copy.flags;
    depth = -1;
    line = copy.line;
    origin = copy.origin;
    key = copy.key;
    text = std::move(copy.text);
    attributes = std::move(copy.attributes);
    children = std::move(copy.children);
    return *this;
}

XMLNode::~XMLNode() {
    text.reset();
    children.Reset();
    attributes.Reset();
}

const XMLAttribute* XMLNode::FindAttribute(int32_t keyId) const {
    for (const XMLAttribute& attribute : attributes)
        if (attribute.key == keyId)
            return &attribute;
    return nullptr;
}

XMLAttribute* XMLNode::FindAttribute(int32_t keyId) {
    return const_cast<XMLAttribute*>(static_cast<const XMLNode*>(this)->FindAttribute(keyId));
}

const char* XMLNode::FindAttributeValue(int32_t keyId, const char* defaultValue) const {
    const XMLAttribute* attribute = FindAttribute(keyId);
    return attribute ? attribute->value.c_str() : defaultValue;
}

void XMLNode::SetAttribute(int32_t keyId, std::string_view value) {
    if (XMLAttribute* attribute = FindAttribute(keyId))
        attribute->value.assign(value);
    else
        attributes.push_back(XMLAttribute{keyId, std::string(value)});
}

void XMLNode::SetAttribute(int32_t keyId, std::string&& value) {
    if (XMLAttribute* attribute = FindAttribute(keyId))
        attribute->value = std::move(value);
    else
        attributes.emplace_back(keyId, std::move(value));
    value.clear();
}

void XMLNode::SetAttribute(int32_t keyId, int32_t value) { SetAttribute(keyId, ToString(value)); }
void XMLNode::SetAttribute(int32_t keyId, uint32_t value) { SetAttribute(keyId, ToString(value)); }
void XMLNode::SetAttribute(int32_t keyId, int64_t value) { SetAttribute(keyId, ToString(value)); }
void XMLNode::SetAttribute(int32_t keyId, uint64_t value) { SetAttribute(keyId, ToString(value)); }

void XMLNode::SetAttribute(int32_t keyId, float value, unsigned precision) {
    SetAttribute(keyId, FloatToString(precision, value));
}

void XMLNode::SetAttribute(int32_t keyId, double value, unsigned precision) {
    SetAttribute(keyId, DoubleToString(precision, value));
}

XMLChildRange XMLNode::FindChildren(int32_t keyId) const {
    const Ptr* position = children.begin();
    const Ptr* end = children.end();
    while (position != end && (*position)->key != keyId)
        ++position;
    return XMLChildRange(keyId, position, end);
}

XMLNode& XMLNode::AddChild(int32_t keyId) {
    children.push_back(std::make_unique<XMLNode>(uint8_t(flags & XMLNodeFlag::FormatBits), keyId));
    return *children.back();
}

void XMLNode::Clear() {
    key = 0;
    text.reset();
    // The storage stays: a cleared node is usually filled again for the next section.
    children.clear();
    attributes.clear();
}

void XMLNode::TakeContentFrom(XMLNode& other) {
    flags = other.flags;
    key = other.key;
    other.key = 0;
    text = std::move(other.text);
    attributes = std::move(other.attributes);
    children = std::move(other.children);
}

void XMLNode::Release(Ptr node, Pool* pool, size_t limit) {
    if (!node)
        return;
    for (Ptr& child : node->children)
        Release(std::move(child), pool, limit);
    node->children.clear();
    if (!pool || pool->size() >= limit)
        return;   // destroyed here, with nothing left below it
    node->key = 0;
    node->text.reset();
    node->attributes.clear();
    pool->push_back(std::move(node));
}

void XMLNode::DestroyAll(Pool& pool) {
    for (Ptr& node : pool)
        node.reset();
    pool.clear();
}

}  // namespace ZynLib
