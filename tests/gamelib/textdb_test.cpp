#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "textfixture.h"

using TextDBLookup = TextFixture;

TEST_F(TextDBLookup, VariantIndexIsOredWithTheVariantBitsAndFallsBackToTheFirstVariant) {
    Add(5, 1, "[mp:Sir|fp:Madam]");
    Add(5, 2, "plain");
    EXPECT_EQ(db->FindText(5, 1)->text, "Sir");
    db->SetVariantBits(TextVariantBit::Player);
    EXPECT_EQ(db->FindText(5, 1)->text, "Madam");
    EXPECT_EQ(db->FindText(5, 1, TextVariantBit::Speaker)->text, "Madam");
    for (uint32_t index : {0u, 1u, 7u, 15u, 16u, 1000u})
        EXPECT_EQ(db->FindText(5, 2, index)->text, "plain") << index;
    db->SetVariantBits(0);
    EXPECT_EQ(db->FindText(5, 1, 99)->text, "Sir");   // beyond the 16 variants: the first
    EXPECT_EQ(db->GetTextView(5, 2), "plain");
}

TEST_F(TextDBLookup, AMissingPageIsReportedOnceAndAMissingTextNamesItsSource) {
    Add(1001, 1, "x");
    EXPECT_EQ(db->GetText(77, 1), nullptr);
    EXPECT_EQ(Count("GetTextPage() TextPageTable for page 77 not found!"), 1u);
    EXPECT_EQ(Count("TextID not found"), 0u);
    EXPECT_EQ(db->GetText(77, 1, nullptr, 0, true), nullptr);
    EXPECT_EQ(Count("page 77"), 1u);   // quiet

    struct Case {
        const char* sourceName;
        uint64_t sourceValue;
        const char* fallback;
        const char* suffix;
    } cases[] = {
        {"x.xml", 12, "abc", "TextID not found! Fallback text would be: \"abc\" Source: x.xml line 12"},
        {"x.xml", 0, nullptr, "TextID not found! Source: x.xml"},
        {nullptr, (uint64_t(5) << 32) | 1001, nullptr, "TextID not found! Source: pageid=1001 textid=5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db->GetText(1001, 9, c.sourceName, c.sourceValue, false, 0,
                              c.fallback ? std::strlen(c.fallback) : 0, c.fallback),
                  nullptr);
        EXPECT_EQ(Count(std::string("GetText(pageid=1001, textid=9) ") + c.suffix), 1u) << c.suffix;
    }
    EXPECT_EQ(TextDB::MakeSourceSuffix(nullptr, 0, 0, nullptr), "");
}

TEST_F(TextDBLookup, TextIdsInRangeAscendWithTheStep) {
    for (uint32_t id : {9u, 10u, 12u, 15u, 20u, 21u})
        Add(3, id, "t");
    struct Case {
        uint32_t first, last, step;
        std::vector<uint32_t> ids;
    } cases[] = {
        {10, 20, 5, {10, 15, 20}},
        {10, 20, 0, {10, 12, 15, 20}},
        {10, 20, 1, {10, 12, 15, 20}},
        {20, 10, 1, {}},
        {22, 30, 1, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> ids{99};
        EXPECT_TRUE(db->GetTextIDsInRange(ids, 3, c.first, c.last, c.step));
        EXPECT_EQ(ids, c.ids) << c.first << "-" << c.last << "/" << c.step;
    }
    std::vector<uint32_t> kept{99};
    EXPECT_TRUE(db->GetTextIDsInRange(kept, 3, 9, 9, 1, nullptr, false, false));
    EXPECT_EQ(kept, (std::vector<uint32_t>{99, 9}));
    EXPECT_FALSE(db->GetTextIDsInRange(kept, 4, 0, 100, 1, nullptr, true));
}

TEST_F(TextDBLookup, PunctuationHasDefaultsAndSingleLinesLoseTheirBreaks) {
    EXPECT_STREQ(db->GetThousandsSeparator(), ",");
    EXPECT_STREQ(db->GetDecimalSeparator(), ".");
    EXPECT_STREQ(db->GetColonText(), ":");
    EXPECT_EQ(Logged(), 0u);   // quiet lookups
    Add(1001, 106, "\\ ");
    EXPECT_STREQ(db->GetThousandsSeparator(), " ");

    Add(2, 1, "ab\\n\\ncd\\nef");
    EXPECT_EQ(db->GetTextSingleLine(2, 1, 0), "ab  cd ef");
    EXPECT_EQ(db->GetTextSingleLine(2, 1, 2), "cd ef");
    EXPECT_EQ(db->GetTextSingleLine(2, 1, 10), "");
    EXPECT_EQ(db->GetTextSingleLine(2, 2, 0), "");
}
