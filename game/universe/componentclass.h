// universe/componentclass.h
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "tables/componenttables.h"

namespace U {

// How a class relates to another (two bits per pair in the relation table).
enum class ComponentClassRelation : uint8_t {
    None = 0,               // neither the class nor a base of it
    WhileOperational = 1,   // a base of the class, but not of the class seen when not operational
    Always = 2,             // a base of the class seen when not operational too
};

inline constexpr int32_t ComponentClassNone = int32_t(ComponentClassID::Invalid);   // 121

// The nearest base class of each class 0-121 (121 for component itself and for none).
extern const int32_t ComponentClassParentTable[ComponentClassCount];
// The class a component of each class is seen as while it is not operational.
extern const int32_t ComponentClassFallbackTable[ComponentClassCount];

inline constexpr int32_t kLastComponentClass = 120;

// One row per class 0-120: 128 two-bit ComponentClassRelation entries in eight words, the
// entry of class k in word k / 16 at bit 2 x (k mod 16); entries 121-127 are None.
using ComponentClassRelationRow = std::array<uint32_t, 8>;
using ComponentClassRelationRows = std::array<ComponentClassRelationRow, kLastComponentClass + 1>;
extern const ComponentClassRelationRows ComponentClassRelationTable;

// The relation of class c to class k; None when either is outside 0-120. Inline: the
// is-a tests of filters, iterators and ancestor walks run through it.
inline ComponentClassRelation GetComponentClassRelation(int32_t c, int32_t k) {
    // Unsigned, so negative numbers fall outside as well.
    if (uint32_t(c) > uint32_t(kLastComponentClass) || uint32_t(k) > uint32_t(kLastComponentClass))
        return ComponentClassRelation::None;
    return ComponentClassRelation((ComponentClassRelationTable[c][k / 16] >> (2 * (k % 16))) & 3u);
}
// Whether class c is b or derives from it; false when either is outside 0-120.
bool IsClassDerivedFrom(int32_t c, int32_t b);
// The lower-case name of a class, or "" for a number without one.
const char* GetComponentClassName(int32_t classID);
// A class from data-file text: with allowNumbers, text starting with a digit, "%" or "-"
// is read as a number up to ";"; other text is a class name. An empty text, or a name
// that is no class, gives `defaultClass`.
int32_t ParseComponentClass(std::string_view text, int32_t defaultClass, bool allowNumbers);

}  // namespace U
