#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "textfixture.h"

class TextReferences : public TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        Add(1001, 5, "Credits");
        Add(1001, 6, "{1001,7}");
        Add(1001, 7, "x");
        Add(1001, 8, "{1001,6}{1001,5}");
        Add(20, 1, "Welcome, [mp:sir|fp:madam].");
        Add(20, 2, "{20,1} Your fee: 5 {1001,5}.");
    }
};

TEST_F(TextReferences, ReferencesChoicesAndFallbacksResolve) {
    struct Case {
        const char* text;
        uint32_t variant;
        const char* resolved;
    } cases[] = {
        {"Price: {1001,5}", 0, "Price: Credits"},
        {"{1001,6}", 0, "x"},
        {"{1001,8}!", 0, "xCredits!"},
        {"{20,2}", 0, "Welcome, sir. Your fee: 5 Credits."},
        {"{20,2}", TextVariantBit::Player, "Welcome, madam. Your fee: 5 Credits."},
        {"{ 1001 , 5 }", 0, "{ 1001 , 5 }"},   // the first character must be a digit
        {"{1001, 5 }", 0, "Credits"},
        {"{abc} {1001} {,5} {0,5} {-1,5} {1001,-5} {1001,x}", 0, "{abc} {1001} {,5} {0,5} {-1,5} {1001,-5} {1001,x}"},
        {"{1001,5 unclosed", 0, "{1001,5 unclosed"},
        {"{1001,7|7|7}", 0, "x"},
        {"{1001,5,#'spare'}", 0, "Credits"},
        // Ids beyond 32 bits must not wrap onto a valid text (4294968297 is 2^32 + 1001).
        {"{4294968297,5}", 0, "{4294968297,5}"},
        {"{1001,4294967301}", 0, "{1001,4294967301}"},
        {"{1001,2147483648}", 0, "{1001,2147483648}"},
        {"{1001,7|4294967303}", 0, nullptr},   // either x or left as it is, never text 7 by wrapping
    };
    for (const Case& c : cases) {
        const std::string resolved = db->ResolveText(c.text, "test.xml", false, c.variant);
        if (c.resolved)
            EXPECT_EQ(resolved, c.resolved) << c.text;
        else
            EXPECT_TRUE(resolved == "x" || resolved == c.text) << resolved;
    }
    EXPECT_EQ(Logged(), 0u);
}

TEST_F(TextReferences, AMissingTextShowsItsMarkerOrFallbackAndOneLineNamingItsSource) {
    EXPECT_EQ(db->ResolveText("a {1001,99999} b", "libraries/wares.xml"), "a =ReadText1001-99999= b");
    EXPECT_EQ(Count("GetText(pageid=1001, textid=99999) TextID not found! Source: libraries/wares.xml"), 1u);
    EXPECT_EQ(Logged(), 1u);

    // Inside a stored text the line names the text that holds the reference.
    Add(1001, 9, "[{1001,99998}]");
    EXPECT_EQ(db->ReadResolvedText(1001, 9), "[=ReadText1001-99998=]");
    EXPECT_EQ(Count("textid=99998) TextID not found! Source: pageid=1001 textid=9"), 1u);

    const char* withFallback = "{1001,99999,#'fallback'}";
    EXPECT_EQ(db->ResolveText(withFallback, nullptr), "=ReadText1001-99999=");
    db->useFallbackText = true;
    const size_t before = Logged();
    EXPECT_EQ(db->ResolveText(withFallback, nullptr), "\033Mfallback\033X");
    db->highlightFallbackText = false;
    EXPECT_EQ(db->ResolveText(withFallback, nullptr), "fallback");
    EXPECT_EQ(Logged(), before);   // a used fallback is quiet ...
    db->warnOnFallbackText = true;
    EXPECT_EQ(db->ResolveText(withFallback, nullptr), "fallback");
    EXPECT_EQ(Count("Fallback text would be: \"fallback\"", before), 1u);   // ... unless warnings are asked for
}

TEST_F(TextReferences, ReadResolvedTextIntoTellsFoundFromMarkerAndFallback) {
    struct Case {
        bool useFallback, warn;
        uint32_t textId;
        const char* fallback;
        const char* text;
        bool found;
    } cases[] = {
        {false, false, 6, nullptr, "x", true},
        {false, false, 404, nullptr, "=ReadText1001-404=", false},
        {false, false, 404, "spare", "=ReadText1001-404=", false},
        {true, false, 404, "spare", "\033Mspare\033X", true},
        {true, true, 404, "spare", "\033Mspare\033X", false},
    };
    for (const Case& c : cases) {
        db->useFallbackText = c.useFallback;
        db->warnOnFallbackText = c.warn;
        std::string out = "old";
        EXPECT_EQ(db->ReadResolvedTextInto(out, 1001, c.textId, 0, c.fallback ? std::strlen(c.fallback) : 0,
                                           c.fallback),
                  c.found)
            << c.text;
        EXPECT_EQ(out, c.text);
    }
    EXPECT_EQ(Count("TextID not found"), 1u);   // only the warned fallback
}

TEST_F(TextReferences, SelfReferenceStopsAtDepthSixteenWithOneMessage) {
    Add(30, 1, "a{30,1}");
    const std::string expected = std::string(16, 'a') + "{30,1}";
    EXPECT_EQ(db->ReadResolvedText(30, 1, nullptr, 0, false, 0, 0, nullptr, 0).substr(1), expected);
    EXPECT_EQ(db->ResolveText("{30,1}", "self.xml"), expected);
    EXPECT_EQ(Count("Aborting recursive text lookup for 'a{30,1}' Source: pageid=30 textid=1"), 1u);
    EXPECT_EQ(Logged(), 1u);
}

// A text naming the next one several times grows as k^depth within the depth limit: the
// resolution is cut at its bounds, with one message per run.
TEST_F(TextReferences, FanOutIsCutAtTheOutputAndSubstitutionBounds) {
    struct Case {
        const char* name;
        std::string filler;
        uint32_t fanOut, levels;
        size_t size;
        const char* message;
    } cases[] = {
        {"output", std::string(100, 'f'), 4, 8, TextDB::kMaxResolvedBytes,
         "Resolved text cut at 65536 bytes after 6"},
        {"substitutions", ".", 2, 12, TextDB::kMaxSubstitutions,
         "Resolved text cut at 4096 bytes after 4096 substitutions: '{40,1}' Source: fan.xml"},
    };
    for (const Case& c : cases) {
        TextDB::Destroy();   // a new run, which reports its first cut again
        db = TextDB::Create();
        for (uint32_t id = 1; id <= c.levels; ++id) {
            std::string text = c.filler;
            for (uint32_t k = 0; k < c.fanOut; ++k)
                text += "{40," + std::to_string(id + 1) + "}";
            Add(40, id, text);
        }
        Add(40, c.levels + 1, c.filler);
        const size_t before = Logged();
        const std::string resolved = db->ResolveText("{40,1}", "fan.xml");
        EXPECT_EQ(resolved.size(), c.size) << c.name;
        EXPECT_EQ(resolved.substr(0, c.filler.size()), c.filler) << c.name;
        EXPECT_EQ(Count(c.message), 1u) << c.name;
        EXPECT_EQ(db->ResolveText("{40,1}", "fan.xml").size(), c.size) << c.name;
        EXPECT_EQ(Logged() - before, 1u) << c.name;
    }
    // A cut never splits a character.
    TextDB::Destroy();
    db = TextDB::Create();
    std::string accents;
    for (int i = 0; i < 40; ++i)
        accents += "\\303\\251";
    Add(42, 1, accents + "{42,1}{42,1}{42,1}{42,1}");
    const std::string resolved = db->ResolveText("x{42,1}", nullptr);
    EXPECT_EQ(resolved.size(), TextDB::kMaxResolvedBytes - 1);   // "x" and whole two-byte characters
    EXPECT_EQ(resolved.substr(resolved.size() - 2), "\xC3\xA9");
}

// Texts are read on every thread while the game thread sets the player's variant: each
// reader sees one variant or the other, and the one-shot message is logged exactly once.
TEST_F(TextReferences, ReadersOnManyThreadsShareTheVariantBitsAndTheOneShotMessage) {
    Add(30, 1, "a{30,1}");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const std::string welcome = db->ReadResolvedText(20, 1);
                if (welcome != "Welcome, sir." && welcome != "Welcome, madam.")
                    ++wrong;
                if (db->ResolveText("{30,1}", nullptr).size() != 16 + 6)
                    ++wrong;
            }
        });
    std::thread writer([&] {
        for (uint32_t bits = 0; !stop.load(); bits ^= TextVariantBit::Player)
            db->SetVariantBits(bits);
    });
    for (std::thread& reader : readers)
        reader.join();
    stop = true;
    writer.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Count("Aborting recursive text lookup"), 1u);
}

TEST(TextReferenceParsing, ChoicesAreUniformAndMalformedIdsAreRefused) {
    std::map<int32_t, int> seen;
    for (int i = 0; i < 3000; ++i)
        ++seen[ParseTextIDChoice("5|6|7}", '}')];
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [id, count] : seen) {
        EXPECT_GE(id, 5);
        EXPECT_LE(id, 7);
        EXPECT_GT(count, 800) << id;
    }
    EXPECT_EQ(ParseTextIDChoice("12,#'x'", ','), 12);
    EXPECT_EQ(ParseTextIDChoice("", '}'), -1);
    EXPECT_EQ(ParseTextIDChoice("99999999999", '}'), -1);
    EXPECT_EQ(ParseTextIDChoice("x|x", '}'), -1);
}

TEST(TextReferenceParsing, ParseTextReferenceAcceptsExactlyOneReference) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t page, id;
    } cases[] = {
        {"  {1001,5}", true, 1001, 5},
        {"{1001,5}  ", true, 1001, 5},
        {"  {1001,5}x", false, 0, 0},
        {"{1001,}", false, 0, 0},
        {"{0,5}", false, 0, 0},
        {"{a,5}", false, 0, 0},
        {"{1001,5x}", false, 0, 0},
        {"{4294968297,5}", false, 0, 0},
        {"{1001,4294967301}", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t page = 9, id = 9;
        EXPECT_EQ(ParseTextReference(c.text, page, id), c.ok) << c.text;
        EXPECT_EQ(page, c.page) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
    }
}

TEST(TextReferenceParsing, HashFieldsUnescape) {
    const std::string_view text = "a\\hb#c\\#d#e\\\\f";
    size_t position = 0;
    EXPECT_EQ(ReadHashField(text, text.size(), position), "a#b");
    EXPECT_EQ(text[position], 'c');
    EXPECT_EQ(ReadHashField(text, text.size(), position), "c");   // an escaped "#" still ends a field
    EXPECT_EQ(ReadHashField(text, text.size(), position), "d");
    EXPECT_EQ(ReadHashField(text, text.size(), position), "e\\f");
    EXPECT_EQ(position, text.size());
}
