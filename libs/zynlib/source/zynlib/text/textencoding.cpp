// zynlib/text/textencoding.cpp
#include "zynlib/text/textencoding.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "zynlib/core/debuglog.h"

namespace ZynLib {
namespace {

constexpr const char* kDecoderName = "UTF8ToUTF32Char";
constexpr const char* kEncoderName = "UTF32ToUTF8Char";

bool IsContinuation(unsigned byte) { return (byte & 0xC0) == 0x80; }

// Keeps the first ill-formed sequence's message and counts them all, so that a text full
// of bad bytes logs one line instead of one per byte.
void NoteBadSequence(BadSequenceNote& note, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NoteBadSequence(BadSequenceNote& note, const char* format, ...) {
    if (note.count++ != 0)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(note.first, sizeof(note.first), format, arguments);
    va_end(arguments);
}

// Logs what `note` collected for one text, then clears it.
void ReportBadSequences(BadSequenceNote& note) {
    if (note.count == 1)
        Debug::Error("%s", note.first);
    else if (note.count > 1)
        Debug::Error("%s (first of %u ill-formed sequences in this text, each replaced by '#')", note.first,
                     note.count);
    note.count = 0;
}

// One sequence at `p`. `limit` bounds a range that need not be zero-terminated (null for
// zero-terminated text); a byte at or past it reads as the zero that ends the text, so a
// sequence cut by the limit is bad and nothing past the limit is touched.
const unsigned char* Decode(const unsigned char* p, const unsigned char* limit, uint32_t& codePoint,
                            BadSequenceNote& note) {
    const auto byteAt = [limit](const unsigned char* q) -> unsigned { return (limit && q >= limit) ? 0u : *q; };
    const unsigned b0 = byteAt(p);
    if (b0 < 0x80) {
        codePoint = b0;
        return p + 1;
    }
    codePoint = kReplacementChar;
    if (b0 <= 0xBF || b0 >= 0xF8) {
        NoteBadSequence(note, "[%s] Illegal 1st byte in sequence %02x", kDecoderName, b0);
        return p + 1;
    }

    const unsigned b1 = byteAt(p + 1);
    if (b0 <= 0xDF) {
        if (!IsContinuation(b1)) {
            NoteBadSequence(note, "[%s] Illegal 2nd byte in 2-byte sequence %02x-%02x", kDecoderName, b0, b1);
            return p + 1;
        }
        const uint32_t cp = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
        if (cp <= 0x7F)
            NoteBadSequence(note, "[%s] Illegal 2-byte sequence %02x-%02x, encoding code point %x", kDecoderName, b0,
                            b1, cp);
        else
            codePoint = cp;
        return p + 2;
    }

    if (b0 <= 0xEF) {
        if (!IsContinuation(b1)) {
            NoteBadSequence(note, "[%s] Illegal 2nd byte in 3-byte sequence %02x-%02x", kDecoderName, b0, b1);
            return p + 1;
        }
        const unsigned b2 = byteAt(p + 2);
        if (!IsContinuation(b2)) {
            NoteBadSequence(note, "[%s] Illegal 3rd byte in 3-byte sequence %02x-%02x-%02x", kDecoderName, b0, b1,
                            b2);
            return p + 1;
        }
        const uint32_t cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        // Surrogates are halves of UTF-16 pairs, never characters: encoded on their own
        // they are as ill-formed as an overlong form.
        if (cp <= 0x7FF || (cp >= 0xD800 && cp <= 0xDFFF))
            NoteBadSequence(note, "[%s] Illegal 3-byte sequence %02x-%02x-%02x, encoding code point %x", kDecoderName,
                            b0, b1, b2, cp);
        else
            codePoint = cp;
        return p + 3;
    }

    if (!IsContinuation(b1)) {
        NoteBadSequence(note, "[%s] Illegal 2nd byte in 4-byte sequence %02x-%02x", kDecoderName, b0, b1);
        return p + 1;
    }
    const unsigned b2 = byteAt(p + 2);
    if (!IsContinuation(b2)) {
        NoteBadSequence(note, "[%s] Illegal 3rd byte in 4-byte sequence %02x-%02x-%02x", kDecoderName, b0, b1, b2);
        return p + 1;
    }
    const unsigned b3 = byteAt(p + 3);
    if (!IsContinuation(b3)) {
        NoteBadSequence(note, "[%s] Illegal 4th byte in 4-byte sequence %02x-%02x-%02x-%02x", kDecoderName, b0, b1,
                        b2, b3);
        return p + 1;
    }
    const uint32_t cp = ((b0 & 0x07u) << 18) | ((b1 & 0x3Fu) << 12) | ((b2 & 0x3Fu) << 6) | (b3 & 0x3Fu);
    if (cp < 0x10000 || cp > 0x10FFFF)
        NoteBadSequence(note, "[%s] Illegal 4-byte sequence %02x-%02x-%02x-%02x, encoding code point %x", kDecoderName,
                        b0, b1, b2, b3, cp);
    else
        codePoint = cp;
    return p + 4;
}

// Code points first..last whose distance from first is a multiple of step map to c + delta.
struct UpperRange {
    uint32_t first;
    uint32_t last;
    uint32_t step;
    int32_t delta;
};

// The simple uppercase mappings of Unicode 6.1 (Simple_Uppercase_Mapping of its character
// database), sorted and not overlapping. Kept at that version on purpose: upper-cased
// texts must come out the same as the ones players and modders already have.
constexpr UpperRange kUpperRanges[] = {
    {0x0061, 0x007A, 1, -32}, {0x00B5, 0x00B5, 1, 743}, {0x00E0, 0x00F6, 1, -32},
    {0x00F8, 0x00FE, 1, -32}, {0x00FF, 0x00FF, 1, 121}, {0x0101, 0x012F, 2, -1},
    {0x0131, 0x0131, 1, -232}, {0x0133, 0x0137, 2, -1}, {0x013A, 0x0148, 2, -1},
    {0x014B, 0x0177, 2, -1}, {0x017A, 0x017E, 2, -1}, {0x017F, 0x017F, 1, -300},
    {0x0180, 0x0180, 1, 195}, {0x0183, 0x0185, 2, -1}, {0x0188, 0x018C, 4, -1},
    {0x0192, 0x0192, 1, -1}, {0x0195, 0x0195, 1, 97}, {0x0199, 0x0199, 1, -1},
    {0x019A, 0x019A, 1, 163}, {0x019E, 0x019E, 1, 130}, {0x01A1, 0x01A5, 2, -1},
    {0x01A8, 0x01AD, 5, -1}, {0x01B0, 0x01B4, 4, -1}, {0x01B6, 0x01B9, 3, -1},
    {0x01BD, 0x01BD, 1, -1}, {0x01BF, 0x01BF, 1, 56}, {0x01C5, 0x01C5, 1, -1},
    {0x01C6, 0x01C6, 1, -2}, {0x01C8, 0x01C8, 1, -1}, {0x01C9, 0x01C9, 1, -2},
    {0x01CB, 0x01CB, 1, -1}, {0x01CC, 0x01CC, 1, -2}, {0x01CE, 0x01DC, 2, -1},
    {0x01DD, 0x01DD, 1, -79}, {0x01DF, 0x01EF, 2, -1}, {0x01F2, 0x01F2, 1, -1},
    {0x01F3, 0x01F3, 1, -2}, {0x01F5, 0x01F9, 4, -1}, {0x01FB, 0x021F, 2, -1},
    {0x0223, 0x0233, 2, -1}, {0x023C, 0x023C, 1, -1}, {0x023F, 0x0240, 1, 10815},
    {0x0242, 0x0247, 5, -1}, {0x0249, 0x024F, 2, -1}, {0x0250, 0x0250, 1, 10783},
    {0x0251, 0x0251, 1, 10780}, {0x0252, 0x0252, 1, 10782}, {0x0253, 0x0253, 1, -210},
    {0x0254, 0x0254, 1, -206}, {0x0256, 0x0257, 1, -205}, {0x0259, 0x0259, 1, -202},
    {0x025B, 0x025B, 1, -203}, {0x0260, 0x0260, 1, -205}, {0x0263, 0x0263, 1, -207},
    {0x0265, 0x0265, 1, 42280}, {0x0266, 0x0266, 1, 42308}, {0x0268, 0x0268, 1, -209},
    {0x0269, 0x0269, 1, -211}, {0x026B, 0x026B, 1, 10743}, {0x026F, 0x026F, 1, -211},
    {0x0271, 0x0271, 1, 10749}, {0x0272, 0x0272, 1, -213}, {0x0275, 0x0275, 1, -214},
    {0x027D, 0x027D, 1, 10727}, {0x0280, 0x0283, 3, -218}, {0x0288, 0x0288, 1, -218},
    {0x0289, 0x0289, 1, -69}, {0x028A, 0x028B, 1, -217}, {0x028C, 0x028C, 1, -71},
    {0x0292, 0x0292, 1, -219}, {0x0345, 0x0345, 1, 84}, {0x0371, 0x0373, 2, -1},
    {0x0377, 0x0377, 1, -1}, {0x037B, 0x037D, 1, 130}, {0x03AC, 0x03AC, 1, -38},
    {0x03AD, 0x03AF, 1, -37}, {0x03B1, 0x03C1, 1, -32}, {0x03C2, 0x03C2, 1, -31},
    {0x03C3, 0x03CB, 1, -32}, {0x03CC, 0x03CC, 1, -64}, {0x03CD, 0x03CE, 1, -63},
    {0x03D0, 0x03D0, 1, -62}, {0x03D1, 0x03D1, 1, -57}, {0x03D5, 0x03D5, 1, -47},
    {0x03D6, 0x03D6, 1, -54}, {0x03D7, 0x03D7, 1, -8}, {0x03D9, 0x03EF, 2, -1},
    {0x03F0, 0x03F0, 1, -86}, {0x03F1, 0x03F1, 1, -80}, {0x03F2, 0x03F2, 1, 7},
    {0x03F5, 0x03F5, 1, -96}, {0x03F8, 0x03FB, 3, -1}, {0x0430, 0x044F, 1, -32},
    {0x0450, 0x045F, 1, -80}, {0x0461, 0x0481, 2, -1}, {0x048B, 0x04BF, 2, -1},
    {0x04C2, 0x04CE, 2, -1}, {0x04CF, 0x04CF, 1, -15}, {0x04D1, 0x0527, 2, -1},
    {0x0561, 0x0586, 1, -48}, {0x1D79, 0x1D79, 1, 35332}, {0x1D7D, 0x1D7D, 1, 3814},
    {0x1E01, 0x1E95, 2, -1}, {0x1E9B, 0x1E9B, 1, -59}, {0x1EA1, 0x1EFF, 2, -1},
    {0x1F00, 0x1F07, 1, 8}, {0x1F10, 0x1F15, 1, 8}, {0x1F20, 0x1F27, 1, 8},
    {0x1F30, 0x1F37, 1, 8}, {0x1F40, 0x1F45, 1, 8}, {0x1F51, 0x1F57, 2, 8},
    {0x1F60, 0x1F67, 1, 8}, {0x1F70, 0x1F71, 1, 74}, {0x1F72, 0x1F75, 1, 86},
    {0x1F76, 0x1F77, 1, 100}, {0x1F78, 0x1F79, 1, 128}, {0x1F7A, 0x1F7B, 1, 112},
    {0x1F7C, 0x1F7D, 1, 126}, {0x1F80, 0x1F87, 1, 8}, {0x1F90, 0x1F97, 1, 8},
    {0x1FA0, 0x1FA7, 1, 8}, {0x1FB0, 0x1FB1, 1, 8}, {0x1FB3, 0x1FB3, 1, 9},
    {0x1FBE, 0x1FBE, 1, -7205}, {0x1FC3, 0x1FC3, 1, 9}, {0x1FD0, 0x1FD1, 1, 8},
    {0x1FE0, 0x1FE1, 1, 8}, {0x1FE5, 0x1FE5, 1, 7}, {0x1FF3, 0x1FF3, 1, 9},
    {0x214E, 0x214E, 1, -28}, {0x2170, 0x217F, 1, -16}, {0x2184, 0x2184, 1, -1},
    {0x24D0, 0x24E9, 1, -26}, {0x2C30, 0x2C5E, 1, -48}, {0x2C61, 0x2C61, 1, -1},
    {0x2C65, 0x2C65, 1, -10795}, {0x2C66, 0x2C66, 1, -10792}, {0x2C68, 0x2C6C, 2, -1},
    {0x2C73, 0x2C76, 3, -1}, {0x2C81, 0x2CE3, 2, -1}, {0x2CEC, 0x2CEE, 2, -1},
    {0x2CF3, 0x2CF3, 1, -1}, {0x2D00, 0x2D25, 1, -7264}, {0x2D27, 0x2D2D, 6, -7264},
    {0xA641, 0xA66D, 2, -1}, {0xA681, 0xA697, 2, -1}, {0xA723, 0xA72F, 2, -1},
    {0xA733, 0xA76F, 2, -1}, {0xA77A, 0xA77C, 2, -1}, {0xA77F, 0xA787, 2, -1},
    {0xA78C, 0xA791, 5, -1}, {0xA793, 0xA7A1, 14, -1}, {0xA7A3, 0xA7A9, 2, -1},
    {0xFF41, 0xFF5A, 1, -32}, {0x10428, 0x1044F, 1, -40},
};
static_assert(std::size(kUpperRanges) == 155);

uint32_t ToUpperCodePoint(uint32_t c) {
    const auto* row = std::lower_bound(std::begin(kUpperRanges), std::end(kUpperRanges), c,
                                       [](const UpperRange& range, uint32_t value) { return range.last < value; });
    if (row == std::end(kUpperRanges) || c < row->first || (c - row->first) % row->step != 0)
        return c;
    return static_cast<uint32_t>(static_cast<int32_t>(c) + row->delta);
}

}  // namespace

const char* UTF8ToUTF32Char(const char* text, uint32_t& codePoint) {
    BadSequenceNote note;
    const auto* next = Decode(reinterpret_cast<const unsigned char*>(text), nullptr, codePoint, note);
    ReportBadSequences(note);
    return reinterpret_cast<const char*>(next);
}

size_t WellFormedUTF8Length(const char* p, const char* end, uint32_t& codePoint) {
    if (p >= end)
        return 0;
    BadSequenceNote note;
    const auto* begin = reinterpret_cast<const unsigned char*>(p);
    const auto* next = Decode(begin, reinterpret_cast<const unsigned char*>(end), codePoint, note);
    return note.count == 0 ? static_cast<size_t>(next - begin) : 0;
}

size_t UTF32ToUTF8Char(uint32_t codePoint, char* out) {
    auto* o = reinterpret_cast<unsigned char*>(out);
    size_t length;
    if (codePoint < 0x80) {
        o[0] = static_cast<unsigned char>(codePoint);
        length = 1;
    } else if (codePoint < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        length = 2;
    } else if (codePoint < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        length = 3;
    } else if (codePoint <= 0x10FFFF) {
        o[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
        o[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        length = 4;
    } else {
        Debug::Error("[%s] Invalid Unicode code point %x", kEncoderName, codePoint);
        o[0] = static_cast<unsigned char>(kReplacementChar);
        length = 1;
    }
    o[length] = 0;
    return length;
}

uint32_t UTF8Reader::Next() {
    if (!position_ || position_ >= end_)
        return 0;
    uint32_t codePoint;
    position_ = reinterpret_cast<const char*>(Decode(reinterpret_cast<const unsigned char*>(position_),
                                                     reinterpret_cast<const unsigned char*>(end_), codePoint,
                                                     badSequences_));
    if (position_ >= end_)
        ReportBadSequences(badSequences_);
    return codePoint;
}

std::string ToUpperUTF8(const char* text) {
    std::string result;
    if (!text)
        return result;
    result.reserve(std::strlen(text));
    char bytes[5];
    BadSequenceNote note;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t codePoint;
        p = Decode(p, nullptr, codePoint, note);
        result.append(bytes, UTF32ToUTF8Char(ToUpperCodePoint(codePoint), bytes));
    }
    ReportBadSequences(note);
    return result;
}

}  // namespace ZynLib
