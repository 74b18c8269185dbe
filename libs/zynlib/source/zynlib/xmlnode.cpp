// zynlib/xmlnode.cpp
#include "zynlib/xmlnode.h"

#include <new>

#include "zynlib/numbertext.h"
#include "zynlib/smem.h"
#include "zynlib/stringutil.h"

namespace ZynLib {

namespace {
constexpr MemType kNodeMemory = MemCategory(40);
}

void* XMLNode::operator new(size_t size) {
    void* block = SMem::Allocate(size, kNodeMemory, "XMLNode", 1, 0, alignof(XMLNode));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void XMLNode::operator delete(void* block) { SMem::Free(block, kNodeMemory, "XMLNode"); }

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
    other.text.reset();
    attributes = std::move(other.attributes);
    children = std::move(other.children);
}

}  // namespace ZynLib
