// List tokens, unsigned numbers with digit groups, stepping back over UTF-8, file-name
// checks, the system's error text and byte-order reversal.
#include <gtest/gtest.h>

#include <cerrno>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "logcapture.h"
#include "zynlib/core/byteorder.h"
#include "zynlib/text/tokenreader.h"

namespace {

TEST(TokenReader, ReadsOneTokenAndStopsPastItsDelimiter) {
    struct Case {
        const char* text;
        bool skipBlanks;
        char delimiter;
        const char* token;
        const char* rest;
    } cases[] = {
        {"  abc ;def", true, ';', "abc", "def"},
        {"x /comment\ny", true, ';', "xy", ""},
        {"", true, ';', "", ""},
        {";x", true, ';', "", "x"},
        {"a b ;c", false, ';', "a b ", "c"},
        {"a b c;", true, ';', "abc", ""},
        {"a\tb\r\nc;d", false, ';', "abc", "d"},
        {"a\nb", true, '\n', "a", "b"},            // a line-feed delimiter ends the token first
        {"a/x;y\nb;c", true, ';', "ab", "c"},      // no delimiter inside a comment
        {"a/comment to the end", true, ';', "a", ""},
        {"a/b\n", true, '/', "a", "b\n"},          // the delimiter test comes before the comment
        {"ab", true, '\0', "ab", ""},              // a zero delimiter never steps past the end
    };
    for (const Case& c : cases) {
        std::string token = "left over";
        const char* end = nullptr;
        bool nullInput = false;
        EXPECT_EQ(ZynLib::ReadToken(token, c.text, c.skipBlanks, c.delimiter, &end, &nullInput), c.token) << c.text;
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_STREQ(end, c.rest) << c.text;
        EXPECT_FALSE(nullInput) << c.text;
    }
}

TEST(TokenReader, WalksASemicolonListAsTheImportersDo) {
    const char* position = " ship_s ; ship_m;ship_l /last\n";
    std::vector<std::string> names;
    std::string token;
    while (*position)
        names.push_back(ZynLib::ReadToken(token, position, true, ';', &position));
    EXPECT_EQ(names, (std::vector<std::string>{"ship_s", "ship_m", "ship_l"}));
}

TEST(TokenReader, ANullTextGivesAnEmptyTokenAndRaisesTheFlag) {
    std::string token = "left over";
    const char* end = "x";
    bool nullInput = false;
    EXPECT_EQ(ZynLib::ReadToken(token, nullptr, true, ';', &end, &nullInput), "");
    EXPECT_TRUE(nullInput);
    EXPECT_EQ(end, nullptr);
    // The flag collects a series: a later good text does not clear it.
    ZynLib::ReadToken(token, "a", true, ';', nullptr, &nullInput);
    EXPECT_TRUE(nullInput);
    EXPECT_EQ(ZynLib::ReadToken(token, nullptr, true, ';'), "");
}

TEST(TokenReader, FormatsUnsignedNumbersWithGroupsAndBases) {
    struct Case {
        uint64_t value;
        unsigned base;
        const char* separator;
        const char* text;
    } cases[] = {
        {0, 10, ",", "0"},
        {999, 10, ",", "999"},
        {1000, 10, ",", "1,000"},
        {1234567, 10, ",", "1,234,567"},
        {1000000, 10, ".", "1.000.000"},
        {100200, 10, "'", "100'200"},
        {1234567, 10, nullptr, "1234567"},
        {1234567, 10, "", "1234567"},
        {1234, 10, " / ", "1 / 234"},
        {18446744073709551615ull, 10, ",", "18,446,744,073,709,551,615"},
        {8, 8, ",", "\\010"},
        {0, 8, nullptr, "\\00"},
        {255, 16, ",", "0xff"},
        {255, 2, nullptr, "0xff"},
        {0, 16, nullptr, "0x0"},
    };
    for (const Case& c : cases) {
        std::string text = "left over";
        EXPECT_EQ(ZynLib::FormatUnsigned(text, c.value, c.base, c.separator), c.text) << c.value << " base " << c.base;
    }
}

TEST(TokenReader, StepsBackToTheStartOfTheCharacterBeforeAPosition) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC" "b";   // a, e-acute (2 bytes), euro (3 bytes), b
    struct Case {
        size_t length;
        size_t position;
        size_t start;
    } cases[] = {
        {text.size(), 0, 0}, {text.size(), 1, 0}, {text.size(), 3, 1}, {text.size(), 6, 3},
        {text.size(), 7, 6}, {text.size(), 99, 6}, {3, 6, 1},   // the length caps the position
        {text.size(), 5, 3},                                    // inside a character: its start
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZynLib::UTF8PreviousCharStart(c.length, text.c_str(), c.position), c.start)
            << c.length << " " << c.position;
    // Index 0 is a start whatever it holds.
    EXPECT_EQ(ZynLib::UTF8PreviousCharStart(2, "\x80\x80", 2), 0u);

    TestLog::Capture capture;
    EXPECT_EQ(ZynLib::UTF8PreviousCharStart(4, nullptr, 4), 0u);
    EXPECT_TRUE(capture.Heard("UTF8PreviousCharStart(): no text"));
}

TEST(FileNameCheck, StripsTheLastExtension) {
    struct Case {
        const char* path;
        const char* stripped;
    } cases[] = {
        {"a.b.c", "a.b"}, {"abc", "abc"}, {"", ""}, {".hidden", ""}, {"dir.v2/file", "dir"}, {"name.", "name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZynLib::StripExtension(c.path), c.stripped) << c.path;
}

TEST(FileNameCheck, AcceptsOnlyPlainNamesThatStayInTheirFolder) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"save 001.xml", true}, {"Quick_Save-2.bak", true}, {"a", true},
        {"", false}, {".hidden", false}, {"..", false}, {"dir/file", false}, {"dir\\file", false},
        {"c:file", false}, {"tab\there", false}, {"caf\xC3\xA9", false}, {"star*", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZynLib::IsValidFileName(c.name), c.valid) << c.name;
    EXPECT_FALSE(ZynLib::IsValidFileName(std::string_view("a\0b", 3)));
}

TEST(FileNameCheck, ErrorTextIsTheSystemText) {
    EXPECT_EQ(ZynLib::ErrorText(ENOENT), std::strerror(ENOENT));
    EXPECT_FALSE(ZynLib::ErrorText(123456).empty());
}

TEST(ByteOrder, SwapsValuesBitForBit) {
    EXPECT_EQ(ZynLib::SwapBytes32(0x11223344u), 0x44332211u);
    EXPECT_EQ(ZynLib::SwapBytes64(0x0102030405060708ull), 0x0807060504030201ull);
    const float value = 1.5f;   // 0x3FC00000
    EXPECT_EQ(std::bit_cast<uint32_t>(ZynLib::SwapBytesFloat(value)), 0x0000C03Fu);
    EXPECT_EQ(ZynLib::SwapBytesFloat(ZynLib::SwapBytesFloat(value)), value);
}

TEST(ByteOrder, SwapsRecordFieldsByLayout) {
    unsigned char data[16];
    for (unsigned i = 0; i < 16; ++i)
        data[i] = static_cast<unsigned char>(i);
    ZynLib::SwapRecordBytes(data, "\4\2\1\1", sizeof(data));
    const unsigned char expected[16] = {3, 2, 1, 0, 5, 4, 6, 7, 11, 10, 9, 8, 13, 12, 14, 15};
    EXPECT_EQ(0, std::memcmp(data, expected, sizeof(data)));

    // Sizes other than 1, 2 and 4 are passed over in the layout, not in the data.
    unsigned char pair[4] = {0, 1, 2, 3};
    ZynLib::SwapRecordBytes(pair, "\x08\2", sizeof(pair));
    const unsigned char pairExpected[4] = {1, 0, 3, 2};
    EXPECT_EQ(0, std::memcmp(pair, pairExpected, sizeof(pair)));
}

// Faulty layouts and short data are reported and never touch a byte beyond `count`.
TEST(ByteOrder, FaultyLayoutsAndShortDataLeaveTheRestAlone) {
    struct Case {
        const char* layout;
        size_t count;
        std::vector<unsigned char> after;
        const char* heard;
    } cases[] = {
        {"\4", 6, {3, 2, 1, 0, 4, 5, 6, 7}, "the last 2 bytes do not fill a field of 4 bytes"},
        {"\2\4", 6, {1, 0, 5, 4, 3, 2, 6, 7}, nullptr},
        {"\2\4", 4, {1, 0, 2, 3, 4, 5, 6, 7}, "the last 2 bytes do not fill a field of 4 bytes"},
        {"", 8, {0, 1, 2, 3, 4, 5, 6, 7}, "the layout has no field of 1, 2 or 4 bytes"},
        {"\x08\x03", 8, {0, 1, 2, 3, 4, 5, 6, 7}, "the layout has no field of 1, 2 or 4 bytes"},
        {nullptr, 8, {0, 1, 2, 3, 4, 5, 6, 7}, "no buffer or no layout"},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        std::vector<unsigned char> data = {0, 1, 2, 3, 4, 5, 6, 7};
        ZynLib::SwapRecordBytes(data.data(), c.layout, c.count);
        EXPECT_EQ(data, c.after) << c.count;
        if (c.heard) {
            EXPECT_TRUE(capture.Heard(std::string("SwapRecordBytes(): ") + c.heard)) << c.count;
        }
    }
}

}  // namespace
