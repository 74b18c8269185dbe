// gamelib/textvoice.h
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class TextDB;

// A cue placed on a spoken line (an emote, say) at a position inside the line.
struct VoiceCue {
    uint64_t id = 0;
    float position = 0.0f;
};

// What a caller attaches to a spoken line: its cues and its timer. When the line is expanded
// into the lines of the texts it refers to, the data is handed over to those lines.
struct VoiceAttachedData {
    std::vector<VoiceCue> cues;
    uint16_t timerFlags = 0;   // whether a timer is set, and whether its value is relative
    uint8_t timerFlagByte = 0;
    float timerValue = 0.0f;

    bool IsEmpty() const { return cues.empty() && timerFlags == 0 && timerFlagByte == 0 && timerValue == 0.0f; }
};

// One line of a list that speech output plays in a row.
struct VoiceItem {
    // A page id with all bits set marks a pause whose text id is its length in milliseconds.
    static constexpr uint32_t kPausePage = 0xFFFFFFFF;

    uint32_t pageId = 0;
    uint32_t textId = 0;
    VoiceAttachedData data;
    // 0 for a whole text; else where the spoken part starts (the rest after the last reference).
    uint64_t textOffset = 0;
};

// Hands the data of an expanded line over to the lines that replaced it: items [first,
// first + count) of the list. The speech output supplies it; it lies above this library.
using VoiceTimingDistribution =
    std::function<void(std::vector<VoiceItem>& items, size_t first, size_t count, VoiceAttachedData& data,
                       uint32_t variantIndex)>;

// Expands, in place, every line whose text refers to other texts ({page,id}, {,id} on the
// line's own page, {n} the n-th line after it) into one line per referenced text, and the
// referenced lines in turn; a spoken rest after the last reference becomes a line of its
// own. Positional arguments are used up. Invalid references and missing texts are logged
// once per run; an expansion that does not settle within 16 rounds is stopped with a line.
// Without a distribution the data stays on the first line of its range.
void ConvertFormatVoiceVector(const TextDB& db, std::vector<VoiceItem>& items, uint32_t variantIndex,
                              const VoiceTimingDistribution& distribute = {});
