#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textfixture.h"

namespace {

std::vector<std::string> Variants(std::string_view raw, bool fallback = false) {
    TextEntry entry;
    ConvertVariantString(entry, 7, 3, raw, false, fallback);
    std::vector<std::string> texts;
    for (const TextVariant& variant : entry)
        texts.push_back(variant.text);
    return texts;
}

// The 16 variants from the text of the male and the female form of one person.
std::vector<std::string> ByBit(uint32_t bit, const std::string& male, const std::string& female) {
    std::vector<std::string> texts;
    for (uint32_t k = 0; k < 16; ++k)
        texts.push_back(k & bit ? female : male);
    return texts;
}

}  // namespace

using TextConversion = TextFixture;

TEST_F(TextConversion, VariantSectionsChooseByGenderAndReportTheirFaultsOnce) {
    struct Case {
        const char* raw;
        std::vector<std::string> variants;
        const char* message;   // logged exactly once, or null for no message at all
    } cases[] = {
        {"Hello [mp:Sir|fp:Madam].", ByBit(1, "Hello Sir.", "Hello Madam."), nullptr},
        {"[ms:He|fs:She] said", ByBit(2, "He said", "She said"), nullptr},
        {"[mr:you, sir|fr:you, madam] and [mt:him|ft:her]", {}, nullptr},
        {"[mp:A]", ByBit(1, "A", ""), "Missing variant tag 'fp:' in variant section in text: 7-3"},
        {"[fp:A|fp:B]", ByBit(1, "", "AB"), "Missing variant tag 'mp:'"},
        {"[xy:A]", std::vector<std::string>(16, "A"), "Invalid variant tag 'xy' in variant section in text: 7-3"},
        {"a\\[fp:b]", std::vector<std::string>(16, "a[fp:b]"), nullptr},
        {"[fp:text", ByBit(1, "", "text"), "Missing closing ']' in variant section in text: 7-3"},
        {"[mp:a\\]b|fp:c\\|d]", ByBit(1, "a]b", "c|d"), nullptr},
        {"plain [x] text", {"plain [x] text"}, nullptr},
    };
    for (const Case& c : cases) {
        const size_t before = Logged();
        const std::vector<std::string> variants = Variants(c.raw);
        if (!c.variants.empty()) {
            EXPECT_EQ(variants, c.variants) << c.raw;
        }
        const size_t logged = Logged() - before;
        if (c.message) {
            EXPECT_EQ(Count(c.message), 1u) << c.raw;
        } else {
            EXPECT_EQ(logged, 0u) << c.raw;
        }
    }
    // Both alternatives cover each female-player variant: one overlap per variant.
    EXPECT_EQ(Count("Overlapping variant tag"), 8u);

    const std::vector<std::string> four = Variants("[mr:you, sir|fr:you, madam] and [mt:him|ft:her]");
    ASSERT_EQ(four.size(), 16u);
    EXPECT_EQ(four[0], "you, sir and him");
    EXPECT_EQ(four[TextVariantBit::SpokenTo | TextVariantBit::ThirdPerson], "you, madam and her");
    EXPECT_EQ(four[TextVariantBit::ThirdPerson | TextVariantBit::Player], "you, sir and her");
}

TEST_F(TextConversion, EscapesCommentsAndLineBreaks) {
    struct Case {
        const char* raw;
        const char* text;
        const char* message;
    } cases[] = {
        {"\\101\\102", "AB", nullptr},
        {"\\0101", "A", nullptr},
        {"\\-", "\xC2\xAD", nullptr},
        {"a\\tb\\nc\\rd\\be", "a\tb\nc\rd\be", nullptr},
        {"\\(not a note\\) \\{ \\\\", "(not a note) { \\", nullptr},
        {"a\\", "a", nullptr},
        {"Text (note for translators) here", "Text  here", nullptr},
        {"a (outer (inner) \\) still) b", "a  b", nullptr},
        {"one\ntwo", "one two", "Found newline in text: 7-3"},
        {"a) b", "a b", "Found unmatched closing comment bracket in text: 7-3"},
        {"a (b", "a ", "Found unmatched opening comment bracket in text: 7-3"},
        {"{,5}", "{,5}", "Found possible text reference in 7-3 that is only supported for voice"},
        {"{1001,5}", "{1001,5}", nullptr},
    };
    for (const Case& c : cases) {
        const size_t before = Logged();
        EXPECT_EQ(ConvertTextDBString(c.raw, 7, 3, false, false), c.text) << c.raw;
        if (c.message)
            EXPECT_EQ(Count(c.message), 1u) << c.raw;
        else
            EXPECT_EQ(Logged(), before) << c.raw;
    }
    EXPECT_EQ(ConvertTextDBString("{,5}", 7, 3, true, false), "{,5}");   // a voice page understands it
    EXPECT_EQ(Count("only supported for voice"), 1u);
    EXPECT_EQ(ZynLib::ConvertLiteralText("Ore \\(raw\\) (unsorted)"), "Ore (raw) ");
}

// An octal escape is any run of digits and can give any byte: a long run must not overflow,
// a NUL must not cut the text, and a byte that is no UTF-8 must not reach the renderer.
TEST_F(TextConversion, OctalEscapesGiveOnlyWholeUTF8TextsWithoutNul) {
    struct Case {
        const char* raw;
        std::string text;
        const char* message;
    } cases[] = {
        {"\\77777777777777777777777777777101", "A", nullptr},   // reduced per digit: the low byte
        {"a\\0b", "ab", "Dropped a NUL byte in text: 7-3"},
        {"a\\400b", "ab", "Dropped a NUL byte in text: 7-3"},   // 256 is 0 as a byte
        {"caf\\303\\251", "caf\xC3\xA9", nullptr},            // a valid two-byte character
        {"x\\377y\\376z", "xyz", "Dropped 2 bytes that form no UTF-8 character in text: 7-3"},
        {"\\303(cut)", "", "Dropped 1 bytes that form no UTF-8 character"},
    };
    for (const Case& c : cases) {
        const size_t before = Logged();
        const std::string text = ConvertTextDBString(c.raw, 7, 3, false, false);
        EXPECT_EQ(text, c.text) << c.raw;
        EXPECT_EQ(text.find('\0'), std::string::npos) << c.raw;
        if (c.message)
            EXPECT_EQ(Count(c.message, before), 1u) << c.raw;
        else
            EXPECT_EQ(Logged(), before) << c.raw;
    }
    // A NUL byte itself, escaped or not, as a literal text of a library may hold one.
    const size_t nulBefore = Logged();
    EXPECT_EQ(ConvertTextDBString(std::string_view("a\\\0b\0c", 6), 7, 3, false, false), "abc");
    EXPECT_EQ(Count("Dropped a NUL byte in text: 7-3", nulBefore), 1u);
    // Sixteen variants with the same bad byte: still one line for the text.
    const size_t before = Logged();
    const std::vector<std::string> variants = Variants("[mp:\\377a|fp:\\0b]");
    EXPECT_EQ(variants, ByBit(1, "a", "b"));
    EXPECT_EQ(Logged() - before, 2u);
}

TEST_F(TextConversion, FallbackTextsAreHighlightedWhenTheDatabaseSaysSo) {
    EXPECT_EQ(ConvertTextDBString("abc", 7, 3, false, true), "\033Mabc\033X");
    db->highlightFallbackText = false;
    EXPECT_EQ(ConvertTextDBString("abc", 7, 3, false, true), "abc");
    EXPECT_EQ(Variants("[mp:a|fp:b]", false)[1], "b");
    db->highlightFallbackText = true;
    EXPECT_EQ(Variants("[mp:a|fp:b]", true)[1], "\033Mb\033X");
}
