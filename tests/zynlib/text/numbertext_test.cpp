// Tests for zynlib/numbertext.h: field parsers, float text, tokenizer and text tests.
#include "zynlib/text/numbertext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDefault = 777;

struct IntCase {
    const char* text;
    int radix;
    char terminator;
    int32_t value;
    bool error;
    int endOffset;  // byte index of the end pointer
};

TEST(NumberTextInt, ReadsFieldsAsDataFilesWriteThem) {
    const IntCase cases[] = {
        {"0x1F;7", 0, ';', 31, false, 5},
        {"0x1F;7", 10, ';', kDefault, true, 1},  // no "0x" when decimal is forced
        {" - 12 ", 0, 0, -12, false, 6},
        {"--12", 0, 0, kDefault, true, 1},
        {"12-", 0, 0, kDefault, true, 2},
        {"%1010", 0, 0, 10, false, 5},
        {"%102", 0, 0, kDefault, true, 3},
        {"#anything;5", 0, ';', 0, false, 10},  // empty field: no error, end past ';'
        {"-#x", 0, ';', 0, false, 3},
        {"12#", 0, 0, kDefault, true, 2},
        {";", 0, ';', 0, true, 0},
        {"", 0, 0, 0, true, 0},
        {"   ;", 0, ';', 0, true, 3},  // blanks only: no digits
        {"12 /comment; 5", 0, ';', 12, false, 14},  // the comment runs to the line end
        {"1/x\n2;", 0, ';', 12, false, 6},
        {"1 2\t3", 0, 0, 123, false, 5},
        {"5.000;", 0, ';', 5, false, 6},
        {"5.5", 0, 0, kDefault, true, 2},
        {"5.0 ", 0, 0, kDefault, true, 3},
        {"-0x10", 0, 0, kDefault, true, 3},  // a sign only goes with decimal numbers
        {"-%1", 0, 0, kDefault, true, 2},
        {"0xfF", 0, 0, 255, false, 4},
        {"ff", 16, 0, 255, false, 2},
        {"0x", 0, 0, 0, true, 2},
        {"17", 8, 0, 15, false, 2},
        {"18", 8, 0, kDefault, true, 1},
        {"+7", 0, 0, 7, false, 2},
        {"017", 0, 0, 17, false, 3},  // a leading zero is decimal, not octal
        {"12", 3, 0, 12, false, 2},   // an unknown radix reads decimal
        {"-2147483648", 0, 0, std::numeric_limits<int32_t>::min(), false, 11},
        {"1x", 0, 0, kDefault, true, 1},
    };
    for (const IntCase& c : cases) {
        const char* end = nullptr;
        bool error = false;
        EXPECT_EQ(ZynLib::ParseInt32(c.text, c.radix, c.terminator, &end, &error, kDefault), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(end - c.text, c.endOffset) << c.text;
    }
}

TEST(NumberTextInt, NullTextGivesDefaultAndLeavesEndAlone) {
    const char* const untouched = "sentinel";
    const char* end = untouched;
    bool error = false;
    EXPECT_EQ(ZynLib::ParseInt32(nullptr, 0, ';', &end, &error, kDefault), kDefault);
    EXPECT_TRUE(error);
    EXPECT_EQ(end, untouched);
}

TEST(NumberTextInt, ErrorFlagIsNeverCleared) {
    bool error = true;
    EXPECT_EQ(ZynLib::ParseInt32("5", 0, 0, nullptr, &error), 5);
    EXPECT_TRUE(error);
}

// Out-of-range values and a minus sign on an unsigned result are errors, never a wrapped
// or sign-dropped value; the error sits at the byte that broke the range.
TEST(NumberTextInt, OutOfRangeAndUnsignedMinusAreErrors) {
    struct Case {
        const char* text;
        int width;  // 16 or 32; negative for the unsigned parser of that width
        int64_t value;
        bool error;
        int endOffset;
    } cases[] = {
        {"4294967296", -32, kDefault, true, 9},
        {"4294967295", -32, 4294967295, false, 10},
        {"0xFFFFFFFF", -32, 0xFFFFFFFF, false, 10},
        {"0x100000000", -32, kDefault, true, 10},
        {"2147483647", 32, 2147483647, false, 10},
        {"2147483648", 32, kDefault, true, 9},
        {"-2147483648", 32, std::numeric_limits<int32_t>::min(), false, 11},
        {"-2147483649", 32, kDefault, true, 10},
        {"99999999999999999999", 32, kDefault, true, 9},
        {"0xFFFFFFFF", 32, -1, false, 10},  // hexadecimal is a bit pattern of the width
        {"0x1FFFFFFFF", 32, kDefault, true, 10},
        {"%111111111111111111111111111111111", 32, kDefault, true, 33},
        {"70000", 16, kDefault, true, 4},
        {"32767", 16, 32767, false, 5},
        {"-32768", 16, -32768, false, 6},
        {"-32769", 16, kDefault, true, 5},
        {"65535", -16, 65535, false, 5},
        {"65537", -16, kDefault, true, 4},
        {"0xFFFF", 16, -1, false, 6},
        {"-5", -32, kDefault, true, 0},
        {"-0", -16, kDefault, true, 0},
        {"-0x5", -16, kDefault, true, 0},
        {"+5", -32, 5, false, 2},
        {"1 000 000", 32, 1000000, false, 9},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        bool error = false;
        int64_t value = 0;
        switch (c.width) {
        case 16: value = ZynLib::ParseInt16(c.text, 0, 0, &end, &error, kDefault); break;
        case -16: value = ZynLib::ParseUInt16(c.text, 0, 0, &end, &error, kDefault); break;
        case 32: value = ZynLib::ParseInt32(c.text, 0, 0, &end, &error, kDefault); break;
        default: value = ZynLib::ParseUInt32(c.text, 0, 0, &end, &error, kDefault); break;
        }
        EXPECT_EQ(value, c.value) << c.text << " width " << c.width;
        EXPECT_EQ(error, c.error) << c.text << " width " << c.width;
        EXPECT_EQ(end - c.text, c.endOffset) << c.text << " width " << c.width;
    }
}

TEST(NumberTextInt, ListReaderWalksFieldsWithTheEndPointer) {
    const char* text = "3; 0x10 ;#none;%11;-4";
    std::vector<int32_t> values;
    bool error = false;
    while (*text)
        values.push_back(ZynLib::ParseInt32(text, 0, ';', &text, &error));
    EXPECT_EQ(values, (std::vector<int32_t>{3, 16, 0, 3, -4}));
    EXPECT_FALSE(error);
}

struct FloatCase {
    const char* text;
    double value;
    bool error;
    int endOffset;
};

TEST(NumberTextFloat, ReadsDecimalFields) {
    constexpr double kFloatDefault = 42.0;
    const FloatCase cases[] = {
        {"1.5e3", 1500.0, false, 5},
        {"-0.25;", -0.25, false, 6},
        {"+1", kFloatDefault, true, 0},
        {"e5", 0.0, true, 0},
        {"1.2.3", kFloatDefault, true, 3},
        {"2.5e-2;9", 0.025, false, 7},
        {"1e;", kFloatDefault, true, 2},  // exponent field without digits
        {"1ex", kFloatDefault, true, 2},
        {"0e400", 0.0, false, 5},  // zero stays zero, not NaN
        {"#;", 0.0, false, 2},
        {"1#", kFloatDefault, true, 1},
        {";", 0.0, true, 0},
        {"-", 0.0, true, 1},
        {"--1", kFloatDefault, true, 1},
        {" 1 . 5 /c", 1.5, false, 9},
        {".5", 0.5, false, 2},
        {"3x", kFloatDefault, true, 1},
    };
    for (const FloatCase& c : cases) {
        const char* end = nullptr;
        bool error = false;
        EXPECT_DOUBLE_EQ(ZynLib::ParseDouble(c.text, ';', &end, &error, kFloatDefault), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(end - c.text, c.endOffset) << c.text;
    }
}

TEST(NumberTextFloat, FloatRoundsAndNullGivesDefault) {
    EXPECT_EQ(ZynLib::ParseFloat("0.1", 0), 0.1f);
    EXPECT_EQ(ZynLib::ParseFloat("1e39", 0), std::numeric_limits<float>::infinity());
    bool error = false;
    EXPECT_EQ(ZynLib::ParseFloat(nullptr, 0, nullptr, &error, 2.5f), 2.5f);
    EXPECT_TRUE(error);
}

TEST(NumberTextFloat, ManyDecimalsKeepReadingAsDecimals) {
    // Enough decimals that the place value underflows to zero; a later point is still an error.
    const std::string text = "0." + std::string(400, '0') + "1.5";
    bool error = false;
    EXPECT_EQ(ZynLib::ParseDouble(text.c_str(), 0, nullptr, &error, 9.0), 9.0);
    EXPECT_TRUE(error);
    EXPECT_NEAR(ZynLib::ParseDouble(("7." + std::string(400, '9')).c_str(), 0), 8.0, 1e-9);
}

TEST(NumberTextFormat, GeneralNotationWithPrecisionRule) {
    struct Case {
        unsigned precision;
        double value;
        const char* text;
    } cases[] = {
        {2, 3.14159, "3.14"},
        {ZynLib::kAutoPrecision, 1234.5678, "1234.568"},
        {3, 0.5, "0.5"},
        {ZynLib::kAutoPrecision, 100.0, "100"},
        {ZynLib::kAutoPrecision, 12345.678, "12345.678"},
        {2, 0.000012, "1.2e-05"},
        {0, 2.4, "2"},
        {0, 0.0, "0"},
        {2, -7.126, "-7.13"},
        {ZynLib::kAutoPrecision, -0.1, "-0.1"},
        {100, 1e7, "10000000"},
        {ZynLib::kAutoPrecision, std::numeric_limits<double>::infinity(), "inf"},
        {2, -std::numeric_limits<double>::infinity(), "-inf"},
        {ZynLib::kAutoPrecision, std::nan(""), "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZynLib::DoubleToString(c.precision, c.value), c.text) << c.value;
}

TEST(NumberTextFormat, FloatShowsItsBinaryValue) {
    EXPECT_EQ(ZynLib::FloatToString(8, 0.1f), "0.100000001");
    EXPECT_EQ(ZynLib::FloatToString(ZynLib::kAutoPrecision, 100.0f), "100");
    // Every integer digit, never exponent notation, for large values.
    EXPECT_EQ(ZynLib::FloatToString(ZynLib::kAutoPrecision, std::numeric_limits<float>::max()),
              "340282346638528859811704183484516925440");
}

TEST(NumberTextFormat, WrittenFloatsReadBack) {
    for (const float value : {0.0f, 1.0f, -3.5f, 1234.5f, 0.001f, 65504.0f}) {
        const std::string text = ZynLib::FloatToString(ZynLib::kAutoPrecision, value);
        bool error = false;
        EXPECT_EQ(ZynLib::ParseFloat(text.c_str(), 0, nullptr, &error), value) << text;
        EXPECT_FALSE(error) << text;
    }
}

std::vector<std::string> Tokens(std::string_view text, bool skipEmpty) {
    ZynLib::StringTokenizer tokenizer(text, ';', skipEmpty);
    std::vector<std::string> tokens;
    std::string_view token;
    while (tokenizer.Next(token))
        tokens.emplace_back(token);
    EXPECT_FALSE(tokenizer.Next(token)) << "an exhausted tokenizer stays exhausted";
    return tokens;
}

TEST(NumberTextTokenizer, EmptyFieldsKeptOrSkipped) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Tokens("a;;b;", false), (V{"a", "", "b", ""}));
    EXPECT_EQ(Tokens("a;;b;", true), (V{"a", "b"}));
    EXPECT_EQ(Tokens(";a", true), (V{"a"}));
    EXPECT_EQ(Tokens("", false), (V{""}));
    EXPECT_EQ(Tokens("", true), V{});
    EXPECT_EQ(Tokens(";;", true), V{});
    EXPECT_EQ(Tokens("abc", true), (V{"abc"}));
}

TEST(NumberTextTokenizer, TokensAreViewsIntoTheText) {
    const std::string text = "12;34";
    ZynLib::StringTokenizer tokenizer(text, ';');
    std::string_view token;
    ASSERT_TRUE(tokenizer.Next(token));
    ASSERT_TRUE(tokenizer.Next(token));
    EXPECT_EQ(token.data(), text.data() + 3);
    EXPECT_EQ(tokenizer.GetPosition(), 6u);
}

TEST(NumberTextTests, IntegerAndNumberTexts) {
    struct Case {
        const char* text;
        bool integer;
        bool number;
    } cases[] = {
        {"", false, false},     {"-", false, true},      {"123", true, true},   {"-42", true, true},
        {"1.5", false, true},   {"-.", false, true},    {"1.2.3", false, false}, {".5", false, false},
        {"+1", false, false},   {"1-", false, false},   {"1e5", false, false}, {" 1", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZynLib::IsIntegerText(c.text), c.integer) << c.text;
        EXPECT_EQ(ZynLib::IsNumberText(c.text), c.number) << c.text;
    }
}

TEST(NumberTextTests, ReadNumberTakesWholeOrLeadingStandardNumbers) {
    struct Case {
        const char* text;
        int radix;
        bool whole;       // result without `used`
        bool leading;     // result with `used`
        int64_t value;    // read value when leading succeeds
        size_t used;
    } cases[] = {
        {"42", 10, true, true, 42, 2},
        {"-7", 10, true, true, -7, 2},
        {"12x", 10, false, true, 12, 2},
        {"1f", 16, true, true, 31, 2},
        {"", 10, false, false, 0, 0},
        {" 1", 10, false, false, 0, 0},
        {"+1", 10, false, false, 0, 0},
        {"-", 10, false, false, 0, 0},
        {"9223372036854775808", 10, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        int64_t whole = -99;
        EXPECT_EQ(ZynLib::ReadNumber(c.text, whole, c.radix), c.whole) << c.text;
        int64_t leading = -99;
        size_t used = 0;
        EXPECT_EQ(ZynLib::ReadNumber(c.text, leading, c.radix, &used), c.leading) << c.text;
        EXPECT_EQ(leading, c.leading ? c.value : -99) << c.text;  // untouched on failure
        EXPECT_EQ(used, c.used) << c.text;
    }
    uint64_t big = 0;
    EXPECT_TRUE(ZynLib::ReadNumber("ffffffffffffffff", big, 16));
    EXPECT_EQ(big, UINT64_MAX);
}

TEST(NumberTextTests, LeadingReadsKeepTheLaxStoredFieldForm) {
    struct Case {
        const char* text;
        int64_t value;
        size_t end;
        bool overflow;
    } cases[] = {
        {"  +12abc", 12, 5, false},
        {"abc", 0, 0, false},
        {"-3", -3, 2, false},
        {"99999999999999999999", INT64_MAX, 20, true},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        bool overflow = false;
        EXPECT_EQ(ZynLib::ReadLeadingInt64(c.text, 10, &end, &overflow), c.value) << c.text;
        EXPECT_EQ(size_t(end - c.text), c.end) << c.text;
        EXPECT_EQ(overflow, c.overflow) << c.text;
    }
    EXPECT_EQ(ZynLib::ReadLeadingUInt64("1F]", 16), 31u);
    EXPECT_DOUBLE_EQ(ZynLib::ReadLeadingDouble(" 2.5e1x"), 25.0);
    bool overflow = false;
    EXPECT_EQ(ZynLib::ReadLeadingUInt64("18446744073709551616", 10, nullptr, &overflow), UINT64_MAX);
    EXPECT_TRUE(overflow);
}

}  // namespace
