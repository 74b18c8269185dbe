// universe/classdefaultsource.h
#pragma once
#include <cstdint>
#include <string>

#include "universe/defaultsource.h"

namespace U {

// The defaults of a bare class: what a component made without a macro uses, and what
// every accessor answers from when its source cannot.
class ClassDefaultSource final : public DefaultSource {
public:
    ClassDefaultSource(uint32_t classID, std::string name);

    bool IsMacro() const override { return false; }
    bool IsTemplateComponent() const override { return false; }
    int32_t GetClassID() const override { return int32_t(classID_); }
    const std::string& GetName() const override { return name_; }
    const ComponentXMLNode* GetProperties() const override { return nullptr; }

    // The source of class 0-120; every one exists and holds a record, so a fallback never
    // meets a missing source. Null for a number outside 0-120.
    static const ClassDefaultSource* Find(int32_t classID);

private:
    uint32_t classID_;
    std::string name_;
};

}  // namespace U
