// zynlib/text/textencoding.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Conversion between UTF-8 text and 32-bit code points, one character at a time. The
// converters never fail: a sequence or code point that cannot be converted is logged and
// becomes '#', and the work goes on.
namespace ZynLib {

inline constexpr uint32_t kReplacementChar = '#';

// The ill-formed sequences met in one text: the first one's message and how many there
// were, so that a text logs one line however many bad bytes it holds.
struct BadSequenceNote {
    uint32_t count = 0;
    char first[96] = {};
};

// Decodes one UTF-8 sequence of zero-terminated text into `codePoint` and returns the
// byte after it. Never reads past a zero byte: a bad byte stops the sequence, which gives
// '#' and advances one byte (an overlong, surrogate or out-of-range sequence advances its
// full length). A bad sequence is logged; walk whole texts with UTF8Reader or ToUpperUTF8,
// which log one line per text.
const char* UTF8ToUTF32Char(const char* text, uint32_t& codePoint);

// The length (1 to 4) of the well-formed UTF-8 sequence at `p`, with its code point; 0 when
// the bytes there are ill-formed or cut by `end` (nothing at or past `end` is read). Logs
// nothing: for writers that keep a bad byte in an escaped form of their own.
size_t WellFormedUTF8Length(const char* p, const char* end, uint32_t& codePoint);

// Writes the UTF-8 sequence of `codePoint` and a zero byte into `out`, which must hold at
// least 5 bytes; returns the sequence's length (1 to 4). Code points above U+10FFFF give "#".
size_t UTF32ToUTF8Char(uint32_t codePoint, char* out);

// Walks the code points of a UTF-8 range; belongs to one caller. The range need not be
// zero-terminated: no byte at or past `end` is read, and a sequence cut by the end
// decodes as a bad sequence. Bad sequences are logged in one line, with their count, when
// the walk reaches the end of the range.
class UTF8Reader {
public:
    UTF8Reader() = default;
    UTF8Reader(const char* begin, const char* end) : position_(begin), end_(end) {}

    // The next code point, or 0 when the position is null or at the end (the position
    // then stays where it is).
    uint32_t Next();

    const char* GetPosition() const { return position_; }
    const char* GetEnd() const { return end_; }

private:
    const char* position_ = nullptr;
    const char* end_ = nullptr;
    BadSequenceNote badSequences_;
};

// The text with every character replaced by its simple uppercase mapping (Unicode 6.1,
// one character to one; sharp s stays). Bad sequences become '#' and are logged in one
// line with their count. A null text gives "".
std::string ToUpperUTF8(const char* text);

}  // namespace ZynLib
