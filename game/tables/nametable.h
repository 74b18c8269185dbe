// tables/nametable.h
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>

#include "zynlib/xml/lookupkeyname.h"

// The key ids of an XML format whose names are one list LIST of ROW(key, "name") rows (a .def
// file), an id being the row's position counted from 1 (0 is the empty, unknown name).
// Expanded inside the format's key namespace, it declares one constant per row and
// order::kEndOfList, the table's row count with the empty row.
#define VESK_TABLE_KEY_POSITION(key, name) key,
#define VESK_TABLE_KEY_CONSTANT(key, name) inline constexpr int32_t key = order::key;
#define VESK_TABLE_KEYS(LIST)                                                           \
    namespace order {                                                                   \
    enum : int32_t { kEmptyName, LIST(VESK_TABLE_KEY_POSITION) kEndOfList };             \
    }                                                                                   \
    LIST(VESK_TABLE_KEY_CONSTANT)

// The enumerators and the row count of an enumeration whose names are one list LIST of
// ROW(enumerator, "name") rows, the value being the row's position:
//   enum class E : int32_t { LIST(VESK_TABLE_ENUMERATOR) };
//   inline constexpr size_t ECount = 0 LIST(VESK_TABLE_COUNT);
#define VESK_TABLE_ENUMERATOR(key, name) key,
#define VESK_TABLE_COUNT(key, name) +1

namespace Tables {

// One source row whose value is an enumerator, so that a list cannot drift from its
// enumeration without the compiler or the table's own checks noticing.
template <typename E>
constexpr ZynLib::LookupKeySource Row(const char* name, E value) {
    return {name, static_cast<int32_t>(value)};
}

// The name table of an enumeration or XML format E with N rows: the engine's lookup table
// (registered as E's one table, so the XML framework's LookupName and FormatXMLName find
// it) plus the quiet typed lookups that enumeration users need. Built once before the
// game's main work and only read afterwards: lookups take no lock and allocate nothing.
template <typename E, size_t N>
class NameTable : public ZynLib::LookupKeyName<E, N> {
    using Base = ZynLib::LookupKeyName<E, N>;

public:
    // `source` holds the N rows in declaration order and one end record, which is not a row.
    NameTable(const char* tableName, E invalidValue, const char* invalidName,
              const ZynLib::LookupKeySource (&source)[N + 1])
        : Base(tableName, static_cast<int32_t>(invalidValue), invalidName, source),
          invalidName_(invalidName ? invalidName : "") {
        static_assert(N > 0 && N <= UINT16_MAX, "row indexes are 16-bit");
        // The engine table keeps its by-value copy to itself and reports every miss, which
        // enumeration users must not do; a stable sort of indexes gives the same order and
        // the same tie-break (a shared value names the row that comes first in the list).
        const ZynLib::LookupKeyEntry* rows = this->GetEntries();
        std::iota(byValue_.begin(), byValue_.end(), uint16_t{0});
        std::stable_sort(byValue_.begin(), byValue_.end(),
                         [rows](uint16_t a, uint16_t b) { return rows[a].id < rows[b].id; });
    }

    // The value of an exact, case-sensitive name; the invalid value when no row has it.
    // Where two rows share a name, the first in the list answers. Never reports.
    E FindValue(std::string_view name) const { return static_cast<E>(this->FindId(name)); }
    E FindValue(const char* name) const { return name ? FindValue(std::string_view(name)) : GetInvalidValue(); }

    // The name of a value; the invalid name when no row has it. Where two rows share a
    // value, the first in the list answers. Never reports. The text lives as long as the program.
    const char* FindName(E value) const {
        const int32_t key = static_cast<int32_t>(value);
        const ZynLib::LookupKeyEntry* rows = this->GetEntries();
        const auto found = std::lower_bound(byValue_.begin(), byValue_.end(), key,
                                            [rows](uint16_t index, int32_t k) { return rows[index].id < k; });
        return (found != byValue_.end() && rows[*found].id == key) ? rows[*found].name : invalidName_;
    }

    E GetInvalidValue() const { return static_cast<E>(this->GetUnknownId()); }
    const char* GetInvalidName() const { return invalidName_; }
    // The rows in list order.
    std::span<const ZynLib::LookupKeyEntry, N> GetRows() const {
        return std::span<const ZynLib::LookupKeyEntry, N>(this->GetEntries(), N);
    }

private:
    std::array<uint16_t, N> byValue_;   // row indexes in value order
    const char* invalidName_;           // constant text of the program, never freed
};

}  // namespace Tables
