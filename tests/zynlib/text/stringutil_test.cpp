// Tests for zynlib/stringutil.h and zynlib/hashstring.h.
#include "zynlib/text/stringutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "zynlib/containers/hashstring.h"

namespace {

using ZynLib::kPieceSlot;

TEST(StringUtil, CaseChangesOnlyAsciiLetters) {
    std::string text = "Ab-Z\xC3\x84\xC3\xA4";
    EXPECT_EQ(ZynLib::ToLower(text), "ab-z\xC3\x84\xC3\xA4");
    EXPECT_EQ(ZynLib::ToUpper(text), "AB-Z\xC3\x84\xC3\xA4");
}

TEST(StringUtil, CaseBlindEqualityAndSuffixes) {
    EXPECT_TRUE(ZynLib::EqualsNoCase("ABC", "abc"));
    EXPECT_FALSE(ZynLib::EqualsNoCase("ABC", "ABCD"));
    EXPECT_TRUE(ZynLib::EqualsNoCase("", ""));
    EXPECT_FALSE(ZynLib::EqualsNoCase("a[", "A{"));  // only letters fold
    EXPECT_FALSE(ZynLib::EndsWith("xml", ".xml"));
    EXPECT_TRUE(ZynLib::EndsWith("file.xml", ".xml"));
    EXPECT_FALSE(ZynLib::EndsWith("file.XML", ".xml"));
    EXPECT_TRUE(ZynLib::EndsWith("", ""));
    EXPECT_TRUE(ZynLib::EndsWith("abc", ""));
}

TEST(StringUtil, AppendPiecesGrowsOnceByTheRule) {
    std::string text = "0123456789";  // still in the inline buffer
    const std::string_view pieces[] = {"abc", "de"};
    ZynLib::StringAppendPieces(text, pieces, 2);
    EXPECT_EQ(text, "0123456789abcde");
    ZynLib::StringAppendPieces(text, pieces, 1);
    EXPECT_EQ(text.capacity(), 30u);

    std::string heap(40, 'x');
    heap.shrink_to_fit();
    const size_t capacity = heap.capacity();
    const std::string_view one[] = {"y"};
    ZynLib::StringAppendPieces(heap, one, 1);
    EXPECT_EQ(heap.capacity(), 2 * capacity);
}

TEST(StringUtil, AppendPiecesMayQuoteTheStringItself) {
    std::string text = "abc";
    const std::string bang(40, '!');  // forces the buffer to move while its own bytes are copied
    const std::string_view pieces[] = {text, "-", std::string_view(text).substr(1), bang};
    ZynLib::StringAppendPieces(text, pieces, 4);
    EXPECT_EQ(text, "abcabc-bc" + bang);
}

TEST(StringUtil, ReplacePiecesFillsSlotsInOrder) {
    const std::string_view pieces[] = {"id=", kPieceSlot, "&x=", kPieceSlot};
    struct Case {
        std::vector<std::string_view> arguments;
        const char* expected;
    } cases[] = {
        {{"7", "8"}, "pre:id=7&x=8"},
        {{"7"}, "pre:id=7&x="},
        {{}, "pre:id=&x="},
        {{"7", "8", "9"}, "pre:id=7&x=8"},
        {{kPieceSlot, "8"}, "pre:id=&x=8"},  // an argument without a pointer fills its slot with nothing
        {{"", "8"}, "pre:id=&x=8"},
    };
    for (const Case& c : cases) {
        std::string text = "pre:";
        ZynLib::StringReplacePieces(text, pieces, 4, c.arguments.data(), c.arguments.size());
        EXPECT_EQ(text, c.expected);
    }
}

TEST(StringUtil, NumbersAsText) {
    EXPECT_EQ(ZynLib::FormatHexID(0), "0x0");
    EXPECT_EQ(ZynLib::FormatHexID(31), "0x1f");
    EXPECT_EQ(ZynLib::FormatHexID(std::numeric_limits<uint64_t>::max()), "0xffffffffffffffff");
    EXPECT_EQ(ZynLib::FormatHexIDInto(0), "[0x0]");
    EXPECT_EQ(ZynLib::FormatHexIDInto(0xABC), "[0xabc]");
    EXPECT_EQ(ZynLib::ToString(std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(ZynLib::ToString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(ZynLib::ToString(std::numeric_limits<uint32_t>::max()), "4294967295");
    EXPECT_EQ(ZynLib::ToString(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(ZynLib::ToString(int32_t{0}), "0");
}

TEST(StringUtil, UnescapeControlCharacters) {
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"plain text", "plain text"},
        {R"(a[\012]b[\011]c)", "a\nb\tc"},
        {R"([\01][\040])", std::string("\x01 ")},
        {R"(x[\0]y)", R"(x[\0]y)"},
        {R"([\099])", R"([\099])"},
        {R"([\041])", R"([\041])"},  // 33 is above the escaped range
        {R"([\00x] and [\00])", R"([\0x] and [\0)"},   // "[\00]" alone is a bare marker
        {R"([\00][\01]])", "[\\0\x01]"},
        {R"(end [\05)", R"(end [\05)"},
        {R"([\012][\05)", "\n" R"([\05)"},
        {R"([\0#1])", R"([\0#1])"},
        {"[\\0/]\n12]", "[\\0/]\n12]"},  // a comment must not reach past the bracket
        {"[\\01/]\n", "[\\01/]\n"},
        {R"([\0 1 2 ])", "\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZynLib::UnescapeControlCharacters(c.text), c.expected) << c.text;
    EXPECT_EQ(ZynLib::UnescapeControlCharacters(nullptr), "");
}

// Only a dot in the file name starts an extension; dots in folder names (slash or
// backslash separated) are left alone.
TEST(StringUtil, FileExtensions) {
    struct Case {
        const char* path;
        const char* replaced;  // with "gz"
        const char* extension;
    } cases[] = {
        {"a.b/c", "a.b/c.gz", ""},
        {"ext.d\\lib\\wares", "ext.d\\lib\\wares.gz", ""},
        {"a.b\\c.XML", "a.b\\c.gz", ".xml"},
        {"data/file", "data/file.gz", ""},
        {"Data/File.XML", "Data/File.gz", ".xml"},
        {"archive.tar.GZ", "archive.tar.gz", ".gz"},
        {"noextension", "noextension.gz", ""},
        {"dir/.hidden", "dir/.gz", ".hidden"},
        {"trailing.", "trailing.gz", "."},
        {"", ".gz", ""},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        ZynLib::ReplaceExtension(path, "gz");
        EXPECT_EQ(path, c.replaced) << c.path;
        EXPECT_EQ(ZynLib::GetExtension(c.path), c.extension) << c.path;
    }
    EXPECT_EQ(ZynLib::WithExtension("save.xml", "xml.gz"), "save.xml.gz");
    EXPECT_EQ(ZynLib::WithExtension("save.xml.gz", ""), "save.xml.");
}

TEST(HashString, KnownKeys) {
    static_assert(ZynLib::FNV1Hash32("abc") == 0xFB2E14EE439C2F4Bull);
    EXPECT_EQ(ZynLib::FNV1Hash32(""), 0x811C9DC5ull);
    EXPECT_EQ(ZynLib::FNV1Hash32("idle"), 0x320c53dc6fb760ffull);
    EXPECT_EQ(ZynLib::FNV1Hash32(static_cast<const char*>(nullptr)), ZynLib::kEmptyNameHash);
    // The low half is the standard 32-bit FNV-1 hash for ASCII.
    EXPECT_EQ(static_cast<uint32_t>(ZynLib::FNV1Hash32("foobar")), 0x31F0B262u);
    // A byte from 0x80 up is sign-extended: its XOR flips the high half.
    const uint64_t high = ZynLib::FNV1Hash32("\xC3");
    EXPECT_EQ(high, (0x811C9DC5ull * 16777619ull) ^ 0xFFFFFFFFFFFFFFC3ull);
}

TEST(HashString, EveryFormGivesTheSameKey) {
    const std::string name = "ship_s_fighter_01\xC3\xA9";
    const uint64_t hash = ZynLib::FNV1Hash32(name.c_str());
    EXPECT_EQ(ZynLib::FNV1Hash32(std::string_view(name)), hash);
    EXPECT_EQ(ZynLib::SimpleHashString(name).GetHash(), hash);
    EXPECT_EQ(ZynLib::SimpleHashString(name.c_str()).GetHash(), hash);
    const ZynLib::HashString keyed(name);
    EXPECT_EQ(keyed.GetHash(), hash);
    EXPECT_EQ(keyed.GetText(), name);
    EXPECT_TRUE(keyed == ZynLib::SimpleHashString(name));
    EXPECT_TRUE(ZynLib::SimpleHashString().IsEmpty());
    EXPECT_TRUE(ZynLib::HashString(static_cast<const char*>(nullptr)).IsEmpty());
}

TEST(HashString, OrdersAndComparesByHashOnly) {
    std::map<ZynLib::HashString, int> byKey;
    for (const char* id : {"idle", "walk", "run", "abc"})
        byKey.emplace(ZynLib::HashString(id), 0);
    uint64_t previous = 0;
    for (const auto& [key, unused] : byKey) {
        EXPECT_GT(key.GetHash(), previous);
        previous = key.GetHash();
    }
    ZynLib::HashString changed("walk");
    changed.Set("run");
    EXPECT_EQ(changed, ZynLib::HashString("run"));
    EXPECT_EQ(changed.GetText(), "run");
    EXPECT_LT(ZynLib::SimpleHashString::FromHash(1), ZynLib::SimpleHashString::FromHash(2));
}

}  // namespace
