// startup/config/configoptions.cpp
#include "startup/config/configoptions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <span>
#include <variant>

#include "startup/config/configstore.h"
#include "universe/path/motionflags.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/stringutil.h"

namespace Vesk {
namespace {

// The position of `text` in `names`, or the list's size.
int32_t NameIndex(std::span<const char* const> names, std::string_view text) {
    for (size_t i = 0; i < names.size(); ++i)
        if (text == names[i])
            return int32_t(i);
    return int32_t(names.size());
}

// Reads typed values from the store. A present value that cannot be read is reported once
// and read as absent, so the caller's default applies.
class Reader {
public:
    explicit Reader(ConfigStore& store) : store_(store) {}

    bool Has(std::string_view key) const { return store_.HasKey(key); }

    std::optional<std::string> Text(std::string_view key) const {
        if (!store_.HasKey(key))
            return std::nullopt;
        return store_.GetString(key);
    }

    std::optional<bool> Bool(std::string_view key) const {
        const std::optional<std::string> text = NonEmpty(key);
        if (!text)
            return std::nullopt;
        if (*text == "1" || ZynLib::EqualsNoCase(*text, "true"))
            return true;
        if (*text != "0" && !ZynLib::EqualsNoCase(*text, "false"))
            ConfigOptions::ReportInvalid(key, *text);
        return false;
    }

    std::optional<int32_t> Int(std::string_view key) const {
        const std::optional<std::string> text = NonEmpty(key);
        if (!text)
            return std::nullopt;
        bool error = false;
        const int32_t value = ZynLib::ParseInt32(text->c_str(), 10, ';', nullptr, &error, 0);
        if (error) {
            ConfigOptions::ReportInvalid(key, *text);
            return std::nullopt;
        }
        return value;
    }

    std::optional<float> Float(std::string_view key) const {
        const std::optional<std::string> text = NonEmpty(key);
        if (!text)
            return std::nullopt;
        bool error = false;
        const float value = ZynLib::ParseFloat(text->c_str(), ';', nullptr, &error, 0.0f);
        if (error || !std::isfinite(value)) {
            ConfigOptions::ReportInvalid(key, *text);
            return std::nullopt;
        }
        return value;
    }

    // The position of the value in `names`, when it is one of the first `accepted` names.
    template <size_t N>
    std::optional<int32_t> Name(std::string_view key, const std::array<const char*, N>& names,
                                size_t accepted = N) const {
        return Name(key, std::span<const char* const>(names), accepted);
    }
    std::optional<int32_t> Name(std::string_view key, std::span<const char* const> names, size_t accepted) const {
        const std::optional<std::string> text = Text(key);
        if (!text)
            return std::nullopt;
        const int32_t index = NameIndex(names, *text);
        if (size_t(index) >= accepted) {
            ConfigOptions::ReportInvalid(key, *text);
            return std::nullopt;
        }
        return index;
    }

    void WriteBack(std::string_view key, const char* text) { store_.SetString(key, text); }

private:
    std::optional<std::string> NonEmpty(std::string_view key) const {
        std::optional<std::string> text = Text(key);
        if (text && text->empty())
            return std::nullopt;
        return text;
    }

    ConfigStore& store_;
};

void SetFlag(uint64_t& flags, uint64_t flag, bool on) {
    if (on)
        flags |= flag;
    else
        flags &= ~flag;
}

// "glow", "uiglow" and "ssao": 0 is off, n > 0 is quality n - 1.
void ApplyQualitySwitch(std::optional<int32_t> value, std::string_view key, uint64_t& flags, uint64_t offFlag,
                        int32_t& quality) {
    if (!value)
        return;
    if (*value < 0) {
        ConfigOptions::ReportInvalid(key, std::to_string(*value));
        return;
    }
    SetFlag(flags, offFlag, *value == 0);
    if (*value > 0)
        quality = *value - 1;
}

void ReadJoysticks(const ZynLib::CharXMLNode& element, std::vector<JoystickAssignment>& list) {
    list.clear();
    auto isTrue = [](const ZynLib::CharXMLAttribute* attribute, bool fallback) {
        if (!attribute || attribute->value.empty())
            return fallback;
        return attribute->value == "1" || ZynLib::EqualsNoCase(attribute->value, "true");
    };
    for (const ZynLib::CharXMLNode::Ptr& child : element.children) {
        if (!child->IsNamed("joystick"))
            continue;
        const std::string text = child->text ? *child->text : std::string();
        if (text.empty() || text == "none")
            continue;
        JoystickAssignment entry{text, 9, false};
        if (!isTrue(child->FindAttribute("disabled"), false)) {
            if (const ZynLib::CharXMLAttribute* num = child->FindAttribute("num")) {
                const uint32_t slot = num->value.empty() ? 0 : child->GetAttributeInt("num", 9);
                if (slot <= 7)
                    entry.slot = slot;
            }
            // One current device per slot: the first claim wins.
            if (entry.slot <= 7 && isTrue(child->FindAttribute("current"), true)) {
                const bool taken = std::any_of(list.begin(), list.end(), [&](const JoystickAssignment& earlier) {
                    return earlier.current && earlier.slot == entry.slot;
                });
                entry.current = !taken;
            }
        }
        list.push_back(std::move(entry));
    }
}

void ReadHeadTracker(Reader& read, HeadTrackerOptions& tracker) {
    const std::optional<int32_t> mode = read.Int("opentrackmode");
    tracker.mode = mode && *mode > 0 ? *mode : 3;
    auto number = [&](const char* key, std::optional<float>& target) {
        if (const std::optional<float> value = read.Float(key))
            target = *value;
    };
    number("opentrackanglefactor", tracker.angleFactor);
    number("opentrackdeadzoneangle", tracker.deadZoneAngle);
    number("opentrackpositionfactor", tracker.positionFactor);
    number("opentrackdeadzoneposition", tracker.deadZonePosition);
    number("opentrackgazeanglefactor", tracker.gazeAngleFactor);
    number("opentrackgazedeadzone", tracker.gazeDeadZone);
    if (const std::optional<int32_t> strength = read.Int("opentrackfilterstrength"); strength && *strength >= 0)
        tracker.filterStrength = *strength;
    if (const std::optional<int32_t> strength = read.Int("opentrackgazefilterstrength"); strength && *strength >= 0)
        tracker.gazeFilterStrength = *strength;
    tracker.startReceiver = read.Bool("enableopentrack").value_or(false);
}


// How a described option treats its key.
enum class OptionRule : uint8_t {
    Set,         // a present, readable value replaces the member; otherwise it is left alone
    Default,     // as Set, but an absent or unreadable value gives the default
    WriteBack,   // as Default, and an absent key gets the default's text written to the store
    OnlyTrue,    // a true value switches the member on; nothing here switches it off
};

// One option of the store, described once: its key, the member it fills, its rule, its
// default as the text the store would hold (so the value and the text written back cannot
// drift apart), and its limits: numbers are clamped to them, integers outside are refused.
// A name list turns the value into its position in the list.
struct OptionField {
    using Member = std::variant<bool ClientOptions::*, std::optional<bool> ClientOptions::*, int32_t ClientOptions::*,
                                std::optional<int32_t> ClientOptions::*, float ClientOptions::*,
                                std::optional<float> ClientOptions::*, std::string ClientOptions::*>;
    const char* key;
    Member member;
    OptionRule rule = OptionRule::Set;
    const char* defaultText = nullptr;
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    std::span<const char* const> names = {};
};

constexpr double kOpen = std::numeric_limits<double>::infinity();
using Rule = OptionRule;
using O = ClientOptions;

// The plain options; those whose value steers others (display mode, upscaling, quality
// switches, volumes, joysticks, head tracking) are read by hand in LoadConfig.
const OptionField kOptionFields[] = {
    // --- renderer ---
    {"captureformat", &O::captureFormat},
    {"chardensity", &O::characterDensity, Rule::WriteBack, "0.50"},
    {"cockpitcamerascale", &O::cockpitCameraScale, Rule::WriteBack, "0.50"},
    {"colorcorrection", &O::colorCorrection},
    {"distortion", &O::distortion, Rule::Default, "false"},
    {"chromaticaberration", &O::chromaticAberration, Rule::Default, "true"},
    {"effectdistance", &O::effectDistance, Rule::WriteBack, "0.50"},
    {"envmapinsideglassfactor", &O::envmapInsideGlassFactor, Rule::WriteBack, "1.0", 0.0},
    {"gamma", &O::gamma, Rule::WriteBack, "1.0", 0.1},
    {"globallightscale", &O::globalLightScale, Rule::WriteBack, "1.0", 0.0},
    {"stardustintensity", &O::stardustIntensity},
    {"handle_activateapp", &O::handleActivateApp},
    {"lodfactor", &O::lodFactor, Rule::WriteBack, "0.50"},
    {"presentmode", &O::presentMode, Rule::Set, nullptr, -kOpen, kOpen, ConfigOptions::kPresentModes},
    {"shaderquality", &O::shaderQuality, Rule::Set, nullptr, 0, ConfigOptions::kMaxShaderQuality},
    {"ssr", &O::screenSpaceReflections, Rule::Default, "false"},
    {"ssrquality", &O::screenSpaceReflectionQuality, Rule::Default, "low", -kOpen, kOpen,
     ConfigOptions::kReflectionQualities},
    {"texturequality", &O::textureQuality, Rule::Set, nullptr, -kOpen, kOpen, ConfigOptions::kTextureQualities},
    {"trafficdensity", &O::trafficDensity, Rule::WriteBack, "0.50"},
    {"volumetric", &O::volumetric, Rule::Set, nullptr, 0, ConfigOptions::kMaxVolumetricQuality},
    {"showfps", &O::showFps, Rule::OnlyTrue},
    // --- sound ---
    {"sounddevice", &O::soundDevice},
    {"disableambientsounds", &O::ambientSoundsDisabled, Rule::OnlyTrue},
    {"disableeffectsounds", &O::effectSoundsDisabled, Rule::OnlyTrue},
    {"disablemusic", &O::musicDisabled, Rule::OnlyTrue},
    {"disablesound", &O::soundDisabled, Rule::OnlyTrue},
    {"disableuisounds", &O::uiSoundsDisabled, Rule::OnlyTrue},
    {"disablevoicesounds", &O::voiceSoundsDisabled, Rule::OnlyTrue},
    // --- input ---
    {"confinemouse", &O::confineMouse},
    {"confinemousefullscreen", &O::confineMouseFullscreen},
    {"gamepadmode", &O::gamepadMode},
    {"improvedcontrollermode", &O::improvedControllerMode},
    {"mouselooksteering", &O::mouseLookSteering},
    {"rumbleintensity", &O::rumbleIntensity, Rule::Set, nullptr, 0, 1},
    {"toggleboost2", &O::toggleBoost},
    {"togglemouselook", &O::toggleMouseLook},
    // --- text database ---
    {"usefallbacktext", &O::useFallbackText},
    {"warnonfallbacktext", &O::warnOnFallbackText},
    {"highlightfallbacktext", &O::highlightFallbackText},
    // --- game ---
    {"aimassist", &O::aimAssist},
    {"autoroll", &O::autoRoll},
    {"thirdpersonflight", &O::thirdPersonFlight},
    {"collisionassist", &O::collisionAssist},
    {"fpusecameraforward", &O::firstPersonCameraForward},
    {"forceshootatcursor", &O::forceShootAtCursor},
    {"stopshipinmenu", &O::stopShipInMenu},
    {"showsignalleakviz", &O::showSignalLeakViz, Rule::WriteBack, "true"},
    {"showlongrangescanviz", &O::showLongRangeScanViz, Rule::WriteBack, "true"},
    {"saveindentation", &O::saveIndentation},
    {"compresssaves", &O::compressSaves},
    {"scriptlogfiles", &O::scriptLogFiles},
    {"godlog", &O::godLog, Rule::OnlyTrue},
    {"notestassets", &O::noTestAssets, Rule::OnlyTrue},
    {"showvisitornames", &O::showVisitorNames, Rule::OnlyTrue},
    {"skipintro", &O::skipIntro, Rule::OnlyTrue},
    {"pauseonload", &O::pauseOnLoad, Rule::OnlyTrue},
};

template <typename Value>
struct Unwrapped {
    using Type = Value;
};
template <typename Value>
struct Unwrapped<std::optional<Value>> {
    using Type = Value;
};

// The field's value as the store holds it, or none when it is absent or refused (refusals
// are reported by the reader).
template <typename Value>
std::optional<Value> ReadOption(const Reader& read, const OptionField& field, const char* key) {
    if constexpr (std::is_same_v<Value, bool>) {
        return read.Bool(key);
    } else if constexpr (std::is_same_v<Value, std::string>) {
        return read.Text(key);
    } else if constexpr (std::is_same_v<Value, int32_t>) {
        if (!field.names.empty())
            return read.Name(key, field.names, field.names.size());
        const std::optional<int32_t> value = read.Int(key);
        if (!value || (field.min == -kOpen && field.max == kOpen))
            return value;
        return ConfigOptions::InRange(key, *value, int32_t(field.min), int32_t(field.max));
    } else {
        const std::optional<float> value = read.Float(key);
        if (!value)
            return value;
        return std::clamp(*value, float(std::max(field.min, -double(FLT_MAX))), float(std::min(field.max, double(FLT_MAX))));
    }
}

// The default of a field from its text, by the same rules as a stored value.
template <typename Value>
Value DefaultOf(const OptionField& field) {
    const std::string_view text = field.defaultText;
    if constexpr (std::is_same_v<Value, bool>)
        return text == "1" || ZynLib::EqualsNoCase(text, "true");
    else if constexpr (std::is_same_v<Value, std::string>)
        return std::string(text);
    else if constexpr (std::is_same_v<Value, int32_t>)
        return field.names.empty() ? ZynLib::ParseInt32(field.defaultText, 10, ';', nullptr, nullptr, 0)
                                   : NameIndex(field.names, text);
    else
        return std::clamp(ZynLib::ParseFloat(field.defaultText, ';', nullptr, nullptr, 0.0f),
                          float(std::max(field.min, -double(FLT_MAX))), float(std::min(field.max, double(FLT_MAX))));
}

void ReadOptionFields(Reader& read, ClientOptions& options) {
    for (const OptionField& field : kOptionFields) {
        std::visit(
            [&](auto member) {
                auto& target = options.*member;
                using Value = typename Unwrapped<std::remove_reference_t<decltype(target)>>::Type;
                const bool present = read.Has(field.key);
                const std::optional<Value> value = present ? ReadOption<Value>(read, field, field.key) : std::nullopt;
                switch (field.rule) {
                case OptionRule::Set:
                    if (value)
                        target = *value;
                    break;
                case OptionRule::WriteBack:
                    if (!present)
                        read.WriteBack(field.key, field.defaultText);
                    [[fallthrough]];
                case OptionRule::Default:
                    target = value ? *value : DefaultOf<Value>(field);
                    break;
                case OptionRule::OnlyTrue:
                    if constexpr (std::is_same_v<Value, bool>)
                        if (value.value_or(false))
                            target = true;
                    break;
                }
            },
            field.member);
    }
}
}  // namespace

float ConfigOptions::VolumeGain(double level) {
    if (!std::isfinite(level) || std::fabs(level) < 0.0001)
        return 0.0f;
    return float(std::pow(10.0, 30.0 * (std::min(level, 1.0) - 1.0) / 20.0));
}

void ConfigOptions::ReportInvalid(std::string_view key, std::string_view text) {
    const std::string name(key), value(text);
    Debug::Error("[Config] Invalid value '%s' for option '%s', using the default", value.c_str(), name.c_str());
}

std::optional<int32_t> ConfigOptions::InRange(std::string_view key, int32_t value, int32_t min, int32_t max) {
    if (value >= min && value <= max)
        return value;
    ReportInvalid(key, std::to_string(value));
    return std::nullopt;
}

std::optional<double> ConfigOptions::Finite(std::string_view key, double value) {
    if (std::isfinite(value))
        return value;
    ReportInvalid(key, std::to_string(value));
    return std::nullopt;
}

std::optional<float> ConfigOptions::CheckedVolumeGain(std::string_view key, double level) {
    if (std::isnan(level)) {
        ReportInvalid(key, "nan");
        return std::nullopt;
    }
    if (level < 0.0 || level > 1.0) {
        const std::string name(key);
        level = std::clamp(level, 0.0, 1.0);
        Debug::Error("[Config] Value of option '%s' is outside 0-1, using %.0f", name.c_str(), level);
    }
    return VolumeGain(level);
}

std::optional<std::string> ConfigOptions::PersonalPath(std::string_view key, std::string_view path) {
    bool inside = !path.empty() && path[0] != '/' && path[0] != '\\' &&
                  path.find_first_of(std::string_view(":\0", 2)) == std::string_view::npos;
    for (size_t at = 0; inside && at <= path.size();) {
        size_t end = path.find_first_of("/\\", at);
        if (end == std::string_view::npos)
            end = path.size();
        inside = path.substr(at, end - at) != "..";
        at = end + 1;
    }
    if (inside)
        return std::string(path);
    ReportInvalid(key, path);
    return std::nullopt;
}

void ConfigOptions::MigrateConfig(ConfigStore& store, bool steamDeck) {
    if (!store.HasRoot())
        return;
    const int32_t version = store.GetInt("configversion", 0);
    if (version >= 4)
        return;
    if (version <= 1) {
        int32_t quality = store.GetInt("gfxquality", 3);
        // Stores of the old "high" preset with every high value are the new top preset.
        if (quality == 2 && store.Equals("shaderquality", "2") && store.Equals("shadows", "2") &&
            store.GetBool("softshadows", false) && store.Equals("ssao", "2") && store.Equals("glow", "3") &&
            store.GetFloat("lodfactor", 0.7f) >= 0.49999f && store.GetFloat("effectdistance", 0.7f) >= 0.49999f &&
            store.GetBool("distortion", false)) {
            store.SetString("gfxquality", "3");
            quality = 3;
        }
        if (steamDeck) {
            if (quality == 3) {
                if (store.GetInt("shadows", 2) == 2)
                    store.SetString("shadows", "1");
                store.SetString("softshadows", "false");
                if (store.GetInt("glow", 3) == 3)
                    store.SetString("glow", "2");
                for (const char* key : {"lodfactor", "effectdistance"}) {
                    const float value = store.GetFloat(key, 0.7f);
                    if (value > 0.3f && value <= 0.7f)
                        store.SetString(key, "0.30");
                }
                for (const char* key : {"texturequality", "pom"})
                    if (!store.HasKey(key) || store.Equals(key, "high"))
                        store.SetString(key, "medium");
                if (store.GetInt("volumetric", 2) == 2)
                    store.SetString("volumetric", "1");
            }
            if ((!store.HasKey("antialiasing") || store.Equals("antialiasing", "none")) &&
                (!store.HasKey("upmode") || store.Equals("upmode", "none"))) {
                store.SetString("antialiasing", "temporal");
                store.SetString("upmode", "fsr_balanced");
            }
        }
    }
    if (version <= 2) {
        if (store.HasKey("vsync")) {
            if (!store.HasKey("presentmode"))
                store.SetString("presentmode", store.GetBool("vsync", false) ? "mailbox" : "immediate");
            store.RemoveKey("vsync");
        }
        if (store.GetBool("aimassist", false))
            store.SetString("aimassist", "1");
    }
    store.SetString("radarmode", store.GetBool("radarmode", false) ? "2" : "0");
    store.SetString("configversion", "4");
    store.Save(false);
}

void ConfigOptions::LoadConfig(ConfigStore& store, ClientOptions& o) {
    Reader read(store);

    if (!o.adapterIndex)
        if (const std::optional<int32_t> adapter = read.Int("adapter"))
            o.adapterIndex = InRange("adapter", *adapter, 0, kMaxAdapterIndex);
    if (const std::optional<std::string> gpu = read.Text("gpu"); gpu && !gpu->empty())
        ZynGfx::SelectGpuById(o.gpu, *gpu);
    if (const auto mode = read.Name("antialiasing", kAntiAliasingModes))
        o.antiAliasing = *mode;
    if (const auto mode = read.Name("upmode", kUpscalingModes)) {
        o.upscaling = *mode;
        if (*mode >= 5)
            o.antiAliasing = 0;   // the FSR3 modes do their own anti-aliasing
    }
    if (const auto mode = read.Name("fsr3g", kFrameGeneration))
        o.frameGeneration = *mode;
    if (read.Bool("dlss").value_or(false)) {
        o.dlssFlag = 1;
        o.dlssFrameGeneration = 0;
        o.dlssMode = read.Name("dlssmode", kDlssModes).value_or(1);
        if (o.dlssMode != 0) {
            o.antiAliasing = 0;
            o.upscaling = 0;
        }
    }
    if (o.upscaling == 0 || o.dlssFlag)
        o.frameGeneration = 0;

    const bool borderless = read.Bool("borderless").value_or(false);
    const bool fullscreen = read.Bool("fullscreen").value_or(false);
    if (borderless && fullscreen) {
        Debug::Error("[Config] Bad combination of fullscreen/borderless defaulting to fullscreen");
        o.displayMode = DisplayModeValue::Fullscreen;
    } else {
        o.displayMode = fullscreen   ? DisplayModeValue::Fullscreen
                        : borderless ? DisplayModeValue::Borderless
                                     : DisplayModeValue::Windowed;
    }

    if (const auto rate = read.Int("capturefps")) {
        if (*rate >= 1 && *rate <= 120)
            o.captureFps = uint32_t(*rate);
        else
            ConfigOptions::ReportInvalid("capturefps", std::to_string(*rate));
    }
    SetFlag(o.featureFlags, FeatureFlag::HighQualityCapture, read.Bool("capturehq").value_or(false));
    if (const auto categories = read.Text("debug"))
        Debug::SetCategories(Debug::GetLogger(), categories->c_str());
    if (const auto quality = read.Name("envmapprobes", kFourQualities); quality && quality != o.environmentProbeQuality) {
        static constexpr std::pair<float, int32_t> kProbes[] = {{0.25f, 299}, {0.5f, 399}, {1.0f, 2000}};
        o.environmentProbeQuality = *quality;
        if (*quality >= 1) {
            o.environmentProbeScale = kProbes[*quality - 1].first;
            o.environmentProbeDistance = kProbes[*quality - 1].second;
        }
        o.environmentProbesChanged = true;
    }

    if (!read.Has("glow")) {
        SetFlag(o.featureFlags, FeatureFlag::NoGlow, false);
        o.glowQuality = 2;
        read.WriteBack("glow", "3");
    } else {
        ApplyQualitySwitch(read.Int("glow"), "glow", o.featureFlags, FeatureFlag::NoGlow, o.glowQuality);
    }
    if (!read.Has("uiglow")) {
        const bool lowPreset = store.GetInt("gfxquality", 3) == 1;
        SetFlag(o.featureFlags, FeatureFlag::NoInterfaceGlow, lowPreset);
        if (!lowPreset)
            o.interfaceGlowQuality = 2;
        read.WriteBack("uiglow", lowPreset ? "0" : "3");
    } else {
        ApplyQualitySwitch(read.Int("uiglow"), "uiglow", o.featureFlags, FeatureFlag::NoInterfaceGlow,
                           o.interfaceGlowQuality);
    }
    if (!read.Has("uiglowintensity"))
        read.WriteBack("uiglowintensity", "0.75");
    else if (const auto value = read.Float("uiglowintensity"))
        o.interfaceGlowIntensity = std::clamp(*value, 0.0f, 1.0f);

    if (const ZynLib::CharXMLNode* joysticks = store.FindKey("joysticks")) {
        o.joysticks.emplace();
        ReadJoysticks(*joysticks, *o.joysticks);
    }
    if (o.logFile.empty())
        if (const auto file = read.Text("logfile"); file && !file->empty())
            o.logFile = PersonalPath("logfile", *file).value_or("");
    if (const auto background = read.Text("startmenubackground")) {
        if (o.startMenuBackground.empty())
            o.startMenuBackground = *background;
    } else {
        if (const auto extension = read.Text("startmenubackgroundextension"))
            o.startMenuBackgroundExtension = *extension;
        if (const auto personal = read.Bool("startmenubackgroundpersonal"))
            o.startMenuBackgroundPersonal = *personal;
    }

    std::optional<int32_t> parallax = read.Name("pom", kFourQualities);
    if (!read.Has("pom")) {
        read.WriteBack("pom", "high");
        parallax = 3;
    }
    if (parallax && *parallax != o.parallaxQuality) {
        static constexpr std::array<float, 2> kSamples[] = {{8.0f, 16.0f}, {16.0f, 32.0f}, {16.0f, 64.0f}};
        o.parallaxQuality = *parallax;
        if (*parallax >= 1)
            o.parallaxSamples = kSamples[*parallax - 1];
    }
    constexpr uint32_t kDefaultTarget = VideoBaseParameters::kDefaultFrameRateTarget;
    if (!read.Has("frameratelimit")) {
        o.frameRateLimit = true;
        o.frameRateTarget = kDefaultTarget;
        read.WriteBack("frameratelimit", "true");
        read.WriteBack("frameratetarget", std::to_string(kDefaultTarget).c_str());
    } else {
        o.frameRateLimit = read.Bool("frameratelimit").value_or(true);
        const int32_t target = read.Int("frameratetarget").value_or(int32_t(kDefaultTarget));
        o.frameRateTarget = uint32_t(InRange("frameratetarget", target, 1, INT32_MAX).value_or(int32_t(kDefaultTarget)));
    }
    if (o.height == 0)
        if (const auto value = read.Int("res_height"))
            o.height = InRange("res_height", *value, 0, kMaxResolution).value_or(0);
    if (o.width == 0)
        if (const auto value = read.Int("res_width"))
            o.width = InRange("res_width", *value, 0, kMaxResolution).value_or(0);
    if (!read.Has("shadows")) {
        SetFlag(o.featureFlags, FeatureFlag::NoShadows, true);
        read.WriteBack("shadows", "0");
    } else if (const auto value = read.Int("shadows")) {
        if (*value == 0) {
            SetFlag(o.featureFlags, FeatureFlag::NoShadows, true);
        } else if (*value >= 1 && *value <= 254) {
            SetFlag(o.featureFlags, FeatureFlag::NoShadows, false);
            o.shadowQuality = std::min(*value, 3);
        } else {
            ConfigOptions::ReportInvalid("shadows", std::to_string(*value));
        }
    }
    SetFlag(o.featureFlags, FeatureFlag::SoftShadows, read.Bool("softshadows").value_or(true));
    static constexpr const char* kVolumeKeys[] = {"volumetotal",   "volumeeffects", "volumevoice",
                                                  "volumeui",      "volumeambient", "volumemusic"};
    for (size_t i = 0; i < 6; ++i)
        if (const auto level = read.Float(kVolumeKeys[i]))
            o.volumeGains[i + 1] = CheckedVolumeGain(kVolumeKeys[i], *level).value_or(o.volumeGains[i + 1]);
    if (read.Bool("nosound").value_or(false))
        o.volumeGains[1] = 0.0f;

    if (!read.Has("ssao")) {
        SetFlag(o.featureFlags, FeatureFlag::NoAmbientOcclusion, false);
        o.ambientOcclusionQuality = 2;
        o.ambientOcclusionDerived = {2, 1};
        read.WriteBack("ssao", "3");
    } else if (const auto value = read.Int("ssao")) {
        ApplyQualitySwitch(value, "ssao", o.featureFlags, FeatureFlag::NoAmbientOcclusion,
                           o.ambientOcclusionQuality);
        static constexpr std::array<int32_t, 2> kDerived[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}};
        if (*value >= 1 && *value <= 4)
            o.ambientOcclusionDerived = kDerived[*value - 1];
    }
    ReadHeadTracker(read, o.headTracker);
    ReadOptionFields(read, o);
    const float c = std::clamp(o.lodFactor, 0.0f, 2.0f);
    o.lodCurve = c * c - 2.5f * c + 2.0f;
    if (read.Bool("jpmotion").value_or(false)) {
        o.jpMotion = true;
        U::Path::GetMotionFlags().SetAll(true);
    }
}

}  // namespace Vesk
