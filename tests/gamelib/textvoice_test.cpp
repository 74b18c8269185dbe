#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/textvoice.h"
#include "textfixture.h"

namespace {

struct Line {
    uint32_t pageId, textId;
    uint64_t offset;
    bool operator==(const Line&) const = default;
};

std::vector<Line> Lines(const std::vector<VoiceItem>& items) {
    std::vector<Line> lines;
    for (const VoiceItem& item : items)
        lines.push_back({item.pageId, item.textId, item.textOffset});
    return lines;
}

VoiceItem Item(uint32_t pageId, uint32_t textId, uint64_t cue = 0) {
    VoiceItem item{pageId, textId, {}, 0};
    if (cue)
        item.data.cues.push_back({cue, 0.5f});
    return item;
}

void PrintTo(const Line& line, std::ostream* out) {
    *out << line.pageId << "-" << line.textId << "@" << line.offset;
}

}  // namespace

class TextVoice : public TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        Add(50, 1, "{1} {2}", true);
        Add(50, 2, "Hello.", true);
        Add(50, 3, "Bye.", true);
        Add(50, 4, "{50,2} and then some words", true);
        Add(50, 5, "{,6}{50,7}", true);
        Add(50, 6, "{50,2}{50,3}  ", true);
        Add(50, 7, "Done.", true);
        Add(50, 8, "{50,2} {4294967346,2} {50,x} {9}", true);
        Add(50, 9, "again {50,9}", true);
    }

    // Records every hand-over of attached data.
    struct Handover {
        size_t first, count;
        std::vector<uint64_t> cues;
    };
    VoiceTimingDistribution Recorder() {
        return [this](std::vector<VoiceItem>&, size_t first, size_t count, VoiceAttachedData& data, uint32_t) {
            std::vector<uint64_t> cues;
            for (const VoiceCue& cue : data.cues)
                cues.push_back(cue.id);
            handovers.push_back({first, count, cues});
        };
    }
    std::vector<Handover> handovers;
};

TEST_F(TextVoice, ReferencesBecomeLinesAndTheDataGoesToTheirRange) {
    struct Case {
        std::vector<VoiceItem> items;
        std::vector<Line> lines;
        size_t first, count;   // the one hand-over of cue 7
    } cases[] = {
        // Positional references take the lines after them, which are then used up.
        {{Item(50, 1, 7), Item(50, 2), Item(50, 3), Item(50, 7)}, {{50, 2, 0}, {50, 3, 0}, {50, 7, 0}}, 0, 2},
        // A spoken rest after the last reference is a line of its own, from its offset on.
        {{Item(50, 4, 7)}, {{50, 2, 0}, {50, 4, 6}}, 0, 2},
        // References inside referenced texts expand too, within the same range; {,id} is
        // the line's own page, and blanks after the last reference say nothing.
        {{Item(50, 7), Item(50, 5, 7)}, {{50, 7, 0}, {50, 2, 0}, {50, 3, 0}, {50, 7, 0}}, 1, 3},
    };
    for (Case& c : cases) {
        handovers.clear();
        ConvertFormatVoiceVector(*db, c.items, 0, Recorder());
        EXPECT_EQ(Lines(c.items), c.lines);
        ASSERT_EQ(handovers.size(), 1u);
        EXPECT_EQ(handovers[0].first, c.first);
        EXPECT_EQ(handovers[0].count, c.count);
        EXPECT_EQ(handovers[0].cues, std::vector<uint64_t>{7});
        for (const VoiceItem& item : c.items)
            EXPECT_TRUE(item.data.IsEmpty());
    }
    EXPECT_EQ(Logged(), 0u);

    // Without a distribution the data stays with the first line of its range.
    std::vector<VoiceItem> items{Item(50, 4, 7)};
    ConvertFormatVoiceVector(*db, items, 0);
    ASSERT_EQ(items.size(), 2u);
    ASSERT_EQ(items[0].data.cues.size(), 1u);
    EXPECT_EQ(items[0].data.cues[0].id, 7u);
}

TEST_F(TextVoice, BadReferencesMissingTextsAndLoopsAreReportedOncePerRun) {
    // Pauses and missing texts stay as they are; the missing one is reported once.
    std::vector<VoiceItem> items{Item(VoiceItem::kPausePage, 1500), Item(60, 1), Item(60, 2)};
    ConvertFormatVoiceVector(*db, items, 0, Recorder());
    EXPECT_EQ(Lines(items), (std::vector<Line>{{VoiceItem::kPausePage, 1500, 0}, {60, 1, 0}, {60, 2, 0}}));
    EXPECT_EQ(Count("ConvertFormatVoiceVector() Referenced TextDB entry 60-1 does not exist!"), 1u);
    EXPECT_EQ(Count("does not exist"), 1u);

    // Ids beyond 32 bits, unreadable ones and arguments that are not there are skipped.
    items = {Item(50, 8)};
    ConvertFormatVoiceVector(*db, items, 0, Recorder());
    EXPECT_EQ(Lines(items), (std::vector<Line>{{50, 2, 0}}));
    EXPECT_EQ(Count("ConvertFormatVoiceVector() Invalid reference in TextDB text 50-8: '{50,2} {4294967346,2}"), 1u);
    EXPECT_EQ(Count("Invalid reference"), 1u);

    // A text that names itself is stopped after 16 rounds, the list left as it stands.
    handovers.clear();
    items = {Item(50, 9, 7)};
    ConvertFormatVoiceVector(*db, items, 0, Recorder());
    EXPECT_EQ(Count("ConvertFormatVoiceVector() Aborting to prevent infinite loop. Current entry: 50-9 'again {50,9}'"),
              1u);
    EXPECT_EQ(Lines(items), (std::vector<Line>{{50, 9, 0}}));   // words before a reference are not spoken
    EXPECT_TRUE(handovers.empty());                          // stopped: nothing is handed over
}
