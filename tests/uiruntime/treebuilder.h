// Builds small element trees in a presentation the way the loader does, for the kernel tests.
#pragma once
#include <cstring>
#include <string>

#include "uiruntime/Kernel/presentation.h"

namespace PraxaTest {

inline Praxa::SAttributeKey Key(const char* name, uint8_t type) {
    Praxa::SAttributeKey key{};
    key.m_Hash = Praxa::HashAttributeName(name);
    key.m_Type = type;
    return key;
}

inline Praxa::UAttributeValue IntValue(int32_t v) {
    Praxa::UAttributeValue value{};
    value.m_Int32 = v;
    return value;
}

inline Praxa::UAttributeValue RawValue(uint64_t v) {
    Praxa::UAttributeValue value{};
    value.m_Raw = v;
    return value;
}

// A presentation whose pool is reserved generously for a test tree.
struct TestPresentation {
    Praxa::CPresentation presentation{"test.xpr", 7};
    Praxa::CElementBuilder& builder = presentation.GetElementBuilder();

    Praxa::CSlideBuilder& slides = presentation.GetSlideBuilder();

    explicit TestPresentation(uint32_t elements = 64, uint32_t components = 8, uint32_t attributes = 256) {
        EXPECT_TRUE(builder.Reserve(elements, components, attributes));
        EXPECT_TRUE(slides.Reserve(64, 64, 64, 64, 64));
    }
    Praxa::SElement* Node(Praxa::SElement* parent, const char* name, bool active = true,
                          uint8_t type = Praxa::ELEMENTTYPE_NODE) {
        return builder.AddElement(parent, Praxa::HashName(name), 0, active, type);
    }
    // A component with a master slide and slideCount - 1 empty slides named "S1", "S2", ...
    Praxa::SElement* Component(Praxa::SElement* parent, const char* name, uint8_t slideCount, bool active = true) {
        Praxa::SElement* c = builder.AddComponent(parent, Praxa::HashName(name), 0, active, 0);
        for (uint8_t i = 0; c && i < slideCount; ++i) {
            const std::string slideName = i == 0 ? "Master" : "S" + std::to_string(i);
            EXPECT_TRUE(slides.AddSlide(c, slideName.c_str(), 0, 0, 0));
        }
        return c;
    }
    bool Int(const char* name, int32_t v) { return builder.AddAttribute(Key(name, Praxa::ATTRIBUTETYPE_INT32_A), IntValue(v)); }
    bool Raw(const char* name, uint64_t v) { return builder.AddAttribute(Key(name, Praxa::ATTRIBUTETYPE_INT64), RawValue(v)); }
    // Runs a frame at the given clock.
    void Frame(int32_t clock) { presentation.Update(clock); }
};

}  // namespace PraxaTest
