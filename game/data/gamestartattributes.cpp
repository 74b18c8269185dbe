// data/gamestartattributes.cpp
#include "data/gamestartattributes.h"


#include "zynlib/text/numbertext.h"
#include "zynlib/xml/xmlattribute.h"

namespace U::GameStartAttributes {

const XMLNode* FirstChild(const XMLNode& node, int32_t key) {
    const ZynLib::XMLChildRange children = node.FindChildren(key);
    return children.AtEnd() ? nullptr : &children.Current();
}

const XMLNode* ChildPath(const XMLNode* node, std::initializer_list<int32_t> keys) {
    for (const int32_t key : keys) {
        if (!node)
            return nullptr;
        node = FirstChild(*node, key);
    }
    return node;
}

const XMLNode* FirstNonDebugChild(const XMLNode& node, int32_t key) {
    for (const XMLNode& child : node.FindChildren(key))
        if (!IsDebug(child))
            return &child;
    return nullptr;
}

bool IsDebug(const XMLNode& node) { return Flag(node, GameStartKey::Debug, false); }

bool Has(const XMLNode& node, int32_t key) { return node.FindAttribute(key) != nullptr; }

std::string Text(const XMLNode& node, int32_t key, std::string_view defaultText) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    return attribute ? attribute->value : std::string(defaultText);
}

std::string LocalisedText(const XMLNode& node, int32_t key, std::string_view defaultText) {
    return Text(node, key, defaultText);
}

bool Flag(const XMLNode& node, int32_t key, bool defaultValue) {
    return ZynLib::GetAttributeBool(node, key, defaultValue);
}

int32_t TriState(const XMLNode& node, int32_t key) {
    if (!Has(node, key))
        return -1;
    return Flag(node, key, false) ? 1 : 0;
}

int32_t Int(const XMLNode& node, int32_t key, int32_t defaultValue) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    return attribute ? ZynLib::ParseInt32(attribute->value.c_str(), 0, ';', nullptr, nullptr, defaultValue)
                     : defaultValue;
}

uint16_t UInt16(const XMLNode& node, int32_t key, uint16_t defaultValue) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    return attribute ? ZynLib::ParseUInt16(attribute->value.c_str(), 0, ';', nullptr, nullptr, defaultValue)
                     : defaultValue;
}

uint32_t UInt32(const XMLNode& node, int32_t key, uint32_t defaultValue) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    return attribute ? ZynLib::ParseUInt32(attribute->value.c_str(), 0, ';', nullptr, nullptr, defaultValue)
                     : defaultValue;
}

float Float(const XMLNode& node, int32_t key, float defaultValue) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    return attribute ? ZynLib::ParseFloat(attribute->value.c_str(), ';', nullptr, nullptr, defaultValue)
                     : defaultValue;
}

double Double(const XMLNode& node, int32_t key, double defaultValue) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    return attribute ? ZynLib::ParseDouble(attribute->value.c_str(), ';', nullptr, nullptr, defaultValue)
                     : defaultValue;
}

int64_t Int64(const XMLNode& node, int32_t key, int64_t defaultValue) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    if (!attribute)
        return defaultValue;
    std::string_view text = attribute->value;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    int64_t value = 0;
    return ZynLib::ReadNumber(text, value) ? value : defaultValue;
}

void ReadTags(const XMLNode& node, int32_t key, ZynLib::NameIdList& tags) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    if (!attribute)
        return;
    tags.clear();
    ZynLib::HashedNameMap::Create()->ParseIdList(tags, attribute->value);
}

}  // namespace U::GameStartAttributes
