// zynlib/xml/xmlattribute.cpp
#include "zynlib/xml/xmlattribute.h"

#include "zynlib/text/stringutil.h"

namespace ZynLib {

void SetAttributeIfNotDefault(XMLNode& node, int32_t keyId, std::string_view text, std::string_view defaultText) {
    if (text == defaultText)
        return;
    node.SetAttribute(keyId, text);
}

void SetAttributeFloat(XMLNode& node, int32_t keyId, unsigned precision, float value) {
    node.SetAttribute(keyId, value, precision);
}

bool GetAttributeBool(const XMLNode& node, int32_t keyId, bool defaultValue) {
    const XMLAttribute* attribute = node.FindAttribute(keyId);
    if (!attribute || attribute->value.empty())
        return defaultValue;
    const std::string_view text = attribute->value;
    if (EqualsNoCase(text, "1") || EqualsNoCase(text, "true") || EqualsNoCase(text, "yes"))
        return true;
    if (EqualsNoCase(text, "0") || EqualsNoCase(text, "false") || EqualsNoCase(text, "no"))
        return false;
    return defaultValue;
}

}  // namespace ZynLib
