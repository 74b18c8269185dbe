#include <gtest/gtest.h>

#include <string>

#include "hookcapture.h"
#include "uiruntime/Kernel/akstring.h"
#include "uiruntime/Kernel/stringmanager.h"

using namespace Praxa;
using PraxaTest::HookCapture;

TEST(KernelString, LengthLimitsOfSetAndConcat) {
    HookCapture capture;
    CString s;
    EXPECT_FALSE(s.Set(std::string(65534, 'a').c_str()));
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(capture.CountLogs("Too large string provided. String cannot be set."), 1);

    ASSERT_TRUE(s.Set(std::string(65532, 'a').c_str()));
    EXPECT_TRUE(s.Concat("b"));
    EXPECT_EQ(s.GetLength(), 65533);
    EXPECT_FALSE(s.Concat("c"));
    EXPECT_EQ(s.GetLength(), 65533);
    EXPECT_EQ(capture.CountLogs("Cannot concatenate"), 1);
}

TEST(KernelString, SubstringClampsOffsetAndRefusesRangesPastTheEnd) {
    HookCapture capture;
    struct Case { const char* text; int offset; int length; const char* result; } cases[] = {
        {"abcdefg", 2, 3, "cde"},
        {"abc", 10, -1, ""},
        {"abc", 1, -1, "bc"},
        {"abc", 1, 5, "abc"},  // refused, unchanged
    };
    for (const auto& c : cases) {
        CString s(c.text);
        s.Substring(c.offset, c.length);
        EXPECT_STREQ(s.GetCString(), c.result) << c.text << " " << c.offset;
    }
    EXPECT_EQ(capture.CountLogs("out of the string memory bounds"), 1);
}

TEST(KernelString, ConcatWithItselfCopiesFirst) {
    CString s("abc");
    s.Concat(s);
    EXPECT_STREQ(s.GetCString(), "abcabc");
    s.Concat(s.GetCString() + 3, 2);
    EXPECT_STREQ(s.GetCString(), "abcabcab");
}

TEST(KernelString, NeverSetStringAndEqualAssignment) {
    CString empty;
    EXPECT_EQ(empty.Find('a'), -1);
    EXPECT_STREQ(empty.GetCString(), "");
    CString a("hello"), b("hello");
    const char* buffer = a.GetCString();
    a = b;
    EXPECT_EQ(a.GetCString(), buffer);  // equal text of equal length: the buffer is not touched
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.FindLast('l'), 3);
    a.ToLower();
    CString upper("HeLLo");
    upper.ToLower();
    EXPECT_TRUE(upper == a);
}

TEST(NameHash, KnownValuesAndTheHundredCharacterCut) {
    EXPECT_EQ(HashName(""), 0u);
    EXPECT_EQ(HashName("a"), 6363103u);
    const std::string hundred(100, 'n');
    EXPECT_EQ(HashName(hundred.c_str()), HashName((hundred + "tail").c_str()));
    EXPECT_NE(HashName(std::string(99, 'n').c_str()), HashName(hundred.c_str()));
    EXPECT_EQ(ak_maxbits(AK_ATTRIBUTEKEYBITS, true), 0x7FFFFFFu);
    EXPECT_EQ(ak_maxbits(32, true), 0u);
}

TEST(StringManager, TableSlotsClonesAndBounds) {
    HookCapture capture;
    CStringManager strings;
    ASSERT_TRUE(strings.Reserve(2));
    ASSERT_NE(strings.AddString(), nullptr);
    CString* second = strings.AddString();
    ASSERT_NE(second, nullptr);
    second->Set("two");
    EXPECT_EQ(strings.AddString(), nullptr);  // the table is never written past its end
    EXPECT_EQ(strings.GetIndex(second), 1u);
    EXPECT_EQ(strings.GetString(2), nullptr);
    CString outside("x");
    EXPECT_EQ(strings.GetIndex(&outside), CStringManager::INVALID_INDEX);
    CString* clone = strings.CloneString(*second);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, second);
    EXPECT_STREQ(clone->GetCString(), "two");
    EXPECT_EQ(capture.checks.size(), 3u);
}
