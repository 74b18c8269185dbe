// zynlib/text/numbertext.cpp
#include "zynlib/text/numbertext.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <type_traits>

namespace ZynLib {
namespace {

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

void SetError(bool* error) {
    if (error)
        *error = true;
}

void SetEnd(const char** end, const char* p) {
    if (end)
        *end = p;
}

// A comment runs to the line feed (not consumed) or the end of the text.
const char* SkipComment(const char* p) {
    while (*p && *p != '\n')
        ++p;
    return p;
}

// A "#" field is empty: skip to the terminator and past it, or to the end of the text.
const char* SkipEmptyField(const char* p, char terminator) {
    while (*p && *p != terminator)
        ++p;
    if (*p && terminator != 0)
        ++p;
    return p;
}

// The byte after a successfully read field.
const char* AfterField(const char* p, char terminator) { return (terminator != 0 && *p == terminator) ? p + 1 : p; }

// The value of `c` as a digit of `radix`, or -1.
int DigitValue(char c, unsigned radix) {
    switch (radix) {
    case 16:
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return -1;
        if (IsDecimalDigit(c))
            return c - '0';
        return (c | 0x20) - 'a' + 10;
    case 8:
        return (c >= '0' && c <= '7') ? c - '0' : -1;
    case 2:
        return (c == '0' || c == '1') ? c - '0' : -1;
    default:
        return IsDecimalDigit(c) ? c - '0' : -1;
    }
}

template <typename T>
T ParseInteger(const char* text, int radixArgument, char terminator, const char** end, bool* error, T defaultValue) {
    using Unsigned = std::make_unsigned_t<T>;
    if (!text) {
        SetError(error);
        return defaultValue;
    }
    const char* p = text;
    if (*p == terminator) {
        SetEnd(end, p);
        SetError(error);
        return 0;
    }

    // Radix 0 is "not decided yet"; anything that is not a known radix reads decimal.
    unsigned radix = 10;
    if (radixArgument == 0 || radixArgument == 2 || radixArgument == 8 || radixArgument == 16)
        radix = static_cast<unsigned>(radixArgument);
    Unsigned value = 0;
    bool signSeen = false;
    bool negative = false;
    bool digitSeen = false;

    const auto syntaxError = [&]() {
        SetEnd(end, p);
        SetError(error);
        return defaultValue;
    };
    // Appends a digit unless the value would leave the result's range. Decimal values must
    // fit the signed range (one more for a negative value); hexadecimal, octal and binary
    // texts are bit patterns and may fill the whole width ("0xFFFFFFFF" reads -1 as int32).
    const auto appendDigit = [&](unsigned currentRadix, unsigned digit) {
        Unsigned limit = std::numeric_limits<Unsigned>::max();
        if (std::is_signed_v<T> && currentRadix == 10)
            limit = static_cast<Unsigned>(static_cast<Unsigned>(std::numeric_limits<T>::max()) + (negative ? 1u : 0u));
        if (value > (limit - digit) / currentRadix)
            return false;
        value = static_cast<Unsigned>(value * currentRadix + digit);
        return true;
    };

    for (;;) {
        const char c = *p;
        if (c == 0)
            break;
        if (IsBlank(c)) {
            ++p;
        } else if (c == '/') {
            p = SkipComment(p);
        } else if (c == '#') {
            if (digitSeen)
                return syntaxError();
            SetEnd(end, SkipEmptyField(p, terminator));
            return 0;
        } else if (c == '%') {
            if (digitSeen)
                return syntaxError();
            radix = 2;
            ++p;
        } else if (c == '+' || c == '-') {
            // A minus sign cannot be honoured by an unsigned result: dropping it would turn
            // "-5" into 5 without a word.
            if (digitSeen || signSeen || (c == '-' && !std::is_signed_v<T>))
                return syntaxError();
            signSeen = true;
            negative = c == '-';
            ++p;
        } else if (c == '.') {
            // Whole numbers written with zero decimals ("5.000") are accepted, nothing else.
            ++p;
            while (*p == '0')
                ++p;
            if (*p != terminator && *p != 0)
                return syntaxError();
        } else if (c == '0' && radix == 0) {
            if (p[1] == 'x' || p[1] == 'X') {
                radix = 16;
                p += 2;
            } else {
                radix = 10;
                digitSeen = true;
                ++p;
            }
        } else {
            const int digit = DigitValue(c, radix);
            if (digit < 0)
                return syntaxError();
            if (radix == 0)
                radix = 10;
            else if (radix != 10 && signSeen)
                return syntaxError();
            if (!appendDigit(radix, static_cast<unsigned>(digit)))
                return syntaxError();
            digitSeen = true;
            ++p;
        }
        if (*p == terminator)
            break;
    }

    if (!digitSeen) {
        SetEnd(end, p);
        SetError(error);
        return 0;
    }
    SetEnd(end, AfterField(p, terminator));
    if constexpr (std::is_signed_v<T>) {
        if (negative)
            value = static_cast<Unsigned>(0u - value);
    }
    return static_cast<T>(value);
}

double ParseFloating(const char* text, char terminator, const char** end, bool* error, double defaultValue) {
    if (!text) {
        SetError(error);
        return defaultValue;
    }
    const char* p = text;
    if (*p == terminator) {
        SetEnd(end, p);
        SetError(error);
        return 0.0;
    }

    double sum = 0.0;
    double scale = 0.0;
    // Kept apart from scale, which underflows to 0 after a few hundred decimals.
    bool pointSeen = false;
    bool negative = false;
    bool digitSeen = false;

    const auto syntaxError = [&]() {
        SetEnd(end, p);
        SetError(error);
        return defaultValue;
    };
    const auto withSign = [&](double v) { return negative ? -v : v; };

    for (;;) {
        const char c = *p;
        if (c == 0)
            break;
        if (IsBlank(c)) {
            ++p;
        } else if (c == '/') {
            p = SkipComment(p);
        } else if (c == '#') {
            if (digitSeen)
                return syntaxError();
            SetEnd(end, SkipEmptyField(p, terminator));
            return 0.0;
        } else if (c == '-') {
            if (digitSeen || negative)
                return syntaxError();
            negative = true;
            ++p;
        } else if (c == '.') {
            if (pointSeen)
                return syntaxError();
            pointSeen = true;
            scale = 1.0;
            ++p;
        } else if (IsDecimalDigit(c)) {
            const int digit = c - '0';
            if (pointSeen) {
                scale /= 10.0;
                sum += digit * scale;
            } else {
                sum = sum * 10.0 + digit;
            }
            digitSeen = true;
            ++p;
        } else if (c == 'e' || c == 'E') {
            if (!digitSeen) {
                SetEnd(end, p);
                SetError(error);
                return 0.0;
            }
            const char* exponentEnd = nullptr;
            bool exponentError = false;
            const int32_t exponent = ParseInt32(p + 1, 10, terminator, &exponentEnd, &exponentError, 0);
            SetEnd(end, exponentEnd);
            if (exponentError) {
                SetError(error);
                return defaultValue;
            }
            // 0 times an overflowing power would be NaN; zero stays zero whatever the exponent.
            if (sum != 0.0)
                sum *= std::pow(10.0, exponent);
            return withSign(sum);
        } else {
            return syntaxError();
        }
        if (*p == terminator)
            break;
    }

    if (!digitSeen) {
        SetEnd(end, p);
        SetError(error);
        return 0.0;
    }
    SetEnd(end, AfterField(p, terminator));
    return withSign(sum);
}

// Significant digits for the general notation: `precision` decimals after the point.
int SignificantDigits(unsigned precision, double value) {
    const double magnitude = std::fabs(value);
    // The logarithm of infinity has no digit count; the general notation then gives "inf".
    if (!std::isfinite(magnitude))
        return 6;
    if (precision >= 100) {
        if (magnitude < 1000.0)
            return 6;
        return static_cast<int>(std::floor(std::log10(magnitude))) + 4;
    }
    if (magnitude >= 1.0)
        return static_cast<int>(precision) + static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    return static_cast<int>(precision) + 1;
}

}  // namespace

int16_t ParseInt16(const char* text, int radix, char terminator, const char** end, bool* error, int16_t defaultValue) {
    return ParseInteger<int16_t>(text, radix, terminator, end, error, defaultValue);
}

int32_t ParseInt32(const char* text, int radix, char terminator, const char** end, bool* error, int32_t defaultValue) {
    return ParseInteger<int32_t>(text, radix, terminator, end, error, defaultValue);
}

int64_t ParseInt64(const char* text, int radix, char terminator, const char** end, bool* error, int64_t defaultValue) {
    return ParseInteger<int64_t>(text, radix, terminator, end, error, defaultValue);
}

uint16_t ParseUInt16(const char* text, int radix, char terminator, const char** end, bool* error,
                     uint16_t defaultValue) {
    return ParseInteger<uint16_t>(text, radix, terminator, end, error, defaultValue);
}

uint32_t ParseUInt32(const char* text, int radix, char terminator, const char** end, bool* error,
                     uint32_t defaultValue) {
    return ParseInteger<uint32_t>(text, radix, terminator, end, error, defaultValue);
}

float ParseFloat(const char* text, char terminator, const char** end, bool* error, float defaultValue) {
    return static_cast<float>(ParseFloating(text, terminator, end, error, defaultValue));
}

double ParseDouble(const char* text, char terminator, const char** end, bool* error, double defaultValue) {
    return ParseFloating(text, terminator, end, error, defaultValue);
}

std::string DoubleToString(unsigned precision, double value) {
    return fmt::format("{:.{}g}", value, SignificantDigits(precision, value));
}

std::string FloatToString(unsigned precision, float value) {
    return DoubleToString(precision, static_cast<double>(value));
}

bool StringTokenizer::Next(std::string_view& token) {
    while (position_ <= text_.size()) {
        const size_t found = text_.find(delimiter_, position_);
        if (found == std::string_view::npos) {
            token = text_.substr(position_);
            position_ = text_.size() + 1;
            return !(skipEmpty_ && token.empty());
        }
        if (found == position_ && skipEmpty_) {
            position_ = found + 1;
            continue;
        }
        token = text_.substr(position_, found - position_);
        position_ = found + 1;
        return true;
    }
    return false;
}

bool IsIntegerText(std::string_view text) {
    if (text.empty() || !(text[0] == '-' || IsDecimalDigit(text[0])) || text == "-")
        return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!IsDecimalDigit(text[i]))
            return false;
    return true;
}

bool IsNumberText(std::string_view text) {
    if (text.empty() || !(text[0] == '-' || IsDecimalDigit(text[0])))
        return false;
    bool pointSeen = false;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '.') {
            if (pointSeen)
                return false;
            pointSeen = true;
        } else if (!IsDecimalDigit(text[i])) {
            return false;
        }
    }
    return true;
}

template <class T>
bool ReadNumber(std::string_view text, T& value, int radix, size_t* used) {
    T read{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read, radix);
    if (error != std::errc())
        return false;
    if (used)
        *used = size_t(end - text.data());
    else if (end != text.data() + text.size())
        return false;
    value = read;
    return true;
}

template bool ReadNumber<int32_t>(std::string_view, int32_t&, int, size_t*);
template bool ReadNumber<int64_t>(std::string_view, int64_t&, int, size_t*);
template bool ReadNumber<uint64_t>(std::string_view, uint64_t&, int, size_t*);

namespace {

// errno is the C library's only overflow report; it is cleared first so that an earlier
// failure elsewhere on this thread is not taken for this read's.
template <class T, class Read>
T ReadLeading(const char* text, const char** end, bool* overflow, Read read) {
    char* stop = nullptr;
    errno = 0;
    const T value = read(text, &stop);
    if (errno == ERANGE && overflow)
        *overflow = true;
    if (end)
        *end = stop;
    return value;
}

}  // namespace

int64_t ReadLeadingInt64(const char* text, int radix, const char** end, bool* overflow) {
    return ReadLeading<int64_t>(text, end, overflow,
                                [radix](const char* t, char** e) { return std::strtoll(t, e, radix); });
}

uint64_t ReadLeadingUInt64(const char* text, int radix, const char** end, bool* overflow) {
    return ReadLeading<uint64_t>(text, end, overflow,
                                 [radix](const char* t, char** e) { return std::strtoull(t, e, radix); });
}

double ReadLeadingDouble(const char* text, const char** end, bool* overflow) {
    return ReadLeading<double>(text, end, overflow, [](const char* t, char** e) { return std::strtod(t, e); });
}

}  // namespace ZynLib
