// gamelib/textdb.h
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/containers/poolmap.h"
#include "zynlib/containers/smallvector.h"
#include "zynlib/core/singleton.h"

// One stored form of a text. Texts are length-counted UTF-8; a stored text never holds a NUL.
struct TextVariant {
    std::string text;
    // On voice pages: the first variant of the entry with the same bytes, so equal variants
    // share one recording.
    uint32_t voiceIndex = 0;
};

// 1 variant (a text without variant sections) or 16 (one per variant index); the usual
// single variant lives inside the entry.
using TextEntry = ZynLib::SmallVector<TextVariant, 1>;

// Bits of a variant index; a set bit means female.
namespace TextVariantBit {
inline constexpr uint32_t Player = 1;
inline constexpr uint32_t Speaker = 2;
inline constexpr uint32_t SpokenTo = 4;
inline constexpr uint32_t ThirdPerson = 8;
inline constexpr uint32_t Count = 16;   // variants of an entry with variant sections
}  // namespace TextVariantBit

// One page of numbered texts.
struct TextPageTable {
    uint32_t pageId = 0;
    ZynTL::poolmap<uint32_t, TextEntry> texts;   // iterated in ascending text id
    bool isVoice = false;
};

// All texts of the current language, addressed by (page id, text id), with the reference
// resolution that reading a text applies. One per process: the game client creates it, sets
// its language and fills it before any game library loads; afterwards the pages are
// read-only and every thread reads them without locks. Only the variant bits change later.
class TextDB : public ZynLib::Singleton<TextDB> {
public:
    // Nesting limit of references inside texts.
    static constexpr uint32_t kMaxDepth = 16;
    // What one top-level resolution may produce: references that fan out (a text naming
    // another text several times, down to the depth limit) grow as k^16, so the result is
    // cut at these bounds instead.
    static constexpr size_t kMaxResolvedBytes = 64 * 1024;
    static constexpr uint32_t kMaxSubstitutions = 4096;

    uint32_t languageId = 0;
    bool useFallbackText = false;
    bool warnOnFallbackText = false;
    bool highlightFallbackText = true;
    ZynTL::poolmap<uint32_t, TextPageTable> pages;

    // ORed into every variant index; bit 0 set when the player character is female. Written
    // at game start and load on the game thread, read by every thread that reads texts.
    uint32_t GetVariantBits() const { return variantBits_.load(std::memory_order_relaxed); }
    void SetVariantBits(uint32_t bits) { variantBits_.store(bits, std::memory_order_relaxed); }

    // --- lookups: pointers into the database, valid until it is destroyed -----------------

    // The page, or null; a missing page is logged with the source suffix unless quiet.
    const TextPageTable* GetTextPage(uint32_t pageId, const char* sourceName = nullptr, uint64_t sourceValue = 0,
                                     bool quiet = false, size_t fallbackLength = 0,
                                     const char* fallbackText = nullptr) const;
    // The variant chosen by (variantIndex | variant bits), the first one when the entry has
    // fewer; null when the page or text is missing (each reported once unless quiet).
    const TextVariant* GetText(uint32_t pageId, uint32_t textId, const char* sourceName = nullptr,
                               uint64_t sourceValue = 0, bool quiet = false, uint32_t variantIndex = 0,
                               size_t fallbackLength = 0, const char* fallbackText = nullptr) const;
    // GetText, quiet and without a source.
    const TextVariant* FindText(uint32_t pageId, uint32_t textId, uint32_t variantIndex = 0) const {
        return GetText(pageId, textId, nullptr, 0, true, variantIndex);
    }
    // The text of variant 0 (or the player's) as a view, empty when missing (logged).
    std::string_view GetTextView(uint32_t pageId, uint32_t textId) const;
    // What the missing-page and missing-text messages append: the fallback text, then the
    // source file and line, or the (page, text) of the text that held the reference. The
    // source value is a line in its low half with a name, else page (low) and text (high).
    static std::string MakeSourceSuffix(const char* sourceName, uint64_t sourceValue, size_t fallbackLength,
                                        const char* fallbackText);
    // Appends the page's text ids in [first, last] (every step-th id when step >= 2) in
    // ascending order, emptying the list first when asked. False when the page is missing.
    bool GetTextIDsInRange(std::vector<uint32_t>& ids, uint32_t pageId, uint32_t firstId, uint32_t lastId,
                           uint32_t step, const char* sourceName = nullptr, bool quiet = false,
                           bool clear = true) const;
    // The text from `offset` on, leading newlines skipped, the others made spaces; empty when
    // the text is missing or the offset is not inside it.
    std::string GetTextSingleLine(uint32_t pageId, uint32_t textId, size_t offset, uint32_t variantIndex = 0) const;
    // Localised punctuation of page 1001, with fixed defaults when missing.
    const char* GetDecimalSeparator() const;
    const char* GetThousandsSeparator() const;
    const char* GetColonText() const;

    // --- reading with references resolved --------------------------------------------------

    // The text with every {page,id} reference replaced by the referenced text, resolved in
    // turn; see ResolveInto for the rules. The source names the text's origin in messages.
    std::string ResolveReferences(std::string_view text, const char* sourceName, uint64_t sourceValue, bool quiet,
                                  uint32_t variantIndex, uint32_t depth) const;
    std::string ResolveText(std::string_view text, const char* sourceName, bool quiet = false,
                            uint32_t variantIndex = 0) const {
        return ResolveReferences(text, sourceName, 0, quiet, variantIndex, 0);
    }
    // The text of (page, id) resolved; else the fallback text when the database uses
    // fallback texts (highlighted when asked); else the marker "=ReadText<page>-<id>=".
    std::string ReadResolvedText(uint32_t pageId, uint32_t textId, const char* sourceName = nullptr,
                                 uint64_t sourceValue = 0, bool quiet = false, uint32_t variantIndex = 0,
                                 size_t fallbackLength = 0, const char* fallbackText = nullptr,
                                 uint32_t depth = 0) const;
    // ReadResolvedText into `out`, quiet unless a fallback text is given and used and
    // warnings on fallback texts are on. True for a found text, false for the marker; a
    // fallback text counts as found unless warnings on fallback texts are on.
    bool ReadResolvedTextInto(std::string& out, uint32_t pageId, uint32_t textId, uint32_t variantIndex = 0,
                              size_t fallbackLength = 0, const char* fallbackText = nullptr) const;

    // The voice expansion's one-shot messages: true for the first caller of the run only.
    bool ClaimVoiceMissingEntryMessage() const { return voiceMissingEntryOnce_.exchange(false); }
    bool ClaimVoiceInvalidReferenceMessage() const { return voiceInvalidReferenceOnce_.exchange(false); }

private:
    struct Resolution;
    void ResolveInto(Resolution& resolution, std::string_view text, const char* sourceName, uint64_t sourceValue,
                     bool quiet, uint32_t variantIndex, uint32_t depth) const;
    // Returns whether a real text was found (false for the fallback text and the marker).
    bool ReadResolvedInto(Resolution& resolution, uint32_t pageId, uint32_t textId, const char* sourceName,
                          uint64_t sourceValue, bool quiet, uint32_t variantIndex, size_t fallbackLength,
                          const char* fallbackText, uint32_t depth) const;
    const char* GetPunctuation(uint32_t textId, const char* fallback) const;

    std::atomic<uint32_t> variantBits_{0};
    // One-shot messages, once per run (the database lives as long as the run): readers on
    // any thread race for the first report, and exchange lets exactly one of them log it.
    mutable std::atomic<bool> recursionOnce_{true};
    mutable std::atomic<bool> cutOnce_{true};
    mutable std::atomic<bool> voiceMissingEntryOnce_{true};
    mutable std::atomic<bool> voiceInvalidReferenceOnce_{true};
};

// Reads a text id that may be a "|"-separated choice (one id picked at random with the
// calling thread's generator) from `characters` up to `stop` or their end. -1 when the
// chosen number is missing, not a decimal number or beyond 32 signed bits.
int32_t ParseTextIDChoice(std::string_view characters, char stop);
// Whether the whole string (blanks around it allowed) is exactly one {page,id} reference;
// both ids are 0 when it is not.
bool ParseTextReference(std::string_view text, uint32_t& pageId, uint32_t& textId);
// One field of a "#"-separated list from `position` up to `end`: "\h" gives "#", a
// backslash keeps the next character, an unescaped "#" ends the field. The position is left
// just after that "#" (or at `end`).
std::string ReadHashField(std::string_view text, size_t end, size_t& position);
