// zynlib/xml/lookupkeyname.h
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zynlib/core/fatalerror.h"

namespace ZynLib {

// One row of a name table's source list. The value field is 64-bit for every table; a
// table keeps the width of its enumeration (32-bit but for the few 64-bit flag sets).
struct LookupKeySource {
    const char* name;
    int64_t id;
};

// One row as the table keeps it; the length is stored so comparisons never scan for the end.
// (The 64-bit value costs nothing: the row is 24 bytes either way.)
struct LookupKeyEntry {
    uint64_t length;
    const char* name;
    int64_t id;
};

// The name table of one XML format or enumeration: names to ids when data is read, ids to
// names when it is written or shown. Built once before the main work starts and only read
// afterwards, so every lookup is lock-free from any thread. LookupKeyName<E, N> below gives
// each table type its storage and its one registered instance.
class LookupKeyNameBase {
public:
    LookupKeyNameBase(const LookupKeyNameBase&) = delete;
    LookupKeyNameBase& operator=(const LookupKeyNameBase&) = delete;

    const std::string& GetTableName() const { return tableName_; }
    int64_t GetUnknownId() const { return unknownId_; }
    const std::string& GetUnknownName() const { return unknownName_; }
    size_t GetCount() const { return count_; }
    // Whether the values are 64-bit (else 32-bit: numbers are read and flags printed so).
    bool IsWide() const { return wide_; }
    // The rows in source-list order.
    const LookupKeyEntry* GetEntries() const { return byOrder_; }

    // The value of the name equal to `name` byte for byte (the first listed of equal names),
    // or the unknown id. Never reports, never allocates.
    int64_t FindByName(std::string_view name) const;
    // The name of a value (the first listed of rows sharing it), or the unknown name. Never
    // reports, never allocates; the text lives as long as the table.
    const char* FindByValue(int64_t value) const;
    // FindByName for the 32-bit tables of XML formats.
    int32_t FindId(std::string_view name) const { return static_cast<int32_t>(FindByName(name)); }
    // The OR of the values of the names in `text`, joined by "|" (and by blanks when
    // `blanksSeparate`; otherwise blanks are dropped); tabs and line breaks are dropped and
    // the text ends at ";". Names that are no row's are ignored without a report. A text
    // starting with a digit, "%" or "-" is read as a number of the table's width; null gives 0.
    int64_t ParseFlags(const char* text, bool blanksSeparate) const;
    // The names of the set bits of `value` joined by "|" in list order ("" of a value-0 row
    // for 0); "0x..." of the whole value when a bit has no name or nothing was named.
    std::string FormatFlags(int64_t value) const;
    // As Parse, at the table's width.
    int64_t ParseValueWide(const char* text, int64_t defaultValue, bool numbersAllowed) const;
    // The id of a name read from a file. A null, unknown or empty name is reported (with the
    // file being read as origin when one is given) and gives 0. Blanks are dropped and the
    // name ends at ";", as for every token of a data file.
    int32_t Lookup(const char* name, const char* origin) const;
    // The name of an id, or "" (reported) when the id has none. The text is the table's own.
    const char* Format(int32_t id) const;
    // An enumeration value from text: a known name gives its id; with numbers allowed, a text
    // starting with a digit, "-" or "%" is read as a number (not checked against the table);
    // anything else, and a null text, gives the default without a report.
    int32_t Parse(const char* text, int32_t defaultValue, bool numbersAllowed) const;

    // The one report of a name that a table does not know.
    static void ReportUnknownKey(const char* name, const char* tableName, const char* origin);

protected:
    // Copies the first `count` source rows into `storage` (3 * count entries): in list
    // order, sorted by name and sorted by id. Equal names keep list order, so a duplicate
    // name resolves to its first id.
    // `prefixes` (count values) receives the first eight bytes of each name in name order.
    LookupKeyNameBase(const char* tableName, int64_t unknownId, const char* unknownName,
                      const LookupKeySource* source, size_t count, LookupKeyEntry* storage, uint64_t* prefixes,
                      bool wide);
    ~LookupKeyNameBase() = default;

private:
    // The first row (by name) equal to `name`, or null.
    const LookupKeyEntry* FindEntry(std::string_view name) const;
    // `value` as the unsigned bit pattern of the table's width.
    uint64_t Bits(int64_t value) const { return wide_ ? uint64_t(value) : uint64_t(uint32_t(value)); }

    std::string tableName_;
    const LookupKeyEntry* byOrder_;
    const LookupKeyEntry* byName_;
    const LookupKeyEntry* byId_;
    // The first eight bytes of each name in name order, big-endian and zero-padded, so
    // that a name search compares integers in one small array and reads a name's bytes
    // only once the prefixes tie; the order of prefixes never contradicts that of names.
    const uint64_t* namePrefixes_;
    size_t count_;
    // Every row's value is its position (as in every XML format): a value finds its row directly.
    bool positional_ = true;
    int64_t unknownId_;
    std::string unknownName_;
    bool wide_;
};

// The rows of one table; a base of the table so that they exist before its engine fills them.
template <size_t N>
struct LookupKeyStorage {
    std::array<LookupKeyEntry, 3 * N> rows;
    std::array<uint64_t, N> prefixes;
};

// The table type of enumeration or format E with N entries. The source list holds N + 1
// rows; the last (the empty name with id N) closes the list and is not copied. The first
// table constructed for a type registers itself; the lookups below go through it.
template <typename E, size_t N>
class LookupKeyName : private LookupKeyStorage<N>, public LookupKeyNameBase {
public:
    // XML formats pass unknown id 0 (their row 0 is the empty name), enumerations N.
    // A second table of the same type is a programming error: the debugger trap is
    // raised and the first table stays registered.
    LookupKeyName(const char* tableName, int64_t unknownId, const char* unknownName,
                  const LookupKeySource (&source)[N + 1])
        : LookupKeyNameBase(tableName, unknownId, unknownName, source, N, this->rows.data(), this->prefixes.data(),
                            sizeof(E) > 4) {
        static_assert(sizeof(E) == 4 || sizeof(E) == 8, "tables hold 32-bit or 64-bit values");
        const LookupKeyName* expected = nullptr;
        if (!s_table.compare_exchange_strong(expected, this, std::memory_order_acq_rel))
            DebugBreak();
    }
    ~LookupKeyName() {
        const LookupKeyName* self = this;
        s_table.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    }

    // The registered table of this type, or null.
    static const LookupKeyName* Get() { return s_table.load(std::memory_order_acquire); }

    // As Lookup; 0 without a report when no table of this type is registered.
    static int32_t LookupName(const char* name, const char* origin = "") {
        const LookupKeyName* table = Get();
        return table ? table->Lookup(name, origin) : 0;
    }
    // As Format; "" with a report when no table of this type is registered.
    static const char* FormatXMLName(int32_t id);
    // As Parse; the default when no table of this type is registered.
    static int32_t ParseValue(const char* text, int32_t defaultValue, bool numbersAllowed) {
        const LookupKeyName* table = Get();
        return table ? table->Parse(text, defaultValue, numbersAllowed) : defaultValue;
    }
    // As FindId; 0 when no table of this type is registered.
    static int32_t FindName(std::string_view name) {
        const LookupKeyName* table = Get();
        return table ? table->FindId(name) : 0;
    }

    static constexpr size_t Count = N;

private:
    static inline std::atomic<const LookupKeyName*> s_table{nullptr};
};

// Reports the missing table; kept out of line so every table type shares one copy.
const char* ReportMissingLookup();

template <typename E, size_t N>
const char* LookupKeyName<E, N>::FormatXMLName(int32_t id) {
    const LookupKeyName* table = Get();
    return table ? table->Format(id) : ReportMissingLookup();
}

}  // namespace ZynLib
