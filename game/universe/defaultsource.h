// universe/defaultsource.h
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/componentxmltable.h"
#include "universe/component.h"
#include "zynlib/core/errorlog.h"

namespace U {

// What a component takes its defaults from: the macro it was made from or a component
// template. Owns the Defaults record of its class, built from its properties.
class DefaultSource : public ZynLib::ErrorLog {
public:
    virtual ~DefaultSource();
    DefaultSource(const DefaultSource&) = delete;
    DefaultSource& operator=(const DefaultSource&) = delete;

    virtual bool IsMacro() const = 0;
    virtual bool IsTemplateComponent() const = 0;
    virtual int32_t GetClassID() const = 0;
    virtual const std::string& GetName() const = 0;
    // The `properties` element of the source's file, or null.
    virtual const ComponentXMLNode* GetProperties() const = 0;

    // Builds the Defaults record from the properties (again, when built before).
    void CreateDefaults();
    // The record; a source of a class that is no component class, or one without a record
    // (its build failed or has not run), answers with the class default source's record.
    const Component::Defaults& GetComponentDefaults() const;
    // As GetComponentDefaults, for a source that may be none.
    static const Component::Defaults& GetComponentDefaultsOrFallback(const DefaultSource* source);
    const Component::Defaults& GetComponentDefaultsOrFallback() const { return GetComponentDefaults(); }
    bool HasComponentDefaults() const { return defaults_ != nullptr; }

protected:
    DefaultSource() = default;

private:
    // The source whose record answers a request for class `requested`: this one when its
    // class is or derives from it, else (logged) the class default source of `requested`.
    const DefaultSource& CheckDefaultsClass(int32_t requested) const;

    std::unique_ptr<Component::Defaults> defaults_;
};

// Boolean attributes of component and macro files: "1", "true", "yes" and "0", "false",
// "no"; any other text, or none, keeps the default.
bool ReadComponentBool(const ComponentXMLNode& node, int32_t attributeKey, bool defaultValue);
// An attribute's text in lower case (names, references, tags); "" when absent.
std::string ReadComponentLower(const ComponentXMLNode& node, int32_t attributeKey);

// The first record of a vector sorted by name hash (connections of templates and macros)
// whose hash is not below `hash`.
template <class Records>
auto LowerBoundByNameHash(Records& records, uint64_t hash) {
    return std::lower_bound(records.begin(), records.end(), hash,
                            [](const auto& record, uint64_t key) { return record.GetNameHash() < key; });
}

}  // namespace U
