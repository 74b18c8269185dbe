// startup/config/commandline.h
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "startup/config/configoptions.h"

namespace Vesk {

// The settings only the command line gives: files, start module, seed, languages and the
// switches of the file layer and the log. The rest goes to ClientOptions.
struct CommandLineSettings {
    bool useDefaultConfig = false;
    bool dontSaveConfig = false;
    int32_t personalFolderId = -1;   // -1: not given (the client uses 0)
    bool preferSingleFiles = false;  // already false when "verifycatalogsigs" was given
    bool noMods = false;             // also set by "verifycatalogsigs"
    bool verifyCatalogSignatures = false;
    std::string moduleName = "startmenu";
    std::string replacedModuleName;
    std::map<std::string, std::string> moduleOptions;   // "load", "mpar"
    bool seedGiven = false;
    std::string seedText;
    int64_t seedNumber = 0;
    int32_t language = 0;        // below 1: from the game data's "lang.dat"
    int32_t voiceLanguage = 0;   // outside 2..999: replaced later
    uint32_t ventureState = 8;   // 1 "disableventures", 4 "disableventureupdate"
    bool disableUI = false;
    bool noDefaultLog = false;
    bool enableXMLValidation = false;
    bool noAntialiasing = false;   // the client's anti-aliasing mode becomes 0 before the configuration
    std::string capturePath = "screenshots";   // below the personal folder
    bool disableCockpit = false;
    bool disablePlayerShipGeometry = false;
};

// Checks the signatures of the loaded catalogs' files whose path begins with the prefix
// (all for an empty prefix); true when none failed. The game client passes the catalog
// list's verification.
using CatalogVerifier = std::function<bool(std::string_view prefix)>;

// The game client's two passes over its arguments (the program path at index 0 included).
// An option is an argument starting with "-" or "/" whose rest equals the option's name
// without regard to case. Unknown options, non-options and unreadable numbers are skipped
// or read as 0 without a message; values out of their range (ConfigOptions' checks) are
// refused or clamped with one.
class CommandLine {
public:
    // Exit codes of the catalog signature verification.
    static constexpr int32_t kCatalogsVerified = 59;
    static constexpr int32_t kCatalogVerificationFailed = 60;

    // Pass 1, before the settings stores load: value options take the next argument
    // (whatever it is; "" when last), colon options ("-width:1920") carry an integer after
    // the colon. `configName` receives the value of "config" (left as it is when absent).
    static void ParseFirstPass(const std::vector<std::string>& arguments, CommandLineSettings& settings,
                               ClientOptions& options, std::string& configName);

    // Pass 2, after the configuration is applied: display mode, render feature switches,
    // GPU choice and text fallback flags over what the configuration set. `checkGpu` is set
    // true first and cleared by "skipgpucheck". Returns 0, or 59/60 when "verifycatalogsigs"
    // ran (60 when any verification failed, or when there is no verifier).
    static int32_t ApplyOverrides(const std::vector<std::string>& arguments, ClientOptions& options, bool& checkGpu,
                                  const CatalogVerifier& verifyCatalogs);

    // Whether `argument` is the option `name` ("-name" or "/name", case ignored).
    static bool IsOption(std::string_view argument, std::string_view name);
    // The seed number of a seed text: the integer of an integer text, else its 64-bit hash.
    static int64_t SeedNumber(std::string_view seedText);
    // Whether a seed text counts as a number: "-" or a digit, then digits only.
    static bool IsSeedNumberText(std::string_view seedText);
    // The head-tracking mode of a "forcehmd" value, or `current` when the value is unknown.
    static uint32_t HeadTrackingMode(std::string_view value, uint32_t current);
};

}  // namespace Vesk
