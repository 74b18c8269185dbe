// universe/componentclass.cpp
#include "universe/componentclass.h"

#include "zynlib/text/numbertext.h"

namespace U {

constexpr int32_t ComponentClassParentTable[ComponentClassCount] = {
    77, 36, 73, 119, 73, 36, 113, 107, 111, 120, 22, 77, 36, 77, 119, 118, 25, 110, 110, 110, 110, 110, 121, 116,
    115, 84, 77, 77, 27, 27, 27, 5, 87, 73, 115, 112, 77, 36, 22, 120, 84, 73, 77, 36, 77, 36, 77, 118, 119, 115,
    36, 109, 57, 57, 73, 73, 77, 36, 87, 119, 73, 77, 36, 73, 73, 36, 113, 107, 104, 13, 73, 36, 116, 36, 115, 13,
    44, 22, 115, 115, 115, 73, 77, 73, 87, 73, 36, 77, 118, 36, 117, 117, 117, 117, 117, 36, 90, 77, 111, 115, 13,
    36, 22, 77, 107, 77, 115, 114, 115, 118, 41, 35, 73, 73, 36, 36, 44, 111, 87, 73, 115, 121,
};

constexpr int32_t ComponentClassFallbackTable[ComponentClassCount] = {
    77, 36, 73, 73, 73, 36, 73, 36, 73, 36, 22, 77, 36, 77, 73, 15, 87, 73, 73, 73, 73, 73, 22, 23, 36, 87, 77, 77,
    77, 77, 77, 36, 87, 73, 36, 73, 36, 36, 22, 36, 87, 73, 77, 36, 44, 36, 77, 47, 73, 36, 36, 51, 36, 36, 73, 73,
    77, 36, 87, 73, 73, 77, 36, 73, 73, 36, 73, 36, 36, 77, 73, 36, 72, 73, 36, 77, 76, 77, 36, 36, 36, 73, 77, 73,
    87, 73, 36, 87, 88, 36, 73, 73, 73, 73, 73, 36, 73, 77, 73, 36, 77, 36, 22, 77, 36, 77, 36, 36, 36, 109, 73, 73,
    73, 73, 36, 36, 116, 73, 118, 73, 36, 121,
};

namespace {

// The relation rows from the two tables above: for class c with fallback f, k gets Always
// when k is f or a base of f, else WhileOperational when k is c or a base of c. Computed
// at compile time rather than listed, so that they cannot drift from the class tree.
constexpr ComponentClassRelationRows BuildRelationRows() {
    ComponentClassRelationRows built{};
    const auto set = [&](int32_t c, int32_t k, ComponentClassRelation relation) {
        uint32_t& word = built[c][k / 16];
        const uint32_t shift = 2 * uint32_t(k % 16);
        word = (word & ~(3u << shift)) | (uint32_t(relation) << shift);
    };
    for (int32_t c = 0; c <= kLastComponentClass; ++c) {
        for (int32_t k = c; k <= kLastComponentClass; k = ComponentClassParentTable[k])
            set(c, k, ComponentClassRelation::WhileOperational);
        for (int32_t k = ComponentClassFallbackTable[c]; k <= kLastComponentClass; k = ComponentClassParentTable[k])
            set(c, k, ComponentClassRelation::Always);
    }
    return built;
}

}  // namespace

constinit const ComponentClassRelationRows ComponentClassRelationTable = BuildRelationRows();

bool IsClassDerivedFrom(int32_t c, int32_t b) {
    return GetComponentClassRelation(c, b) != ComponentClassRelation::None;
}

const char* GetComponentClassName(int32_t classID) {
    // 121 and above have no name, whatever the registration holds past its rows.
    if (uint32_t(classID) > uint32_t(kLastComponentClass))
        return "";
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
