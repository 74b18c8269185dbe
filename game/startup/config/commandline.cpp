// startup/config/commandline.cpp
#include "startup/config/commandline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/containers/hashstring.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/stringutil.h"

namespace Vesk {
namespace {

struct Targets {
    CommandLineSettings& settings;
    ClientOptions& options;
    std::string& configName;
};

using SwitchAction = void (*)(Targets&);
using ValueAction = void (*)(Targets&, const std::string&);

struct Switch {
    std::string_view name;
    SwitchAction apply;
};

struct ValueOption {
    std::string_view name;
    ValueAction apply;
};

// A decimal integer up to the first ";"; 0 when it cannot be read.
int32_t ReadInteger(const std::string& text) { return ZynLib::ParseInt32(text.c_str(), 10, ';', nullptr, nullptr, 0); }
// A number up to the first ";"; NaN when it cannot be read, so that the checks of the
// option report it instead of taking 0 for it.
double ReadNumber(const std::string& text) {
    bool error = false;
    const double value = ZynLib::ParseDouble(text.c_str(), ';', nullptr, &error, 0.0);
    return error ? std::numeric_limits<double>::quiet_NaN() : value;
}
// The integer after a colon; 0 when it cannot be read.
int32_t ReadColonInteger(const std::string& text) { return ZynLib::ParseInt32(text.c_str(), 0, ';', nullptr, nullptr, 0); }

void SetVolume(Targets& t, std::string_view key, size_t index, const std::string& value) {
    if (const std::optional<float> gain = ConfigOptions::CheckedVolumeGain(key, ReadNumber(value)))
        t.options.volumeGains[index] = *gain;
}

const Switch kSwitches[] = {
    {"usedefaultconfig", [](Targets& t) { t.settings.useDefaultConfig = true; }},
    {"dontsaveconfig", [](Targets& t) { t.settings.dontSaveConfig = true; }},
    {"prefersinglefiles", [](Targets& t) { t.settings.preferSingleFiles = true; }},
    {"nomods", [](Targets& t) { t.settings.noMods = true; }},
    {"verifycatalogsigs", [](Targets& t) { t.settings.verifyCatalogSignatures = true; }},
    {"skipintro", [](Targets& t) { t.options.skipIntro = true; }},
    {"pauseonload", [](Targets& t) { t.options.pauseOnLoad = true; }},
    {"startmenubackgroundpersonal", [](Targets& t) { t.options.startMenuBackgroundPersonal = true; }},
    {"disableventures", [](Targets& t) { t.settings.ventureState = 1; }},
    {"disableventureupdate", [](Targets& t) { t.settings.ventureState = 4; }},
    {"disableui", [](Targets& t) { t.settings.disableUI = true; }},
    {"notestassets", [](Targets& t) { t.options.noTestAssets = true; }},
    {"showvisitornames", [](Targets& t) { t.options.showVisitorNames = true; }},
    {"nodefaultlog", [](Targets& t) { t.settings.noDefaultLog = true; }},
    {"godlog", [](Targets& t) { t.options.godLog = true; }},
    {"scriptlogfiles", [](Targets& t) { t.options.scriptLogFiles = true; }},
    {"enablexmlvalidation", [](Targets& t) { t.settings.enableXMLValidation = true; }},
    {"showfps", [](Targets& t) { t.options.showFps = true; }},
    {"nocompress", [](Targets& t) { t.options.compressSaves = false; }},
    {"saveindentation", [](Targets& t) { t.options.saveIndentation = true; }},
    {"nosaveindentation", [](Targets& t) { t.options.saveIndentation = false; }},
    {"nosavemultithreading", [](Targets& t) { t.options.noSaveMultithreading = true; }},
    {"disablesound", [](Targets& t) { t.options.soundDisabled = true; }},
    {"disablemusic", [](Targets& t) { t.options.musicDisabled = true; }},
    {"disableeffectsounds", [](Targets& t) { t.options.effectSoundsDisabled = true; }},
    {"disableambientsounds", [](Targets& t) { t.options.ambientSoundsDisabled = true; }},
    {"disableuisounds", [](Targets& t) { t.options.uiSoundsDisabled = true; }},
    {"disablevoicesounds", [](Targets& t) { t.options.voiceSoundsDisabled = true; }},
    {"nosoundthrottle", [](Targets& t) { t.options.noSoundThrottle = true; }},
    {"confinemouse", [](Targets& t) { t.options.confineMouse = true; }},
    {"nodialogs", [](Targets&) { ZynLib::SetDialogsAsLogLines(true); }},
    {"noantialiasing",
     [](Targets& t) {
         t.settings.noAntialiasing = true;
         t.options.antiAliasing = 0;
     }},
    {"disableshadercache", [](Targets& t) { t.options.disableShaderCache = true; }},
    {"disablecockpit", [](Targets& t) { t.settings.disableCockpit = true; }},
    {"disableplayershipgeometry", [](Targets& t) { t.settings.disablePlayerShipGeometry = true; }},
    {"disableallplayershiprendering",
     [](Targets& t) {
         t.settings.disableCockpit = true;
         t.settings.disablePlayerShipGeometry = true;
     }},
};

const ValueOption kValueOptions[] = {
    {"config", [](Targets& t, const std::string& v) { t.configName = v; }},
    {"personalfolderid", [](Targets& t, const std::string& v) { t.settings.personalFolderId = ReadInteger(v); }},
    {"module",
     [](Targets& t, const std::string& v) {
         t.settings.replacedModuleName = t.settings.moduleName;
         t.settings.moduleName = v;
     }},
    {"load", [](Targets& t, const std::string& v) { t.settings.moduleOptions["load"] = v; }},
    {"mpar", [](Targets& t, const std::string& v) { t.settings.moduleOptions["mpar"] = v; }},
    {"language", [](Targets& t, const std::string& v) { t.settings.language = ReadInteger(v); }},
    {"voicelanguage", [](Targets& t, const std::string& v) { t.settings.voiceLanguage = ReadInteger(v); }},
    {"startmenubackground", [](Targets& t, const std::string& v) { t.options.startMenuBackground = v; }},
    {"startmenubackgroundextension",
     [](Targets& t, const std::string& v) { t.options.startMenuBackgroundExtension = v; }},
    {"logfile",
     [](Targets& t, const std::string& v) {
         // Empty (the option given last) names no log file.
         t.options.logFile = v.empty() ? v : ConfigOptions::PersonalPath("logfile", v).value_or("");
     }},
    {"debug", [](Targets&, const std::string& v) { Debug::SetCategories(Debug::GetLogger(), v.c_str()); }},
    {"volumetotal", [](Targets& t, const std::string& v) { SetVolume(t, "volumetotal", 1, v); }},
    {"volumeeffects", [](Targets& t, const std::string& v) { SetVolume(t, "volumeeffects", 2, v); }},
    {"volumevoice", [](Targets& t, const std::string& v) { SetVolume(t, "volumevoice", 3, v); }},
    {"volumeui", [](Targets& t, const std::string& v) { SetVolume(t, "volumeui", 4, v); }},
    {"volumeambient", [](Targets& t, const std::string& v) { SetVolume(t, "volumeambient", 5, v); }},
    {"volumemusic", [](Targets& t, const std::string& v) { SetVolume(t, "volumemusic", 6, v); }},
    {"soundsystem", [](Targets&, const std::string&) {}},
    {"rumbleintensity",
     [](Targets& t, const std::string& v) {
         const double level = ReadNumber(v);
         t.options.rumbleIntensity = std::isnan(level) ? 0.0f : float(std::clamp(level, 0.0, 1.0));
     }},
    {"forcehmd",
     [](Targets& t, const std::string& v) {
         t.options.headTrackingMode = CommandLine::HeadTrackingMode(v, t.options.headTrackingMode);
     }},
    {"exposure", [](Targets& t, const std::string& v) { t.options.exposure = ConfigOptions::Finite("exposure", ReadNumber(v)); }},
    {"gpumemorybudget",
     [](Targets& t, const std::string& v) {
         // A negative, huge or non-numeric budget must not reach the unsigned conversion,
         // whose result would be undefined.
         const double bytes = ReadNumber(v) * 1024.0 * 1024.0;
         t.options.gpuMemoryBudgetGiven = true;
         if (!(bytes > 0.0))
             t.options.gpuMemoryBudget = 0;
         else if (bytes >= 18446744073709551615.0)
             t.options.gpuMemoryBudget = UINT64_MAX;
         else
             t.options.gpuMemoryBudget = uint64_t(bytes);
     }},
    {"capturefps",
     [](Targets& t, const std::string& v) {
         const int32_t rate = ReadInteger(v);
         if (rate >= 1 && rate <= 120)
             t.options.captureFps = uint32_t(rate);
     }},
    {"capturepath",
     [](Targets& t, const std::string& v) {
         if (const std::optional<std::string> path = ConfigOptions::PersonalPath("capturepath", v))
             t.settings.capturePath = *path;
     }},
};

// Splits "-name:value" at its first colon; false without a colon.
bool SplitColon(const std::string& argument, std::string& name, std::string& value) {
    const size_t colon = argument.find(':');
    if (colon == std::string::npos)
        return false;
    name = argument.substr(0, colon);
    value = argument.substr(colon + 1);
    return true;
}

}  // namespace

bool CommandLine::IsOption(std::string_view argument, std::string_view name) {
    if (argument.empty() || (argument[0] != '-' && argument[0] != '/'))
        return false;
    return ZynLib::EqualsNoCase(argument.substr(1), name);
}

bool CommandLine::IsSeedNumberText(std::string_view seedText) {
    bool integer = !seedText.empty() && (seedText[0] == '-' || (seedText[0] >= '0' && seedText[0] <= '9'));
    for (size_t i = 1; integer && i < seedText.size(); ++i)
        integer = seedText[i] >= '0' && seedText[i] <= '9';
    return integer;
}

int64_t CommandLine::SeedNumber(std::string_view seedText) {
    if (IsSeedNumberText(seedText)) {
        // The lax form: a number beyond 64 bits gives the nearest limit, a lone "-" gives 0.
        const std::string text(seedText);
        return ZynLib::ReadLeadingInt64(text.c_str());
    }
    return int64_t(ZynLib::FNV1Hash32(seedText));
}

uint32_t CommandLine::HeadTrackingMode(std::string_view value, uint32_t current) {
    struct Mode {
        std::string_view name;
        uint32_t mode;
    };
    static constexpr Mode kModes[] = {
        {"NONE", 1},     {"DUMMYVR", 3},   {"DUMMY_NOVR", 3}, {"TRACKIR", 4},
        {"FREETRACK", 5}, {"OPENTRACK", 6}, {"TOBII", 7},      {"DISABLE", 8},
    };
    constexpr std::string_view prefix = "HEADTRACK_";
    std::string_view bare = value;
    if (bare.size() > prefix.size() && ZynLib::EqualsNoCase(bare.substr(0, prefix.size()), prefix))
        bare.remove_prefix(prefix.size());
    for (const Mode& mode : kModes)
        if (ZynLib::EqualsNoCase(bare, mode.name))
            return mode.mode;
    return current;
}

void CommandLine::ParseFirstPass(const std::vector<std::string>& arguments, CommandLineSettings& settings,
                                 ClientOptions& options, std::string& configName) {
    Targets targets{settings, options, configName};
    std::string name, value;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (SplitColon(argument, name, value)) {
            if (IsOption(name, "adapter")) {
                options.adapterIndex =
                    ConfigOptions::InRange("adapter", ReadColonInteger(value), 0, ConfigOptions::kMaxAdapterIndex);
            } else if (IsOption(name, "width")) {
                options.width = ConfigOptions::InRange("width", ReadColonInteger(value), 0, ConfigOptions::kMaxResolution)
                                    .value_or(0);
            } else if (IsOption(name, "height")) {
                options.height = ConfigOptions::InRange("height", ReadColonInteger(value), 0, ConfigOptions::kMaxResolution)
                                     .value_or(0);
            } else if (IsOption(name, "seed")) {
                settings.seedGiven = true;
                settings.seedText = value;
                settings.seedNumber = SeedNumber(value);
            } else if (IsOption(name, "verifycatalogsigs")) {
                settings.verifyCatalogSignatures = true;
            }
            continue;
        }
        bool matched = false;
        for (const ValueOption& option : kValueOptions)
            if (IsOption(argument, option.name)) {
                const bool hasValue = i + 1 < arguments.size();
                option.apply(targets, hasValue ? arguments[i + 1] : std::string());
                if (hasValue)
                    ++i;
                matched = true;
                break;
            }
        if (matched)
            continue;
        for (const Switch& option : kSwitches)
            if (IsOption(argument, option.name)) {
                option.apply(targets);
                break;
            }
    }
    // Verification must see the catalogs exactly as shipped.
    if (settings.verifyCatalogSignatures) {
        settings.preferSingleFiles = false;
        settings.noMods = true;
    }
}

int32_t CommandLine::ApplyOverrides(const std::vector<std::string>& arguments, ClientOptions& options,
                                    bool& checkGpu, const CatalogVerifier& verifyCatalogs) {
    checkGpu = true;
    int32_t result = 0;
    auto verify = [&](std::string_view prefix) {
        // Without a verifier nothing was checked, which must not pass for success.
        const bool passed = verifyCatalogs && verifyCatalogs(prefix);
        if (!passed)
            result = kCatalogVerificationFailed;
        else if (result == 0)
            result = kCatalogsVerified;
    };
    std::string name, value;
    for (const std::string& argument : arguments) {
        if (IsOption(argument, "borderless")) {
            options.displayMode = DisplayModeValue::Borderless;
        } else if (IsOption(argument, "noglow")) {
            options.featureFlags |= FeatureFlag::NoGlow;
        } else if (IsOption(argument, "noshadows")) {
            options.featureFlags |= FeatureFlag::NoShadows;
        } else if (IsOption(argument, "nossao")) {
            options.featureFlags |= FeatureFlag::NoAmbientOcclusion;
        } else if (IsOption(argument, "windowed")) {
            options.displayMode = DisplayModeValue::Windowed;
        } else if (IsOption(argument, "skipgpucheck")) {
            checkGpu = false;
        } else if (IsOption(argument, "verifycatalogsigs")) {
            verify("");
        } else if (IsOption(argument, "usefallbacktext")) {
            options.useFallbackText = true;
        } else if (IsOption(argument, "warnonfallbacktext")) {
            options.warnOnFallbackText = true;
        } else if (IsOption(argument, "highlightfallbacktext")) {
            options.highlightFallbackText = true;
        } else if (SplitColon(argument, name, value)) {
            const bool on = value == "1" || value == "true";
            if (IsOption(name, "gpu")) {
                const int32_t number = ReadColonInteger(value);
                options.gpu.index = number > 0 ? number - 1 : -1;   // a negative index would name no device
                options.gpu.deviceId.clear();
            } else if (IsOption(name, "verifycatalogsigs")) {
                verify(value);
            } else if (IsOption(name, "usefallbacktext")) {
                options.useFallbackText = on;
            } else if (IsOption(name, "warnonfallbacktext")) {
                options.warnOnFallbackText = on;
            } else if (IsOption(name, "highlightfallbacktext")) {
                options.highlightFallbackText = on;
            }
        }
    }
    return result;
}

}  // namespace Vesk
