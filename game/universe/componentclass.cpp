// universe/componentclass.cpp
#include "universe/componentclass.h"

#include <array>

#include "zynlib/text/numbertext.h"

namespace U {

const int32_t ComponentClassParentTable[ComponentClassCount] = {
    77, 36, 73, 119, 73, 36, 113, 107, 111, 120, 22, 77, 36, 77, 119, 118, 25, 110, 110, 110, 110, 110, 121, 116,
    115, 84, 77, 77, 27, 27, 27, 5, 87, 73, 115, 112, 77, 36, 22, 120, 84, 73, 77, 36, 77, 36, 77, 118, 119, 115,
    36, 109, 57, 57, 73, 73, 77, 36, 87, 119, 73, 77, 36, 73, 73, 36, 113, 107, 104, 13, 73, 36, 116, 36, 115, 13,
    44, 22, 115, 115, 115, 73, 77, 73, 87, 73, 36, 77, 118, 36, 117, 117, 117, 117, 117, 36, 90, 77, 111, 115, 13,
    36, 22, 77, 107, 77, 115, 114, 115, 118, 41, 35, 73, 73, 36, 36, 44, 111, 87, 73, 115, 121,
};

const int32_t ComponentClassFallbackTable[ComponentClassCount] = {
    77, 36, 73, 73, 73, 36, 73, 36, 73, 36, 22, 77, 36, 77, 73, 15, 87, 73, 73, 73, 73, 73, 22, 23, 36, 87, 77, 77,
    77, 77, 77, 36, 87, 73, 36, 73, 36, 36, 22, 36, 87, 73, 77, 36, 44, 36, 77, 47, 73, 36, 36, 51, 36, 36, 73, 73,
    77, 36, 87, 73, 73, 77, 36, 73, 73, 36, 73, 36, 36, 77, 73, 36, 72, 73, 36, 77, 76, 77, 36, 36, 36, 73, 77, 73,
    87, 73, 36, 87, 88, 36, 73, 73, 73, 73, 73, 36, 73, 77, 73, 36, 77, 36, 22, 77, 36, 77, 36, 36, 36, 109, 73, 73,
    73, 73, 36, 36, 116, 73, 118, 73, 36, 121,
};

namespace {

constexpr int32_t kLastClass = 120;

// The relation rows, built once from the two tables above: for class c with fallback f,
// k gets Always when k is f or a base of f, else WhileOperational when k is c or a base
// of c. Built rather than listed so that they cannot drift from the class tree.
using RelationRows = std::array<std::array<ComponentClassRelation, kLastClass + 1>, kLastClass + 1>;

const RelationRows& GetRelationRows() {
    static const RelationRows rows = [] {
        RelationRows built{};
        for (int32_t c = 0; c <= kLastClass; ++c) {
            for (int32_t k = c; k <= kLastClass; k = ComponentClassParentTable[k])
                built[c][k] = ComponentClassRelation::WhileOperational;
            for (int32_t k = ComponentClassFallbackTable[c]; k <= kLastClass; k = ComponentClassParentTable[k])
                built[c][k] = ComponentClassRelation::Always;
        }
        return built;
    }();
    return rows;
}

}  // namespace

ComponentClassRelation GetComponentClassRelation(int32_t c, int32_t k) {
    // Unsigned, so negative numbers fall outside as well.
    if (uint32_t(c) > uint32_t(kLastClass) || uint32_t(k) > uint32_t(kLastClass))
        return ComponentClassRelation::None;
    return GetRelationRows()[c][k];
}

bool IsClassDerivedFrom(int32_t c, int32_t b) {
    return GetComponentClassRelation(c, b) != ComponentClassRelation::None;
}

const char* GetComponentClassName(int32_t classID) {
    return GetComponentClassTable().FindName(ComponentClassID(classID));
}

int32_t ParseComponentClass(std::string_view text, int32_t defaultClass, bool allowNumbers) {
    if (text.empty())
        return defaultClass;
    if (allowNumbers && ((text[0] >= '0' && text[0] <= '9') || text[0] == '%' || text[0] == '-')) {
        std::string_view digits = text.substr(0, text.find(';'));
        if (digits[0] == '%')
            digits.remove_prefix(1);
        int32_t value = ComponentClassNone;
        size_t used = 0;
        return ZynLib::ReadNumber(digits, value, 10, &used) ? value : defaultClass;
    }
    const int32_t found = int32_t(GetComponentClassTable().FindValue(text));
    return found == ComponentClassNone ? defaultClass : found;
}

}  // namespace U
