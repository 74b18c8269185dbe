// startup/app/gameclientstartup.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Vesk {

// What the start read of a small game file.
struct GameFileText {
    bool found = false;   // the file exists among the game files (catalogs or loose)
    bool read = false;    // and its bytes arrived
    std::string text;
};

// The decisions of the client's start that stand on their own, apart from the systems
// they set up.
class GameClientStartup {
public:
    // Whether the monotonic counter, read as `nowNs`, has at least one whole day of range
    // left before it overflows.
    static bool TimeBaseHasRange(int64_t nowNs);
    // The decimal number the text begins with; false when it begins with none.
    static bool ParseLeadingNumber(std::string_view text, int32_t& value);
    // Reads a game file (the first of the extensions that exists) synchronously.
    static GameFileText ReadGameFile(std::string_view name, std::string_view extension);
    // The text language: the command line's when set (above 1), else the leading number of
    // the language file, and 44 when the result is 1 or less.
    static int32_t ChooseTextLanguage(int32_t commandLineLanguage, const GameFileText& languageFile);
    // 0 for a version file holding 900; 57 (with the start-up error text) when it is
    // missing, 55 when it is unreadable, not a number or another version.
    static int32_t CheckGameDataVersion(const GameFileText& versionFile);
};

}  // namespace Vesk
