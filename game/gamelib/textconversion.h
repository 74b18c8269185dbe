// gamelib/textconversion.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "gamelib/textdb.h"

// The translators' markup of raw texts, applied once when the text files load: variant
// sections "[mp:...|fp:...]" choose wording by gender, backslash escapes give special bytes,
// "(...)" holds comments that never reach the player. References such as {1001,5} stay in
// the text for reading time. Markup errors never fail a text: each is logged (page and text
// id name it) and the text is kept as far as it could be read.

// Fills `entry` with 1 variant, or with 16 when the raw text has a variant section, each
// converted with ConvertTextDBString. Section diagnostics are logged once per text.
void ConvertVariantString(TextEntry& entry, uint32_t pageId, uint32_t textId, std::string_view raw, bool voicePage,
                          bool fallback);

// Resolves escapes, removes comments and turns line feeds into spaces. The result is valid
// UTF-8 without NUL bytes: an escape that gives a NUL, and bytes that form no UTF-8
// character, are dropped with one line per text. A fallback text is framed by the
// highlight sequences when the text database highlights fallback texts.
std::string ConvertTextDBString(std::string_view raw, uint32_t pageId, uint32_t textId, bool voicePage, bool fallback);

namespace ZynLib {

// ConvertTextDBString for a text a library file writes directly instead of a reference.
std::string ConvertLiteralText(std::string_view raw);

}  // namespace ZynLib
