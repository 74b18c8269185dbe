// universe/defaultsource.cpp
#include "universe/defaultsource.h"

#include <string_view>

#include "universe/classdefaultsource.h"
#include "universe/componentclass.h"
#include "zynlib/core/assert.h"
#include "zynlib/core/debuglog.h"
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

const DefaultSource& DefaultSource::CheckDefaultsClass(int32_t requested) const {
    const int32_t classID = GetClassID();
    if (IsClassDerivedFrom(classID, requested))
        return *this;
    Debug::Error("Invalid defaults class requested. Default source class is '%s' but requested defaults class is "
                 "'%s' in default source '%s'. [see callstack]",
                 GetComponentClassName(classID), GetComponentClassName(requested), GetName().c_str());
    const ClassDefaultSource* fallback = ClassDefaultSource::Find(requested);
    ZYN_ASSERT(fallback, "every component class has a class default source");
    return *fallback;
}

const Component::Defaults& DefaultSource::GetComponentDefaults() const {
    constexpr int32_t requested = int32_t(ComponentClassID::Component);
    const DefaultSource& source = CheckDefaultsClass(requested);
    if (source.defaults_)
        return *source.defaults_;
    // A source without a record (a derived macro whose base has none, a failed build)
    // answers like a component made without a macro; class sources always hold one.
    return *ClassDefaultSource::Find(requested)->defaults_;
}

const Component::Defaults& DefaultSource::GetComponentDefaultsOrFallback(const DefaultSource* source) {
    if (source)
        return source->GetComponentDefaults();
    return ClassDefaultSource::Find(int32_t(ComponentClassID::Component))->GetComponentDefaults();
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
