// tables/nametable.h
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "zynlib/xml/lookupkeyname.h"

// The key ids of an XML format whose names are one list LIST of ROW(key, "name") rows (a .def
// file), an id being the row's position counted from 1 (0 is the empty, unknown name).
// Expanded inside the format's key namespace, it declares one constant per row,
// order::kEndOfList (the table's row count with the empty row) and kAll, every key constant.
// A name listed twice reads back as its first row only, so the constant of a later row of
// that name is the first row's id: whatever a writer writes under a key reads back as that
// key. ALIASES is a list of A(later key, first key) pairs saying so.
#define VESK_TABLE_KEY_POSITION(key, name) key,
#define VESK_TABLE_KEY_ALIAS(key, first) ::Tables::KeyAlias{order::key, order::first},
#define VESK_TABLE_KEY_CONSTANT(key, name) inline constexpr int32_t key = ::Tables::FirstRowOf(order::key, kAliases);
#define VESK_TABLE_KEY_VALUE(key, name) key,
#define VESK_TABLE_NO_ALIASES(A)
#define VESK_TABLE_KEYS_WITH_ALIASES(LIST, ALIASES)                                      \
    namespace order {                                                                   \
    enum : int32_t { kEmptyName, LIST(VESK_TABLE_KEY_POSITION) kEndOfList };             \
    }                                                                                   \
    inline constexpr ::Tables::KeyAlias kAliases[] = {ALIASES(VESK_TABLE_KEY_ALIAS){0, 0}}; \
    LIST(VESK_TABLE_KEY_CONSTANT)                                                       \
    inline constexpr int32_t kAll[] = {LIST(VESK_TABLE_KEY_VALUE)};
#define VESK_TABLE_KEYS(LIST) VESK_TABLE_KEYS_WITH_ALIASES(LIST, VESK_TABLE_NO_ALIASES)

// The source rows of such a format, for a table's constructor: the empty row, the list and
// the end record. KEYS is the key namespace.
#define VESK_TABLE_XML_ROW(key, name) {name, order::key},
#define VESK_TABLE_XML_SOURCE(var, KEYS, LIST)                                                       \
    namespace var##List {                                                                          \
    using namespace KEYS;                                                                          \
    constexpr ZynLib::LookupKeySource rows[] = {{"", 0}, LIST(VESK_TABLE_XML_ROW){"", order::kEndOfList}}; \
    }                                                                                              \
    constexpr const auto& var = var##List::rows;

// The enumerators and the row count of an enumeration whose names are one list LIST of
// ROW(enumerator, name) rows, the value being the row's position:
//   enum class E : int32_t { LIST(VESK_TABLE_ENUMERATOR) };
//   inline constexpr size_t ECount = 0 LIST(VESK_TABLE_COUNT);
// and its source rows with the end record: VESK_TABLE_ENUM_SOURCE(kRows, E, LIST).
#define VESK_TABLE_ENUMERATOR(key, name) key,
#define VESK_TABLE_COUNT(key, name) +1
#define VESK_TABLE_ENUM_ROW(key, name) ::Tables::Row(name, RowEnum::key),
#define VESK_TABLE_ENUM_SOURCE(var, E, LIST)                                                        \
    namespace var##List {                                                                         \
    using RowEnum = E;                                                                            \
    constexpr ZynLib::LookupKeySource rows[] = {LIST(VESK_TABLE_ENUM_ROW){"", 0 LIST(VESK_TABLE_COUNT)}}; \
    }                                                                                             \
    constexpr const auto& var = var##List::rows;

// The same for an enumeration whose rows carry their own values, ROW(enumerator, name, value).
#define VESK_TABLE_VALUED_ENUMERATOR(key, name, value) key = value,
#define VESK_TABLE_VALUED_COUNT(key, name, value) +1
#define VESK_TABLE_VALUED_ENUM_ROW(key, name, value) ::Tables::Row(name, RowEnum::key),
#define VESK_TABLE_VALUED_ENUM_SOURCE(var, E, LIST)                                                          \
    namespace var##List {                                                                                  \
    using RowEnum = E;                                                                                     \
    constexpr ZynLib::LookupKeySource rows[] = {LIST(VESK_TABLE_VALUED_ENUM_ROW){"", 0 LIST(VESK_TABLE_VALUED_COUNT)}}; \
    }                                                                                                      \
    constexpr const auto& var = var##List::rows;

namespace Tables {

// A later row of a name listed twice, and the first row of that name.
struct KeyAlias {
    int32_t later;
    int32_t first;
};

// The id a key constant carries: its own position, or the first row of its name.
template <size_t A>
constexpr int32_t FirstRowOf(int32_t position, const KeyAlias (&aliases)[A]) {
    for (const KeyAlias& alias : aliases)
        if (alias.later == position && alias.first != 0)
            return alias.first;
    return position;
}

// One source row whose value is an enumerator, so that a list cannot drift from its
// enumeration without the compiler or the table's own checks noticing.
template <typename E>
constexpr ZynLib::LookupKeySource Row(const char* name, E value) {
    return {name, static_cast<int64_t>(value)};
}

// The name table of an enumeration or XML format E with N rows: the engine's lookup table
// (registered as E's one table, so the XML framework's LookupName and FormatXMLName find
// it) with typed lookups for enumeration users. Built once before the game's main work and
// only read afterwards: lookups take no lock, and the two directions allocate nothing.
template <typename E, size_t N>
class NameTable : public ZynLib::LookupKeyName<E, N> {
    using Base = ZynLib::LookupKeyName<E, N>;

public:
    // `source` holds the N rows in declaration order and one end record, which is not a row.
    NameTable(const char* tableName, E invalidValue, const char* invalidName,
              const ZynLib::LookupKeySource (&source)[N + 1])
        : Base(tableName, static_cast<int64_t>(invalidValue), invalidName, source),
          invalidName_(invalidName ? invalidName : "") {
        static_assert(N > 0, "a table has rows");
    }

    // The value of an exact, case-sensitive name; the invalid value when no row has it.
    // Where two rows share a name, the first in the list answers. Never reports.
    E FindValue(std::string_view name) const { return static_cast<E>(this->FindByName(name)); }
    E FindValue(const char* name) const { return name ? FindValue(std::string_view(name)) : GetInvalidValue(); }

    // The name of a value; the invalid name when no row has it. Where two rows share a
    // value, the first in the list answers. Never reports. The text lives as long as the program.
    const char* FindName(E value) const {
        const char* name = this->FindByValue(static_cast<int64_t>(value));
        return name == this->GetUnknownName().c_str() ? invalidName_ : name;
    }

    // A value from data-file text: a known name (up to ";", blanks dropped), or with
    // `numbersAllowed` a number when the text starts with a digit, "%" or "-"; anything
    // else, and null, gives `fallback`. Never reports.
    E ParseValue(const char* text, bool numbersAllowed, E fallback) const {
        return static_cast<E>(this->ParseValueWide(text, static_cast<int64_t>(fallback), numbersAllowed));
    }
    // Flag values: see LookupKeyNameBase::ParseFlags and FormatFlags.
    E ParseFlags(const char* text, bool blanksSeparate = false) const {
        return static_cast<E>(Base::ParseFlags(text, blanksSeparate));
    }
    std::string FormatFlags(E value) const { return Base::FormatFlags(static_cast<int64_t>(value)); }

    E GetInvalidValue() const { return static_cast<E>(this->GetUnknownId()); }
    const char* GetInvalidName() const { return invalidName_; }
    // The rows in list order.
    std::span<const ZynLib::LookupKeyEntry, N> GetRows() const {
        return std::span<const ZynLib::LookupKeyEntry, N>(this->GetEntries(), N);
    }

private:
    const char* invalidName_;   // constant text of the program, never freed
};

}  // namespace Tables
