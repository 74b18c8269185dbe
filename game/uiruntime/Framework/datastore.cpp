// uiruntime/Framework/datastore.cpp
#include "uiruntime/Framework/datastore.h"

#include <cmath>
#include <cstring>

#include <lua.hpp>

#include "uiruntime/Framework/bytereader.h"

namespace Praxa {

namespace {
const char* const kPortName = "AKDataPort";

const char* TypeName(uint32_t type) { return type == CDataStore::TYPE_NUMBER ? "Number" : "String"; }

void Report(const char* reason, size_t table, size_t column, uint32_t row, uint32_t type) {
    Log(LOGLEVEL_ERROR, "%s (Table:%zu, Col:%zu, Row:%u, Type:%s)", reason, table, column, row, TypeName(type));
}

// Every cell of a table file takes at least four bytes: a number, or a text's length.
constexpr uint64_t kMinCellBytes = 4;
}  // namespace

CDataStore::~CDataStore() {
    for (STable* table : m_Tables) DestroyTable(table);
    m_Tables.Clear(true);
}

void CDataStore::DestroyTable(STable* table) {
    if (!table) return;
    const size_t columns = table->m_Columns.GetCount();
    for (size_t c = 0; c < columns; ++c) {
        AkDelete(table->m_Columns[c].m_Name);
        if (table->m_Columns[c].m_Type != TYPE_STRING) continue;
        for (uint32_t r = 0; r < table->m_RowCount; ++r) AkDelete(table->m_Cells[c + size_t(r) * columns].m_String);
    }
    AkDelete(table);
}

bool CDataStore::LoadTable(const char* path, const char* name) {
    CFileBytes file;
    if (!path || !file.Load(path)) {
        Log(LOGLEVEL_ERROR, "CDataStore::LoadTable(): cannot open '%s' for table '%s'", path ? path : "", name ? name : "");
        return false;
    }
    return LoadTableBytes(file.GetData(), file.GetSize(), name);
}

bool CDataStore::LoadTableBytes(const uint8_t* data, uint64_t size, const char* name) {
    if (!name) name = "";
    CByteReader file(data, size, false);
    uint8_t order = 0;
    uint32_t columnCount = 0, rowCount = 0;
    file.U8(order);
    file.SetSwap(order != 0);
    file.U32(columnCount);
    file.U32(rowCount);
    const uint64_t cellCount = uint64_t(columnCount) * rowCount;
    // Counts are checked against the bytes that must follow before anything is sized by them.
    const char* failure = nullptr;
    if (file.Failed())
        failure = "header cut off";
    else if (columnCount == 0 && rowCount != 0)
        // Rows without cells cost no bytes: a count of them would make scripts build tables of nothing.
        failure = "rows without columns";
    else if (!file.Fits(columnCount, 4 + 1) || !file.Fits(cellCount, kMinCellBytes) ||
             !file.Fits(uint64_t(columnCount) * 5 + cellCount * kMinCellBytes, 1))
        failure = "counts exceed the file";

    STable* table = failure ? nullptr : AK_NEW(STable);
    if (!failure && (!table || !table->m_Columns.Reserve(columnCount) || !table->m_Cells.Reserve(size_t(cellCount))))
        failure = "out of memory";
    for (uint32_t c = 0; !failure && c < columnCount; ++c) {
        const char* text = nullptr;
        if (!file.ZeroEndedText(text, MAX_TEXT_BYTES)) {
            failure = "column name cut off or too long";
            break;
        }
        CString* columnName = AK_NEW(CString, text);
        (void)table->m_Columns.Push(SColumn{columnName, *text ? HashName(text) : 0, TYPE_NUMBER});
    }
    for (uint32_t c = 0; !failure && c < columnCount; ++c) {
        uint8_t type = 0;
        if (!file.U8(type)) failure = "column types cut off";
        table->m_Columns[c].m_Type = type ? TYPE_STRING : TYPE_NUMBER;
    }
    for (uint64_t i = 0; !failure && i < cellCount; ++i) {
        UCell cell{};
        if (table->m_Columns[size_t(i % columnCount)].m_Type == TYPE_STRING) {
            const char* text = nullptr;
            if (!file.ZeroEndedText(text, MAX_TEXT_BYTES)) failure = "text cell cut off or too long";
            else cell.m_String = AK_NEW(CString, text);
        } else if (!file.F32(cell.m_Number)) {
            failure = "number cell cut off";
        }
        if (!failure) (void)table->m_Cells.Push(cell);
    }
    if (!failure && !file.Done()) failure = "bytes left after the last cell";
    if (!failure && !m_Tables.Reserve(m_Tables.GetCount() + 1)) failure = "out of memory";
    if (failure) {
        // Cells read so far are released with the table; the rows not read hold no text.
        if (table) {
            table->m_RowCount = columnCount ? uint32_t(table->m_Cells.GetCount() / columnCount) : 0;
            const size_t partial = table->m_Cells.GetCount() - size_t(table->m_RowCount) * columnCount;
            for (size_t i = table->m_Cells.GetCount() - partial; i < table->m_Cells.GetCount(); ++i)
                if (table->m_Columns[i % columnCount].m_Type == TYPE_STRING) AkDelete(table->m_Cells[i].m_String);
            DestroyTable(table);
        }
        Log(LOGLEVEL_ERROR, "CDataStore::LoadTable(): table '%s' refused: %s", name, failure);
        return false;
    }
    table->m_Name.Set(name);
    table->m_NameHash = HashName(name);
    table->m_RowCount = rowCount;
    (void)m_Tables.Push(table);
    return true;
}

const CDataStore::STable* CDataStore::GetTable(size_t table) const {
    if (table < m_Tables.GetCount()) return m_Tables[table];
    Report("Invalid table index", table, 0, 0, TYPE_NUMBER);
    return nullptr;
}

const CDataStore::SColumn* CDataStore::GetColumn(size_t table, size_t column) const {
    const STable* record = GetTable(table);
    if (!record) return nullptr;
    if (column < record->m_Columns.GetCount()) return &record->m_Columns[column];
    Report("Invalid column index", table, column, 0, TYPE_NUMBER);
    return nullptr;
}

CDataStore::UCell* CDataStore::GetCell(size_t table, size_t column, uint32_t row, uint32_t type) const {
    const SColumn* record = GetColumn(table, column);
    if (!record) return nullptr;
    const STable& owner = *m_Tables[table];
    if (row >= owner.m_RowCount) {
        Report("Invalid row index", table, column, row, type);
        return nullptr;
    }
    if (record->m_Type != type) {
        Report("Invalid type", table, column, row, type);
        return nullptr;
    }
    return const_cast<UCell*>(&owner.m_Cells[column + size_t(row) * owner.m_Columns.GetCount()]);
}

uint32_t CDataStore::GetRowCount(size_t table) const {
    const STable* record = GetTable(table);
    return record ? record->m_RowCount : 0;
}

uint32_t CDataStore::GetColumnCount(size_t table) const {
    const STable* record = GetTable(table);
    return record ? uint32_t(record->m_Columns.GetCount()) : 0;
}

uint32_t CDataStore::GetColumnType(size_t table, size_t column) const {
    const SColumn* record = GetColumn(table, column);
    return record ? record->m_Type : TYPE_NUMBER;
}

const char* CDataStore::GetColumnName(size_t table, size_t column) const {
    const SColumn* record = GetColumn(table, column);
    return record && record->m_Name ? record->m_Name->GetCString() : nullptr;
}

bool CDataStore::FindTable(size_t& outTable, const char* name) const {
    const uint32_t hash = HashName(name ? name : "");
    for (size_t t = 0; t < m_Tables.GetCount(); ++t)
        if (m_Tables[t]->m_NameHash == hash) return outTable = t, true;
    return false;
}

bool CDataStore::FindColumn(size_t& outColumn, size_t table, const char* name) const {
    const STable* record = GetTable(table);
    if (!record) return false;
    const uint32_t hash = name && *name ? HashName(name) : 0;
    for (size_t c = 0; c < record->m_Columns.GetCount(); ++c)
        if (record->m_Columns[c].m_NameHash == hash) return outColumn = c, true;
    return false;
}

bool CDataStore::FindRowByNumber(uint32_t& outRow, size_t table, size_t column, float value, float tolerance) const {
    const uint32_t rows = GetRowCount(table);
    if (rows > 0 && !GetCell(table, column, 0, TYPE_NUMBER)) return false;
    for (uint32_t r = 0; r < rows; ++r)
        if (std::fabs(GetCell(table, column, r, TYPE_NUMBER)->m_Number - value) < tolerance) return outRow = r, true;
    return false;
}

bool CDataStore::FindRowByString(uint32_t& outRow, size_t table, size_t column, const char* text) const {
    const uint32_t rows = GetRowCount(table);
    if (rows > 0 && !GetCell(table, column, 0, TYPE_STRING)) return false;
    for (uint32_t r = 0; r < rows; ++r) {
        const CString* cell = GetCell(table, column, r, TYPE_STRING)->m_String;
        if (cell && text && std::strcmp(cell->GetCString(), text) == 0) return outRow = r, true;
    }
    return false;
}

float CDataStore::GetNumber(size_t table, size_t column, uint32_t row) const {
    const UCell* cell = GetCell(table, column, row, TYPE_NUMBER);
    return cell ? cell->m_Number : 0.0f;
}

const char* CDataStore::GetString(size_t table, size_t column, uint32_t row) const {
    const UCell* cell = GetCell(table, column, row, TYPE_STRING);
    return cell && cell->m_String ? cell->m_String->GetCString() : nullptr;
}

void CDataStore::SetValue(size_t table, size_t column, uint32_t row, float number) {
    if (UCell* cell = GetCell(table, column, row, TYPE_NUMBER)) cell->m_Number = number;
}

void CDataStore::SetValue(size_t table, size_t column, uint32_t row, const char* text) {
    UCell* cell = GetCell(table, column, row, TYPE_STRING);
    if (cell && AK_CHECK(cell->m_String, "theCell->m_String")) cell->m_String->Set(text ? text : "");
}

namespace {
CDataStore* StoreOf(lua_State* L) {
    lua_getglobal(L, kPortName);
    auto* store = static_cast<CDataStore*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return store;
}

void PushCell(lua_State* L, const CDataStore& store, size_t table, size_t column, uint32_t row) {
    // A column past the table reads as a number, so that one message reports it.
    const bool inTable = column < store.GetColumnCount(table);
    if (!inTable || store.GetColumnType(table, column) == CDataStore::TYPE_NUMBER) {
        lua_pushnumber(L, store.GetNumber(table, column, row));
    } else if (const char* text = store.GetString(table, column, row)) {
        lua_pushstring(L, text);
    } else {
        lua_pushnil(L);
    }
}

// The row of the key column that matches the value at stack index `at`: numbers within 0.01,
// texts exactly.
bool FindRow(lua_State* L, const CDataStore& store, size_t table, size_t column, int at, uint32_t& row) {
    if (store.GetColumnType(table, column) == CDataStore::TYPE_NUMBER)
        return store.FindRowByNumber(row, table, column, float(luaL_checknumber(L, at)), 0.01f);
    return store.FindRowByString(row, table, column, luaL_checkstring(L, at));
}

void PushRecord(lua_State* L, const CDataStore& store, size_t table, uint32_t row) {
    const uint32_t columns = store.GetColumnCount(table);
    lua_createtable(L, 0, int(columns));
    for (uint32_t c = 0; c < columns; ++c) {
        PushCell(L, store, table, c, row);
        lua_setfield(L, -2, store.GetColumnName(table, c));
    }
}

// getValue(table, row, column): the cell, or nil for a negative index or an unknown table.
int GetValue(lua_State* L) {
    const CDataStore* store = StoreOf(L);
    const char* name = luaL_checkstring(L, 1);
    const int32_t row = int32_t(luaL_checkinteger(L, 2)), column = int32_t(luaL_checkinteger(L, 3));
    size_t table = 0;
    if (!store || row < 0 || column < 0 || !store->FindTable(table, name)) {
        lua_pushnil(L);
        return 1;
    }
    PushCell(L, *store, table, size_t(column), uint32_t(row));
    return 1;
}

// getColumn(table, column name): the column's cells by row, from 1.
int GetColumnValues(lua_State* L) {
    const CDataStore* store = StoreOf(L);
    size_t table = 0, column = 0;
    if (!store || !store->FindTable(table, luaL_checkstring(L, 1)) || !store->FindColumn(column, table, luaL_checkstring(L, 2))) {
        lua_pushnil(L);
        return 1;
    }
    lua_settop(L, 0);
    const uint32_t rows = store->GetRowCount(table);
    lua_createtable(L, int(rows), 0);
    for (uint32_t r = 0; r < rows; ++r) {
        PushCell(L, *store, table, column, r);
        lua_rawseti(L, -2, int(r) + 1);
    }
    return 1;
}

// getRow(table, column name, value): the first matching row as column name -> cell.
int GetRow(lua_State* L) {
    const CDataStore* store = StoreOf(L);
    size_t table = 0, column = 0;
    uint32_t row = 0;
    if (!store || !store->FindTable(table, luaL_checkstring(L, 1)) || !store->FindColumn(column, table, luaL_checkstring(L, 2)) ||
        !FindRow(L, *store, table, column, 3, row)) {
        lua_pushnil(L);
        return 1;
    }
    lua_settop(L, 0);
    PushRecord(L, *store, table, row);
    return 1;
}

// getTable(table): every row as a record, from 1.
int GetTableValues(lua_State* L) {
    const CDataStore* store = StoreOf(L);
    size_t table = 0;
    if (!store || !store->FindTable(table, luaL_checkstring(L, 1))) {
        lua_pushnil(L);
        return 1;
    }
    lua_settop(L, 0);
    const uint32_t rows = store->GetRowCount(table);
    lua_createtable(L, int(rows), 0);
    for (uint32_t r = 0; r < rows; ++r) {
        PushRecord(L, *store, table, r);
        lua_rawseti(L, -2, int(r) + 1);
    }
    return 1;
}

// setValue(table, key column, key, target column, value): changes the matching row's cell.
int SetCellValue(lua_State* L) {
    CDataStore* store = StoreOf(L);
    const char* name = luaL_checkstring(L, 1);
    const char* keyName = luaL_checkstring(L, 2);
    const char* targetName = luaL_checkstring(L, 4);
    size_t table = 0, key = 0, target = 0;
    uint32_t row = 0;
    if (store && store->FindTable(table, name) && store->FindColumn(key, table, keyName) &&
        store->FindColumn(target, table, targetName) && FindRow(L, *store, table, key, 3, row)) {
        if (store->GetColumnType(table, target) == CDataStore::TYPE_NUMBER)
            store->SetValue(table, target, row, float(luaL_checknumber(L, 5)));
        else
            store->SetValue(table, target, row, luaL_checkstring(L, 5));
    }
    lua_pushnil(L);
    return 1;
}

// getColumnNames(table): the names from 1.
int GetColumnNames(lua_State* L) {
    const CDataStore* store = StoreOf(L);
    size_t table = 0;
    if (!store || !store->FindTable(table, luaL_checkstring(L, 1))) {
        lua_pushnil(L);
        return 1;
    }
    lua_settop(L, 0);
    const uint32_t columns = store->GetColumnCount(table);
    lua_createtable(L, int(columns), 0);
    for (uint32_t c = 0; c < columns; ++c) {
        lua_pushstring(L, store->GetColumnName(table, c));
        lua_rawseti(L, -2, int(c) + 1);
    }
    return 1;
}
}  // namespace

void CDataStore::RegisterLua(lua_State* L) {
    if (!L) return;
    lua_pushlightuserdata(L, this);
    lua_setglobal(L, kPortName);
    const luaL_Reg functions[] = {{"getValue", &GetValue},   {"getColumn", &GetColumnValues}, {"getRow", &GetRow},
                                 {"getTable", &GetTableValues}, {"setValue", &SetCellValue}, {"getColumnNames", &GetColumnNames}};
    for (const luaL_Reg& f : functions) lua_register(L, f.name, f.func);
}

}  // namespace Praxa
