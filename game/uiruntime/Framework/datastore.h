// uiruntime/Framework/datastore.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/akstring.h"

struct lua_State;

namespace Praxa {

// The read-mostly tables of numbers and texts that a gameplan lists as "data" assets, shared by
// every presentation of the root and read from scripts through the data port.
class CDataStore {
public:
    static constexpr uint32_t TYPE_NUMBER = 0;
    static constexpr uint32_t TYPE_STRING = 1;
    // Longest text of a table file, its terminating zero included.
    static constexpr uint32_t MAX_TEXT_BYTES = 4096;

    struct SColumn {
        CString* m_Name;
        uint32_t m_NameHash;
        uint32_t m_Type;
    };
    union UCell {
        float m_Number;
        CString* m_String;
    };
    struct STable {
        CString m_Name;
        uint32_t m_NameHash = 0;
        uint32_t m_RowCount = 0;
        CArray<SColumn> m_Columns{"DataStoreColumns"};
        CArray<UCell> m_Cells{"DataStoreCells"};  // row-major
    };

    CDataStore() = default;
    CDataStore(const CDataStore&) = delete;
    CDataStore& operator=(const CDataStore&) = delete;
    virtual ~CDataStore();

    // Reads a table file and adds it under the name; a file that does not open, ends early or
    // holds a count or text its bytes cannot hold is refused whole (logged), nothing added.
    [[nodiscard]] bool LoadTable(const char* path, const char* name);
    [[nodiscard]] bool LoadTableBytes(const uint8_t* data, uint64_t size, const char* name);

    // Invalid tables, columns, rows and types are logged in the store's message form and read
    // as 0 or null; setters then change nothing.
    virtual uint32_t GetRowCount(size_t table) const;
    virtual uint32_t GetColumnCount(size_t table) const;
    virtual uint32_t GetColumnType(size_t table, size_t column) const;
    virtual const char* GetColumnName(size_t table, size_t column) const;
    // The first table or column whose name hash matches.
    virtual bool FindTable(size_t& outTable, const char* name) const;
    virtual bool FindColumn(size_t& outColumn, size_t table, const char* name) const;
    // The first row whose number differs from the value by less than the tolerance.
    virtual bool FindRowByNumber(uint32_t& outRow, size_t table, size_t column, float value, float tolerance) const;
    virtual bool FindRowByString(uint32_t& outRow, size_t table, size_t column, const char* text) const;
    virtual float GetNumber(size_t table, size_t column, uint32_t row) const;
    virtual const char* GetString(size_t table, size_t column, uint32_t row) const;
    virtual void SetValue(size_t table, size_t column, uint32_t row, float number);
    virtual void SetValue(size_t table, size_t column, uint32_t row, const char* text);

    size_t GetTableCount() const { return m_Tables.GetCount(); }
    // The data port: "AKDataPort" and the six table functions as globals of the state.
    void RegisterLua(lua_State* state);

private:
    const STable* GetTable(size_t table) const;
    const SColumn* GetColumn(size_t table, size_t column) const;
    UCell* GetCell(size_t table, size_t column, uint32_t row, uint32_t type) const;
    static void DestroyTable(STable* table);

    CArray<STable*> m_Tables{"DataStoreTables"};
};

}  // namespace Praxa
