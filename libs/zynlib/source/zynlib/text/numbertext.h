// zynlib/text/numbertext.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reading numbers from one field of a data file, setting or command line, and writing
// floating values as text. The parsers never log and never allocate.
namespace ZynLib {

// Field syntax of every parser: blanks (tab, line feed, carriage return, space) are
// ignored anywhere, also between digits; "/" starts a comment up to the line end; a
// field starting with "#" is empty (0 without error, skipped up to and past the
// terminator); "%" switches to binary; "0x" switches to hexadecimal when the radix is 0.
//
// Integer parsers. text: zero-terminated, may be null. radix: 0 automatic, 2, 8, 10 or
// 16; any other value reads decimal. terminator: the byte that ends the field (0 for a
// whole text). end: when given, set after the terminator on success (at the zero byte when
// the terminator is 0 or the text ended), at the offending byte on a syntax error, at the
// terminator for a field without digits; untouched for a null text. error: when given,
// set to true on failure and never cleared, so one flag can collect a whole list.
// Results:
// - a syntax error or a null text gives `defaultValue`;
// - an empty field or one without digits gives 0 with the error flag;
// - "#" gives 0 without the error flag;
// - a value outside the result's range is a syntax error at the digit that leaves it.
// Decimal texts must fit the result's range; hexadecimal, octal and binary texts are bit
// patterns of the result's width ("0xFFFFFFFF" reads -1 as int32). A sign is only allowed
// in decimal; the unsigned parsers accept "+" and refuse "-".
int16_t ParseInt16(const char* text, int radix = 0, char terminator = ';', const char** end = nullptr,
                   bool* error = nullptr, int16_t defaultValue = 0);
int32_t ParseInt32(const char* text, int radix = 0, char terminator = ';', const char** end = nullptr,
                   bool* error = nullptr, int32_t defaultValue = 0);
int64_t ParseInt64(const char* text, int radix = 0, char terminator = ';', const char** end = nullptr,
                   bool* error = nullptr, int64_t defaultValue = 0);
uint16_t ParseUInt16(const char* text, int radix = 0, char terminator = ';', const char** end = nullptr,
                     bool* error = nullptr, uint16_t defaultValue = 0);
uint32_t ParseUInt32(const char* text, int radix = 0, char terminator = ';', const char** end = nullptr,
                     bool* error = nullptr, uint32_t defaultValue = 0);

// Floating parsers: decimal only, with an optional leading "-" (a "+" is an error), one
// point and an exponent "e"/"E" read as a decimal int32 up to the terminator, after which
// nothing more is read. Failures and the end pointer as for the integer parsers.
float ParseFloat(const char* text, char terminator = ';', const char** end = nullptr, bool* error = nullptr,
                 float defaultValue = 0.0f);
double ParseDouble(const char* text, char terminator = ';', const char** end = nullptr, bool* error = nullptr,
                   double defaultValue = 0.0);

// Plain numbers of the standard form (no blanks, comments or "#"/"%" forms), for the
// game's own fields that are no field list. Reads `text` in `radix` (2 to 36, no "0x");
// with `used` null the number must fill the whole text, with it a leading number is
// enough and `used` receives its length. False (value untouched) for a text that is no
// number or one outside T's range.
template <class T>
[[nodiscard]] bool ReadNumber(std::string_view text, T& value, int radix = 10, size_t* used = nullptr);
extern template bool ReadNumber<int32_t>(std::string_view, int32_t&, int, size_t*);
extern template bool ReadNumber<int64_t>(std::string_view, int64_t&, int, size_t*);
extern template bool ReadNumber<uint64_t>(std::string_view, uint64_t&, int, size_t*);

// Lax leading reads of the C library's form, kept for the stored fields that have always
// been read this way (saved games, logbooks): leading white space and a sign are taken,
// whatever follows the number is ignored, and a text without digits reads 0 with `end`
// at `text`. A value out of range gives the nearest limit and sets *overflow (when given).
int64_t ReadLeadingInt64(const char* text, int radix = 10, const char** end = nullptr, bool* overflow = nullptr);
uint64_t ReadLeadingUInt64(const char* text, int radix = 10, const char** end = nullptr, bool* overflow = nullptr);
double ReadLeadingDouble(const char* text, const char** end = nullptr, bool* overflow = nullptr);

// Precision for the automatic rule of the formatters: six significant digits below 1000,
// otherwise every integer digit and three decimals.
inline constexpr unsigned kAutoPrecision = ~0u;

// The general ("%g"-like) text with `precision` decimals after the point: trailing zeros
// and a trailing point are dropped, and exponent notation is used for very small or very
// large values. Precisions from 100 up select the automatic rule. A float is widened to
// double first, so it shows its binary value (0.1f with precision 8 gives 0.100000001).
std::string FloatToString(unsigned precision, float value);
std::string DoubleToString(unsigned precision, double value);

// Splits a text into the fields between delimiters, without copying. Does not own the text.
class StringTokenizer {
public:
    // skipEmpty: fields of no bytes (two delimiters in a row, a leading or trailing
    // delimiter, an empty text) are not returned.
    StringTokenizer(std::string_view text, char delimiter, bool skipEmpty = false)
        : text_(text), delimiter_(delimiter), skipEmpty_(skipEmpty) {}

    // The next field as a view into the text; false when there is none. Without skipEmpty,
    // "a;;b;" gives "a", "", "b", "" and then false; with it "a", "b" and then false.
    [[nodiscard]] bool Next(std::string_view& token);

    // Byte index where the next field starts (past the end once exhausted).
    size_t GetPosition() const { return position_; }

private:
    std::string_view text_;
    size_t position_ = 0;
    char delimiter_;
    bool skipEmpty_;
};

// Whether the text is digits, optionally after one leading "-". A lone "-" is not.
bool IsIntegerText(std::string_view text);
// As IsIntegerText, but the bytes after the first may also include one "." in all
// ("1.5" and "-." pass; "1.2.3" and ".5" do not).
bool IsNumberText(std::string_view text);

}  // namespace ZynLib
