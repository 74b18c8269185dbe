// zynlib/text/stringutil.cpp
#include "zynlib/text/stringutil.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "zynlib/text/numbertext.h"
#include "zynlib/text/pathname.h"

namespace ZynLib {
namespace {

// Locale-free on purpose: lower-cased names are hashed, and a library that sets a locale
// must not change those hashes.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

// Grows `text` by `added` bytes written by `write`, with at most one allocation. When the
// capacity must grow, the new text is built in a fresh buffer before the old one is
// released, so pieces that point into `text` stay readable while they are copied.
template <typename Write>
void AppendWithOneGrowth(std::string& text, size_t added, const Write& write) {
    const size_t total = text.size() + added;
    if (total <= text.capacity()) {
        write(text);
        return;
    }
    static const size_t inlineCapacity = std::string().capacity();
    const size_t capacity = text.capacity();
    std::string grown;
    grown.reserve(capacity <= inlineCapacity ? std::max<size_t>(total, 2 * inlineCapacity)
                                             : std::max(2 * capacity, total));
    grown.append(text);
    write(grown);
    text.swap(grown);
}

}  // namespace

std::string& ToLower(std::string& text) {
    for (char& c : text)
        c = LowerAscii(c);
    return text;
}

std::string& ToUpper(std::string& text) {
    for (char& c : text)
        c = UpperAscii(c);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void StringAppendPieces(std::string& text, const std::string_view* pieces, size_t count) {
    size_t added = 0;
    for (size_t i = 0; i < count; ++i)
        added += pieces[i].size();
    AppendWithOneGrowth(text, added, [&](std::string& out) {
        for (size_t i = 0; i < count; ++i)
            out.append(pieces[i]);
    });
}

void StringReplacePieces(std::string& text, const std::string_view* pieces, size_t count,
                         const std::string_view* arguments, size_t argumentCount) {
    size_t added = 0;
    for (size_t i = 0; i < count; ++i)
        added += pieces[i].size();
    for (size_t i = 0; i < argumentCount; ++i)
        added += arguments[i].size();
    AppendWithOneGrowth(text, added, [&](std::string& out) {
        size_t nextArgument = 0;
        for (size_t i = 0; i < count; ++i) {
            if (pieces[i].data()) {
                out.append(pieces[i]);
            } else if (nextArgument < argumentCount) {
                const std::string_view argument = arguments[nextArgument++];
                if (argument.data())
                    out.append(argument);
            }
        }
    });
}

std::string FormatHexID(uint64_t value) { return fmt::format("0x{0:x}", value); }

std::string FormatHexIDInto(uint64_t value) { return fmt::format("[0x{0:x}]", value); }

std::string ToString(int32_t value) { return fmt::format_int(value).str(); }
std::string ToString(int64_t value) { return fmt::format_int(value).str(); }
std::string ToString(uint32_t value) { return fmt::format_int(value).str(); }
std::string ToString(uint64_t value) { return fmt::format_int(value).str(); }

int EscapedGroupValue(const char* digits, const char* close) {
    if (*digits == '0')
        return 0;
    const char* parsedEnd = nullptr;
    bool bad = false;
    const uint32_t value = ParseUInt32(digits, 8, ']', &parsedEnd, &bad, 0);
    // The value must come from the bytes inside these brackets: a comment in them would let
    // the parser run on past the ']'.
    const bool escapable = (value >= 1 && value <= 32) || (value >= 128 && value <= 255);
    return !bad && parsedEnd == close + 1 && escapable ? int(value) : 0;
}

std::string UnescapeControlCharacters(const char* text) {
    if (!text)
        return {};
    constexpr std::string_view kEscape("[\\0", 3);
    const std::string_view all(text);
    size_t at = all.find(kEscape);
    if (at == std::string_view::npos)
        return std::string(all);

    std::string result;
    result.reserve(all.size());
    result.append(all.substr(0, at));
    for (;;) {
        const size_t close = all.find(']', at + kEscape.size());
        if (close == std::string_view::npos) {
            result.append(all.substr(at));
            break;
        }
        const size_t digits = at + kEscape.size();
        if (all[digits] == '0' && close == digits + 1) {
            result.append(kEscape);   // "[\00]": a bare "[\0"
        } else if (all[digits] == '0') {
            // "[\00...]" stands for a literal "[\0...]".
            result.append(kEscape);
            result.append(all.substr(digits + 1, close + 1 - (digits + 1)));
        } else if (const int value = EscapedGroupValue(text + digits, text + close)) {
            result.push_back(static_cast<char>(value));
        } else {
            result.append(all.substr(at, close + 1 - at));
        }
        const size_t next = all.find(kEscape, close + 1);
        if (next == std::string_view::npos) {
            result.append(all.substr(close + 1));
            break;
        }
        result.append(all.substr(close + 1, next - (close + 1)));
        at = next;
    }
    return result;
}

namespace {

// The dot that starts the file name's extension, or npos: a dot in a folder name is not one.
size_t ExtensionDot(std::string_view path) {
    const size_t dot = path.rfind('.');
    const size_t separator = FindLastSeparator(path);
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return std::string_view::npos;
    return dot;
}

}  // namespace

void ReplaceExtension(std::string& path, std::string_view extension) {
    const size_t dot = ExtensionDot(path);
    if (dot != std::string::npos)
        path.resize(dot);
    const std::string_view pieces[] = {".", extension};
    StringAppendPieces(path, pieces, std::size(pieces));
}

std::string WithExtension(std::string_view path, std::string_view extension) {
    std::string result(path);
    ReplaceExtension(result, extension);
    return result;
}

std::string GetExtension(std::string_view path) {
    const size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos)
        return {};
    std::string extension(path.substr(dot));
    return ToLower(extension);
}

}  // namespace ZynLib
