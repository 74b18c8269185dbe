// zynlib/text/tokenreader.cpp
#include "zynlib/text/tokenreader.h"

#include <fmt/format.h>

#include <cstring>

#include "zynlib/core/debuglog.h"
#include "zynlib/text/stringutil.h"

namespace ZynLib {

std::string& ReadToken(std::string& result, const char* text, bool skipBlanks, char delimiter, const char** end,
                       bool* nullInput) {
    result.clear();
    if (!text) {
        if (nullInput)
            *nullInput = true;
        if (end)
            *end = nullptr;
        return result;
    }
    const char* p = text;
    for (char c = *p; c != '\0'; c = *p) {
        if (c == delimiter) {
            ++p;
            break;
        }
        if ((c == ' ' && skipBlanks) || c == '\t' || c == '\n' || c == '\r') {
            ++p;
        } else if (c == '/') {
            // The line feed itself is left to the loop: it may be the delimiter.
            while (*p != '\0' && *p != '\n')
                ++p;
        } else {
            result.push_back(c);
            ++p;
        }
    }
    if (end)
        *end = p;
    return result;
}

std::string& FormatUnsigned(std::string& result, uint64_t value, unsigned base, const char* separator) {
    if (base == 8) {
        result = fmt::format("\\0{:o}", value);
        return result;
    }
    if (base != 10) {
        result = FormatHexID(value);
        return result;
    }
    const std::string digits = ToString(value);
    if (!separator) {
        result = digits;
        return result;
    }
    const size_t lead = (digits.size() - 1) % 3 + 1;
    result.assign(digits, 0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        result += separator;
        result.append(digits, i, 3);
    }
    return result;
}

size_t UTF8PreviousCharStart(size_t length, const char* text, size_t position) {
    size_t i = position < length ? position : length;
    if (i == 0)
        return 0;
    if (!text) {
        Debug::Error("UTF8PreviousCharStart(): no text");
        return 0;
    }
    while (i > 1 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80)
        --i;
    return i - 1;
}

std::string StripExtension(std::string path) {
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(dot);
    return path;
}

bool IsValidFileName(std::string_view name) {
    if (name.empty() || name.front() == '.')
        return false;
    for (const char c : name) {
        // Spelled out rather than isalnum(): the answer must not depend on the locale.
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                             c == '-' || c == '.' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

std::string ErrorText(int error) {
    char buffer[256];
    // The GNU form: it answers a pointer to the text, which may or may not be the buffer.
    return std::string(strerror_r(error, buffer, sizeof(buffer)));
}

}  // namespace ZynLib
