#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

#include "hookcapture.h"
#include "treebuilder.h"
#include "uiruntime/Framework/datastore.h"
#include "uiruntime/Framework/luaengine.h"

using namespace Praxa;
using PraxaTest::HookCapture;

namespace {
// A table file: columns of "name:n" (number) or "name:s" (text), then the cells row by row.
struct TableFile {
    std::vector<uint8_t> bytes{0};
    void U32(uint32_t v) { bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); }
    void Text(const std::string& t) {
        U32(uint32_t(t.size() + 1));
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
    }
    TableFile(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
        U32(uint32_t(columns.size()));
        U32(uint32_t(rows.size()));
        for (const auto& c : columns) Text(c.substr(0, c.size() - 2));
        for (const auto& c : columns) bytes.push_back(c.back() == 's');
        for (const auto& row : rows)
            for (size_t c = 0; c < columns.size(); ++c) {
                if (columns[c].back() == 's') {
                    Text(row[c]);
                } else {
                    const float v = std::stof(row[c]);
                    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 4);
                }
            }
    }
};

const TableFile kShips({"name:s", "speed:n", "class:s"}, {{"Kestrel", "310", "s"}, {"Heron", "3.004", "m"}, {"Auk", "3.01", "l"}});

// A store with the ships table, and a Lua state with the data port.
struct PortFixture {
    CDataStore store;
    PraxaTest::TestPresentation test;
    CLuaEngine* engine = CLuaEngine::Create(test.presentation);
    lua_State* L = engine ? engine->GetLuaState() : nullptr;

    PortFixture() {
        EXPECT_TRUE(store.LoadTableBytes(kShips.bytes.data(), kShips.bytes.size(), "ships"));
        store.RegisterLua(L);
    }
    ~PortFixture() {
        if (engine) engine->Release();
    }
    // The chunk's results joined with "|" (tables as "{k=v,...}" sorted by key in the chunk).
    std::string Run(const char* chunk) {
        const int top = lua_gettop(L);
        if (luaL_dostring(L, chunk) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, top);
            return "error: " + error;
        }
        std::string out;
        for (int i = top + 1; i <= lua_gettop(L); ++i) {
            if (i > top + 1) out += "|";
            out += lua_isnil(L, i) ? "nil" : lua_tostring(L, i) ? lua_tostring(L, i) : "?";
        }
        lua_settop(L, top);
        return out;
    }
};
}  // namespace

TEST(DataStore, ThePortReadsCellsRowsColumnsAndTables) {
    HookCapture capture;
    PortFixture f;
    ASSERT_NE(f.L, nullptr);
    struct Case { const char* chunk; const char* result; } cases[] = {
        {"return getValue('ships', 0, 0)", "Kestrel"},
        {"return getValue('ships', 1, 1)", "3.0039999485016"},
        {"return getValue('ships', -1, 0)", "nil"},
        {"return getValue('nope', 0, 0)", "nil"},
        {"return getValue('ships', 0, 3)", "0"},
        {"local c = getColumn('ships', 'class') return #c, c[1], c[3]", "3|s|l"},
        {"return getColumn('ships', 'mass')", "nil"},
        {"return getRow('ships', 'speed', 3).name", "Heron"},  // 3.004 is within 0.01 of 3, 3.01 is not
        {"return getRow('ships', 'speed', 3.015).name", "Auk"},
        {"return tostring(getRow('ships', 'name', 'Heron').speed > 3)", "true"},
        {"return getRow('ships', 'name', 'Gull')", "nil"},
        {"local t = getTable('ships') return #t, t[2].class", "3|m"},
        {"local n = getColumnNames('ships') return #n, n[1], n[3]", "3|name|class"},
        {"return setValue('ships', 'name', 'Gull', 'class', 'xl'), getValue('ships', 2, 2)", "nil|l"},
        {"setValue('ships', 'name', 'Auk', 'class', 'xl') return getValue('ships', 2, 2)", "xl"},
        {"setValue('ships', 'class', 'xl', 'speed', 7.5) return getValue('ships', 2, 1)", "7.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(f.Run(c.chunk), c.result) << c.chunk;
    EXPECT_EQ(capture.CountLogs("Invalid column index (Table:0, Col:3, Row:0, Type:Number)"), 1);
    EXPECT_NE(f.Run("return getValue({}, 0, 0)").find("error"), std::string::npos);
}

TEST(DataStore, LookupsFindTheFirstTableOfANameAndEmptyTablesReadEmpty) {
    PortFixture f;
    const TableFile second({"name:s"}, {{"Other"}});
    ASSERT_TRUE(f.store.LoadTableBytes(second.bytes.data(), second.bytes.size(), "ships"));
    EXPECT_EQ(f.Run("return getValue('ships', 0, 0)"), "Kestrel");
    const TableFile empty({"name:s", "speed:n"}, {});
    ASSERT_TRUE(f.store.LoadTableBytes(empty.bytes.data(), empty.bytes.size(), "empty"));
    EXPECT_EQ(f.Run("return #getTable('empty'), #getColumn('empty', 'speed')"), "0|0");
}

TEST(DataStore, WrongIndicesAndTypesReadAsNothingWithTheStoreMessage) {
    HookCapture capture;
    PortFixture f;
    EXPECT_EQ(f.store.GetNumber(0, 0, 0), 0.0f);
    EXPECT_EQ(f.store.GetString(0, 1, 0), nullptr);
    EXPECT_EQ(f.store.GetString(0, 0, 3), nullptr);
    EXPECT_EQ(f.store.GetRowCount(5), 0u);
    f.store.SetValue(0, 0, 0, 1.0f);
    EXPECT_STREQ(f.store.GetString(0, 0, 0), "Kestrel");
    EXPECT_EQ(capture.CountLogs("Invalid type (Table:0, Col:0, Row:0, Type:Number)"), 2);
    EXPECT_EQ(capture.CountLogs("Invalid type (Table:0, Col:1, Row:0, Type:String)"), 1);
    EXPECT_EQ(capture.CountLogs("Invalid row index (Table:0, Col:0, Row:3, Type:String)"), 1);
    EXPECT_EQ(capture.CountLogs("Invalid table index (Table:5, Col:0, Row:0, Type:Number)"), 1);
}

TEST(DataStore, BadTableFilesAreRefusedWhole) {
    HookCapture capture;
    CDataStore store;
    const std::vector<uint8_t>& good = kShips.bytes;
    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    TableFile longText({"name:s"}, {{std::string(4096, 'x')}});
    struct Case { const char* what; std::vector<uint8_t> bytes; } cases[] = {
        {"column count beyond the file", patched(1, 0x7FFFFFFF)},
        {"row count beyond the file", patched(5, 0xFFFFFFFF)},
        {"rows without columns", [] { std::vector<uint8_t> b(9, 0); b[5] = 0xFF; b[6] = 0xFF; return b; }()},
        {"cells past 32 bits", [&] { auto b = patched(1, 0x10000); std::memcpy(b.data() + 5, "\0\0\1\0", 4); return b; }()},
        {"name length beyond the file", patched(9, 0xFFFFFFF0)},
        {"text over 4096 bytes", longText.bytes},
        {"bytes after the last cell", [&] { auto b = good; b.push_back(1); return b; }()},
    };
    for (const Case& c : cases) EXPECT_FALSE(store.LoadTableBytes(c.bytes.data(), c.bytes.size(), "t")) << c.what;
    for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(store.LoadTableBytes(good.data(), cut, "t")) << cut;
    EXPECT_EQ(store.GetTableCount(), 0u);
    EXPECT_FALSE(store.LoadTable("/nonexistent/table.bdt", "t"));
    EXPECT_EQ(capture.CountLogs("CDataStore::LoadTable(): cannot open '/nonexistent/table.bdt' for table 't'"), 1);
}
