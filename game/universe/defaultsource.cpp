// universe/defaultsource.cpp
#include "universe/defaultsource.h"

#include <string_view>

#include "zynlib/text/stringutil.h"

namespace U {

DefaultSource::~DefaultSource() = default;

void DefaultSource::CreateDefaults() {
    auto defaults = std::make_unique<Component::Defaults>();
    if (const ComponentXMLNode* properties = GetProperties())
        for (const ComponentXMLNode& component : properties->FindChildren(ComponentKey::Component)) {
            defaults->isVirtual = ReadComponentBool(component, ComponentKey::Virtual, false);
            break;
        }
    defaults_ = std::move(defaults);
}

const Component::Defaults& DefaultSource::GetComponentDefaults() const {
    static const Component::Defaults fallback;
    return defaults_ ? *defaults_ : fallback;
}

bool ReadComponentBool(const ComponentXMLNode& node, int32_t attributeKey, bool defaultValue) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(attributeKey);
    if (!attribute)
        return defaultValue;
    const std::string_view text = attribute->value;
    if (text == "1" || text == "true" || text == "yes")
        return true;
    if (text == "0" || text == "false" || text == "no")
        return false;
    return defaultValue;
}

std::string ReadComponentLower(const ComponentXMLNode& node, int32_t attributeKey) {
    std::string text = node.FindAttributeValue(attributeKey);
    ZynLib::ToLower(text);
    return text;
}

}  // namespace U
