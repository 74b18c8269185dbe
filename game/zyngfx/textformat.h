// zyngfx/textformat.h
#pragma once
#include <cstdio>
#include <string>

namespace ZynGfx {

// A printf-style text: the renderer's messages and debug texts keep their fixed C formats.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(size_t(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

}  // namespace ZynGfx
