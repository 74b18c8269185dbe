// zynlib/text/tokenreader.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small text helpers of the data importers and the file layer that the string utilities do
// not cover: reading list tokens, unsigned numbers with digit groups, stepping back over a
// UTF-8 character, file-name checks and the system's error text.
namespace ZynLib {

// Reads one token of a delimited list into `result` (emptied first) and returns it.
// The delimiter ends the token and `end` is set just past it; at the terminating zero
// `end` is set on the zero. Tab, line feed and carriage return are dropped; blanks are
// dropped with `skipBlanks`, kept without it; "/" drops everything up to the next line
// feed. The delimiter test comes first, so a line-feed delimiter still ends the token.
// Importers read "a; b ;c" token by token with skipBlanks and ';'. A delimiter of 0 is
// the end of the text. A null text gives an empty token, sets `end` to null and sets
// `nullInput` when given; `nullInput` is never cleared, so one flag can watch a series.
std::string& ReadToken(std::string& result, const char* text, bool skipBlanks, char delimiter,
                       const char** end = nullptr, bool* nullInput = nullptr);

// Writes `value` into `result` (replacing it) and returns it. Base 10: the decimal digits,
// grouped by three from the right with `separator` between the groups when one is given
// (1234567 with "," gives "1,234,567"; 999 gives "999"). Base 8: "\0" and the octal digits,
// the escape form of saved texts (8 gives "\010"). Any other base: "0x" and lower-case
// hexadecimal digits.
std::string& FormatUnsigned(std::string& result, uint64_t value, unsigned base, const char* separator);

// The byte index at which the UTF-8 character ending at min(length, position) begins;
// 0 for position 0. Continuation bytes are stepped over back to index 1; the byte at index
// 0 is taken as a start whatever it is. A null text is reported and gives 0.
size_t UTF8PreviousCharStart(size_t length, const char* text, size_t position);

// `path` cut at its last "." (dot and all after it removed); unchanged without a dot.
// A dot in a folder name counts too: "a.b/c" gives "a".
std::string StripExtension(std::string path);

// Whether `name` is non-empty, does not begin with "." and holds only ASCII letters,
// digits, blanks, "-", "." and "_". Separators and drive colons are refused, so the name
// stays inside the folder it is meant for.
bool IsValidFileName(std::string_view name);

// The system's text for an errno value. Thread-safe.
std::string ErrorText(int error);

}  // namespace ZynLib
