// zynlib/text/stringutil.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Byte-wise text helpers on engine strings and text views: case, comparison, building
// from pieces, numbers as text, control-character escapes and file extensions. They
// treat UTF-8 as bytes; character-aware work is in zynlib/textencoding.h. The name hash
// is in zynlib/hashstring.h.
namespace ZynLib {

// ASCII letters change case; every other byte, UTF-8 included, stays as it is. The result
// does not depend on the process's locale, so hashes of lower-cased names are stable.
std::string& ToLower(std::string& text);
std::string& ToUpper(std::string& text);

// Same length and equal bytes after lower-casing ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);
// True for an empty suffix; false when the text is shorter than the suffix.
bool EndsWith(std::string_view text, std::string_view suffix);

// A piece without a pointer (a default-constructed view) marks a slot in
// StringReplacePieces. An empty literal ("") is a piece, not a slot.
inline constexpr std::string_view kPieceSlot{};

// Appends the pieces in order with at most one allocation (capacity grows to the larger of
// twice the old capacity and the total, at least 30). Pieces may point into `text`.
void StringAppendPieces(std::string& text, const std::string_view* pieces, size_t count);
// Appends the pieces, filling each slot with the next argument in order: an argument
// without a pointer fills its slot with nothing, slots after the last argument stay
// empty, and arguments beyond the last slot are dropped. At most one allocation.
// Example: {"id=", slot, "&x=", slot} with {"7", "8"} appends "id=7&x=8".
void StringReplacePieces(std::string& text, const std::string_view* pieces, size_t count,
                         const std::string_view* arguments, size_t argumentCount);

// "0x" and the lower-case hexadecimal digits without leading zeros ("0x0", "0x1f").
std::string FormatHexID(uint64_t value);
// The same framed in brackets: "[0x1f]".
std::string FormatHexIDInto(uint64_t value);

// Decimal text, "-" for negative values, no grouping.
std::string ToString(int32_t value);
std::string ToString(int64_t value);
std::string ToString(uint32_t value);
std::string ToString(uint64_t value);

// Decodes the escapes "[\0" + octal + "]" that XML attribute values of saved games and
// online data use for the bytes 1 to 32, and for the bytes 128 to 255 that are no part of
// a character XML can carry; "[\00...]" is the escape of a literal "[\0...]",
// and "[\00]" alone that of a bare "[\0" (one followed by a control character before its
// "]", which no group could carry). Any sequence that does not decode is copied unchanged.
// A null text gives "".
std::string UnescapeControlCharacters(const char* text);
// The byte (1 to 32 or 128 to 255) that the group "[\0" + digits up to the ']' at `close` stands for, or 0
// when it stands for itself; `digits` points into a zero-terminated text. The one test of
// the decoder and of the writer that must keep literal groups from decoding.
int EscapedGroupValue(const char* digits, const char* close);

// Cuts `path` at the last "." of its file name (if any) and appends "." and the
// extension. A dot in a folder name does not count: "a.b/c" with "gz" gives "a.b/c.gz".
void ReplaceExtension(std::string& path, std::string_view extension);
// A copy of `path` with ReplaceExtension applied.
std::string WithExtension(std::string_view path, std::string_view extension);
// From the last "." of the file name to the end, dot included, lower-cased; "" when the
// file name has no dot (folder names do not count, slash or backslash alike).
std::string GetExtension(std::string_view path);

}  // namespace ZynLib
