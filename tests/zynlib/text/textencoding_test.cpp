// Tests for zynlib/textencoding.h: UTF-8 decoding and encoding, the range reader, upper-casing.
#include "zynlib/text/textencoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "logcapture.h"

namespace {

// The messages of a capture without the frame lines around each error.
std::vector<std::string> ErrorTexts(TestLog::Capture& capture) {
    std::vector<std::string> texts;
    for (const TestLog::Message& m : capture.Messages())
        if (m.text.find("UTF8ToUTF32Char") != std::string::npos)
            texts.push_back(m.text);
    return texts;
}

struct DecodeCase {
    const char* bytes;  // zero-terminated
    uint32_t codePoint;
    int advance;
    const char* message;  // the logged text, or null when nothing may be logged
};

TEST(TextEncodingDecode, SequencesAndTheirFaults) {
    const DecodeCase cases[] = {
        {"\x41", 0x41, 1, nullptr},
        {"\xC3\xA9", 0xE9, 2, nullptr},
        {"\xE2\x82\xAC", 0x20AC, 3, nullptr},
        {"\xED\x9F\xBF", 0xD7FF, 3, nullptr},
        {"\xEE\x80\x80", 0xE000, 3, nullptr},
        {"\xEF\xBF\xBF", 0xFFFF, 3, nullptr},  // a noncharacter, but well-formed
        {"\xED\xA0\x80", '#', 3, "[UTF8ToUTF32Char] Illegal 3-byte sequence ed-a0-80, encoding code point d800"},
        {"\xED\xBF\xBF", '#', 3, "[UTF8ToUTF32Char] Illegal 3-byte sequence ed-bf-bf, encoding code point dfff"},
        {"\xC1\xBF", '#', 2, "[UTF8ToUTF32Char] Illegal 2-byte sequence c1-bf, encoding code point 7f"},
        {"\xE0\x9F\xBF", '#', 3, "[UTF8ToUTF32Char] Illegal 3-byte sequence e0-9f-bf, encoding code point 7ff"},
        {"\xF0\x8F\xBF\xBF", '#', 4,
         "[UTF8ToUTF32Char] Illegal 4-byte sequence f0-8f-bf-bf, encoding code point ffff"},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, nullptr},
        {"\xC0\x80", '#', 2, "[UTF8ToUTF32Char] Illegal 2-byte sequence c0-80, encoding code point 0"},
        {"\xE0\x80\x80", '#', 3, "[UTF8ToUTF32Char] Illegal 3-byte sequence e0-80-80, encoding code point 0"},
        {"\xF4\x90\x80\x80", '#', 4,
         "[UTF8ToUTF32Char] Illegal 4-byte sequence f4-90-80-80, encoding code point 110000"},
        {"\xF0\x80\x80\x80", '#', 4, "[UTF8ToUTF32Char] Illegal 4-byte sequence f0-80-80-80, encoding code point 0"},
        {"\xC3", '#', 1, "[UTF8ToUTF32Char] Illegal 2nd byte in 2-byte sequence c3-00"},
        {"\xC3\x41", '#', 1, "[UTF8ToUTF32Char] Illegal 2nd byte in 2-byte sequence c3-41"},
        {"\xE2\x82", '#', 1, "[UTF8ToUTF32Char] Illegal 3rd byte in 3-byte sequence e2-82-00"},
        {"\xE2\x41", '#', 1, "[UTF8ToUTF32Char] Illegal 2nd byte in 3-byte sequence e2-41"},
        {"\xF0\x41", '#', 1, "[UTF8ToUTF32Char] Illegal 2nd byte in 4-byte sequence f0-41"},
        {"\xF0\x9F\x41", '#', 1, "[UTF8ToUTF32Char] Illegal 3rd byte in 4-byte sequence f0-9f-41"},
        {"\xF0\x9F\x98", '#', 1, "[UTF8ToUTF32Char] Illegal 4th byte in 4-byte sequence f0-9f-98-00"},
        {"\xF8", '#', 1, "[UTF8ToUTF32Char] Illegal 1st byte in sequence f8"},
        {"\xFF", '#', 1, "[UTF8ToUTF32Char] Illegal 1st byte in sequence ff"},
        {"\x80", '#', 1, "[UTF8ToUTF32Char] Illegal 1st byte in sequence 80"},
    };
    for (const DecodeCase& c : cases) {
        TestLog::Capture capture;
        uint32_t codePoint = 0;
        const char* next = ZynLib::UTF8ToUTF32Char(c.bytes, codePoint);
        EXPECT_EQ(codePoint, c.codePoint) << c.bytes;
        EXPECT_EQ(next - c.bytes, c.advance) << c.bytes;
        if (c.message) {
            EXPECT_TRUE(capture.Heard(c.message)) << c.message;
            EXPECT_EQ(ErrorTexts(capture).size(), 1u) << c.message;
        } else {
            EXPECT_TRUE(capture.Messages().empty()) << c.bytes;
        }
    }
}

// Ill-formed input from a decoder stress test: each fault becomes '#' (a whole overlong
// or surrogate sequence one '#', every other bad byte its own), well-formed neighbours
// survive, and the whole text logs one line that counts the faults.
TEST(TextEncodingDecode, StressSequencesGiveOneHashPerFaultAndOneLinePerText) {
    struct Case {
        std::string bytes;
        std::vector<uint32_t> codePoints;
    } cases[] = {
        {"a\xED\xA0\x80\xED\xB0\x80z", {'a', '#', '#', 'z'}},              // a paired surrogate
        {"\xED\xAD\xBF\xED\xBF\xBF", {'#', '#'}},
        {"\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF", {'#', '#', '#'}},       // overlong "/"
        {"\xF8\x88\x80\x80\x80", {'#', '#', '#', '#', '#'}},                   // 5-byte form
        {"\xFC\x84\x80\x80\x80\x80", {'#', '#', '#', '#', '#', '#'}},         // 6-byte form
        {"\xFE\xFF\xFE\xFF", {'#', '#', '#', '#'}},
        {"\xC2\xE0\x80\xF0\x80\x80", {'#', '#', '#', '#', '#', '#'}},        // truncated sequences
        {"\xF4\x90\x80\x80\xF7\xBF\xBF\xBF", {'#', '#'}},                    // beyond U+10FFFF
        {"\x80\xBF\x80\xBFok", {'#', '#', '#', '#', 'o', 'k'}},                  // lone continuations
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        ZynLib::UTF8Reader reader(c.bytes.data(), c.bytes.data() + c.bytes.size());
        std::vector<uint32_t> codePoints;
        while (const uint32_t cp = reader.Next())
            codePoints.push_back(cp);
        EXPECT_EQ(codePoints, c.codePoints) << testing::PrintToString(c.bytes);
        size_t faults = 0;
        for (const uint32_t cp : codePoints)
            faults += cp == '#';
        const auto messages = ErrorTexts(capture);
        ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(c.bytes);
        EXPECT_NE(messages[0].find("[UTF8ToUTF32Char] Illegal"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("first of " + std::to_string(faults) + " ill-formed sequences"), std::string::npos)
            << messages[0];
    }
}

TEST(TextEncodingUpper, HundredBadBytesLogOneLineWithTheCount) {
    const std::string text = "ok" + std::string(100, '\x80') + "ok";
    TestLog::Capture capture;
    EXPECT_EQ(ZynLib::ToUpperUTF8(text.c_str()), "OK" + std::string(100, '#') + "OK");
    const auto messages = ErrorTexts(capture);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "[UTF8ToUTF32Char] Illegal 1st byte in sequence 80 (first of 100 ill-formed sequences in this text, each "
              "replaced by '#')");

    // A text with a single fault keeps the plain message.
    TestLog::Capture single;
    EXPECT_EQ(ZynLib::ToUpperUTF8("a\xFF" "b"), "A#B");
    EXPECT_EQ(ErrorTexts(single), std::vector<std::string>{"[UTF8ToUTF32Char] Illegal 1st byte in sequence ff"});
}

TEST(TextEncodingEncode, LengthsAndLimits) {
    struct Case {
        uint32_t codePoint;
        std::string bytes;
    } cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        char out[5] = {1, 1, 1, 1, 1};
        ASSERT_EQ(ZynLib::UTF32ToUTF8Char(c.codePoint, out), c.bytes.size()) << c.codePoint;
        EXPECT_EQ(std::string(out), c.bytes) << "zero-terminated, code point " << c.codePoint;
    }

    TestLog::Capture capture;
    char out[5];
    EXPECT_EQ(ZynLib::UTF32ToUTF8Char(0x110000, out), 1u);
    EXPECT_STREQ(out, "#");
    EXPECT_TRUE(capture.Heard("[UTF32ToUTF8Char] Invalid Unicode code point 110000"));
}

TEST(TextEncodingEncode, EveryCodePointRoundTrips) {
    char out[5];
    for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        if (cp == 0xD800)
            cp = 0xE000;  // surrogates are no characters and do not decode
        const size_t length = ZynLib::UTF32ToUTF8Char(cp, out);
        uint32_t back = 0;
        const char* next = ZynLib::UTF8ToUTF32Char(out, back);
        if (back != cp || next != out + length) {
            ADD_FAILURE() << "code point " << cp;
            break;
        }
    }
}

TEST(TextEncodingReader, WalksARangeWithoutLeavingIt) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC";
    ZynLib::UTF8Reader reader(text.data(), text.data() + text.size());
    std::vector<uint32_t> codePoints;
    while (const uint32_t cp = reader.Next())
        codePoints.push_back(cp);
    EXPECT_EQ(codePoints, (std::vector<uint32_t>{'a', 0xE9, 0x20AC}));
    EXPECT_EQ(reader.GetPosition(), text.data() + text.size());
    EXPECT_EQ(reader.Next(), 0u) << "an exhausted reader stays put";
    EXPECT_EQ(reader.GetPosition(), text.data() + text.size());

    ZynLib::UTF8Reader empty;
    EXPECT_EQ(empty.Next(), 0u);
    EXPECT_EQ(empty.GetPosition(), nullptr);
}

TEST(TextEncodingReader, SequenceCutByTheRangeEndIsNotReadPastIt) {
    // The range ends inside the euro sign; the bytes behind the end must not be used.
    const std::string text = "x\xE2\x82\xAC";
    TestLog::Capture capture;
    ZynLib::UTF8Reader reader(text.data(), text.data() + 3);
    EXPECT_EQ(reader.Next(), uint32_t('x'));
    EXPECT_EQ(reader.Next(), uint32_t('#'));
    EXPECT_EQ(reader.Next(), uint32_t('#')) << "the lone continuation byte inside the range";
    EXPECT_EQ(reader.GetPosition(), text.data() + 3);
    EXPECT_EQ(reader.Next(), 0u);
    // Logged once the walk reaches the end of the range, with the first fault's details.
    EXPECT_TRUE(capture.Heard("Illegal 3rd byte in 3-byte sequence e2-82-00 (first of 2 ill-formed sequences"));
}

TEST(TextEncodingUpper, SimpleMappingsOnly) {
    struct Case {
        const char* text;
        const char* upper;
    } cases[] = {
        {"abc xyz 09", "ABC XYZ 09"},
        {"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E"},           // sharp s has no simple mapping
        {"\xC2\xB5", "\xCE\x9C"},                            // micro sign to capital mu
        {"\xC7\x86", "\xC7\x84"},                            // dz with caron
        {"\xC3\xBF", "\xC5\xB8"},                            // y with diaeresis
        {"\xC4\x81\xC4\x82", "\xC4\x80\xC4\x82"},            // alternating pairs: only the small one moves
        {"\xE1\xBE\x80", "\xE1\xBE\x88"},                    // iota subscript to title case
        {"\xE1\xBE\xB3", "\xE1\xBE\xBC"},
        {"\xD0\xB6\xD5\xA1", "\xD0\x96\xD4\xB1"},            // Cyrillic, Armenian
        {"\xEF\xBD\x81", "\xEF\xBC\xA1"},                    // full-width a
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},            // Deseret, the last row
        {"\xE1\x83\x90", "\xE1\x83\x90"},                    // Georgian: mapped only after 6.1
        {"\xE4\xB8\xAD!", "\xE4\xB8\xAD!"},
        {"a\xFF" "b", "A#B"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZynLib::ToUpperUTF8(c.text), c.upper) << c.text;
    EXPECT_EQ(ZynLib::ToUpperUTF8(nullptr), "");
}

}  // namespace
