// startup/config/configoptions.cpp
#include "startup/config/configoptions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <variant>

#include "startup/config/configstore.h"
#include "universe/path/motionflags.h"
#include "zyngfx/rendersettingsnames.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/stringutil.h"

namespace Vesk {
namespace {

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

    // The value of the entry's name in a renderer name table; a name the table lacks is
    // reported.
    std::optional<int32_t> Name(std::string_view key, std::optional<int32_t> (*lookUp)(std::string_view)) const {
        const std::optional<std::string> text = Text(key);
        if (!text)
            return std::nullopt;
        const std::optional<int32_t> value = lookUp(*text);
        if (!value)
            ConfigOptions::ReportInvalid(key, *text);
        return value;
    }

    void WriteBack(std::string_view key, const char* text) { store_.SetString(key, text); }
    const ConfigStore& Store() const { return store_; }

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

// How a described option treats its key.
enum class OptionRule : uint8_t {
    Set,         // a present, readable value replaces the member; otherwise it is left alone
    Default,     // as Set, but an absent or unreadable value gives the default
    WriteBack,   // as Default, and an absent key gets the default's text written to the store
    OnlyTrue,    // a true value switches the member on; nothing here switches it off
    Fill,        // as Set, but only while the member holds nothing (the command line's value wins)
};

// The value of a name in one of the renderer's name tables; none for a name it lacks.
using NameLookup = std::optional<int32_t> (*)(std::string_view);
template <auto GetTable>
std::optional<int32_t> LookUpName(std::string_view name) {
    const auto& table = GetTable();
    const auto value = table.FindValue(name);
    if (name.empty() || value == table.GetInvalidValue())
        return std::nullopt;
    return int32_t(value);
}

// One option of the store, described once: its key, the member it fills, its rule, its
// default as the text the store would hold (so the value and the text written back cannot
// drift apart), and its limits: numbers are clamped to them, integers outside are refused.
// The other columns serve the options that need them:
// - names: the value is a name of a renderer table and the member takes its position;
// - flag: on the feature word, the bit a boolean sets; on an integer, a quality switch: 0
//   sets the bit (the feature is off), n > 0 clears it and the member takes quality n - 1;
// - index: on the volume gains, the element; the level becomes its gain;
// - check: a text that must pass it (a path below the personal folder, say);
// - defaultFor: a default that follows another entry of the store;
// - steer: the options that follow from this one, brought in line whenever it changes its
//   member.
template <typename Block>
struct OptionField {
    using Member = std::variant<bool Block::*, std::optional<bool> Block::*, int32_t Block::*,
                                std::optional<int32_t> Block::*, uint32_t Block::*, uint64_t Block::*,
                                float Block::*, std::optional<float> Block::*, std::string Block::*,
                                std::array<float, 7> Block::*>;
    const char* key;
    Member member;
    OptionRule rule = OptionRule::Set;
    const char* defaultText = nullptr;
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    NameLookup names = nullptr;
    uint64_t flag = 0;
    size_t index = 0;
    std::optional<std::string> (*check)(std::string_view key, std::string_view text) = nullptr;
    const char* (*defaultFor)(const Reader&) = nullptr;
    void (*steer)(Block&) = nullptr;
};

constexpr double kOpen = std::numeric_limits<double>::infinity();
using Rule = OptionRule;
using O = ClientOptions;
using Field = OptionField<ClientOptions>;

// The interface glow of an absent "uiglow" is off on the low graphics preset.
const char* InterfaceGlowDefault(const Reader& read) { return read.Store().GetInt("gfxquality", 3) == 1 ? "0" : "3"; }

// An FSR3 mode does its own anti-aliasing.
void UpscalerOwnsAntiAliasing(O& o) {
    if (o.upscaling >= int32_t(ZynGfx::UpMode::Fsr3Native))
        o.antiAliasing = 0;
}

void ProbesFollowQuality(O& o) {
    static constexpr std::pair<float, int32_t> kProbes[] = {{0.25f, 299}, {0.5f, 399}, {1.0f, 2000}};
    const int32_t quality = *o.environmentProbeQuality;
    if (quality >= 1) {
        o.environmentProbeScale = kProbes[quality - 1].first;
        o.environmentProbeDistance = kProbes[quality - 1].second;
    }
    o.environmentProbesChanged = true;
}

void ParallaxSamplesFollowQuality(O& o) {
    static constexpr std::array<float, 2> kSamples[] = {{8.0f, 16.0f}, {16.0f, 32.0f}, {16.0f, 64.0f}};
    if (o.parallaxQuality >= 1 && o.parallaxQuality <= 3)
        o.parallaxSamples = kSamples[o.parallaxQuality - 1];
}

void AmbientOcclusionFollowsQuality(O& o) {
    static constexpr std::array<int32_t, 2> kDerived[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}};
    if (o.ambientOcclusionQuality <= 3)
        o.ambientOcclusionDerived = kDerived[o.ambientOcclusionQuality];
}

void MotionFlagsOn(O&) { U::Path::GetMotionFlags().SetAll(true); }

// In the order they are read. The options read after the table combine several keys: the
// DLSS pair, the display mode pair, the frame-rate pair, the shadow levels, the sound
// switch, the GPU, the log categories, the joystick list and the start-menu background.
const Field kOptionFields[] = {
    // --- renderer ---
    {.key = "adapter", .member = &O::adapterIndex, .rule = Rule::Fill, .min = 0,
     .max = ConfigOptions::kMaxAdapterIndex},
    {.key = "antialiasing", .member = &O::antiAliasing, .names = LookUpName<&ZynGfx::GetAAModeTable>},
    {.key = "upmode", .member = &O::upscaling, .names = LookUpName<&ZynGfx::GetUpModeTable>,
     .steer = UpscalerOwnsAntiAliasing},
    {.key = "fsr3g", .member = &O::frameGeneration, .names = LookUpName<&ZynGfx::GetFSR3GTable>},
    {.key = "capturefps", .member = &O::captureFps, .min = 1, .max = 120},
    {.key = "capturehq", .member = &O::featureFlags, .rule = Rule::Default, .defaultText = "false",
     .flag = FeatureFlag::HighQualityCapture},
    {.key = "envmapprobes", .member = &O::environmentProbeQuality,
     .names = LookUpName<&ZynGfx::GetEnvMapProbeQualityTable>, .steer = ProbesFollowQuality},
    {.key = "glow", .member = &O::glowQuality, .rule = Rule::WriteBack, .defaultText = "3", .min = 0,
     .flag = FeatureFlag::NoGlow},
    {.key = "uiglow", .member = &O::interfaceGlowQuality, .rule = Rule::WriteBack, .min = 0,
     .flag = FeatureFlag::NoInterfaceGlow, .defaultFor = InterfaceGlowDefault},
    {.key = "uiglowintensity", .member = &O::interfaceGlowIntensity, .rule = Rule::WriteBack, .defaultText = "0.75",
     .min = 0, .max = 1},
    {.key = "logfile", .member = &O::logFile, .rule = Rule::Fill, .check = ConfigOptions::PersonalPath},
    {.key = "pom", .member = &O::parallaxQuality, .rule = Rule::WriteBack, .defaultText = "high",
     .names = LookUpName<&ZynGfx::GetPOMQualityTable>, .steer = ParallaxSamplesFollowQuality},
    {.key = "res_height", .member = &O::height, .rule = Rule::Fill, .min = 0, .max = ConfigOptions::kMaxResolution},
    {.key = "res_width", .member = &O::width, .rule = Rule::Fill, .min = 0, .max = ConfigOptions::kMaxResolution},
    {.key = "softshadows", .member = &O::featureFlags, .rule = Rule::Default, .defaultText = "true",
     .flag = FeatureFlag::SoftShadows},
    {.key = "ssao", .member = &O::ambientOcclusionQuality, .rule = Rule::WriteBack, .defaultText = "3", .min = 0,
     .flag = FeatureFlag::NoAmbientOcclusion, .steer = AmbientOcclusionFollowsQuality},
    {.key = "captureformat", .member = &O::captureFormat},
    {.key = "chardensity", .member = &O::characterDensity, .rule = Rule::WriteBack, .defaultText = "0.50"},
    {.key = "cockpitcamerascale", .member = &O::cockpitCameraScale, .rule = Rule::WriteBack, .defaultText = "0.50"},
    {.key = "colorcorrection", .member = &O::colorCorrection},
    {.key = "distortion", .member = &O::distortion, .rule = Rule::Default, .defaultText = "false"},
    {.key = "chromaticaberration", .member = &O::chromaticAberration, .rule = Rule::Default, .defaultText = "true"},
    {.key = "effectdistance", .member = &O::effectDistance, .rule = Rule::WriteBack, .defaultText = "0.50"},
    {.key = "envmapinsideglassfactor", .member = &O::envmapInsideGlassFactor, .rule = Rule::WriteBack,
     .defaultText = "1.0", .min = 0.0},
    {.key = "gamma", .member = &O::gamma, .rule = Rule::WriteBack, .defaultText = "1.0", .min = 0.1},
    {.key = "globallightscale", .member = &O::globalLightScale, .rule = Rule::WriteBack, .defaultText = "1.0",
     .min = 0.0},
    {.key = "stardustintensity", .member = &O::stardustIntensity},
    {.key = "handle_activateapp", .member = &O::handleActivateApp},
    {.key = "lodfactor", .member = &O::lodFactor, .rule = Rule::WriteBack, .defaultText = "0.50"},
    {.key = "presentmode", .member = &O::presentMode, .names = LookUpName<&ZynGfx::GetPresentModeTable>},
    {.key = "shaderquality", .member = &O::shaderQuality, .min = 0, .max = ConfigOptions::kMaxShaderQuality},
    {.key = "ssr", .member = &O::screenSpaceReflections, .rule = Rule::Default, .defaultText = "false"},
    {.key = "ssrquality", .member = &O::screenSpaceReflectionQuality, .rule = Rule::Default, .defaultText = "low",
     .names = LookUpName<&ZynGfx::GetShaderQualityTypeTable>},
    {.key = "texturequality", .member = &O::textureQuality, .names = LookUpName<&ZynGfx::GetTextureQualityTable>},
    {.key = "trafficdensity", .member = &O::trafficDensity, .rule = Rule::WriteBack, .defaultText = "0.50"},
    {.key = "volumetric", .member = &O::volumetric, .min = 0, .max = ConfigOptions::kMaxVolumetricQuality},
    {.key = "showfps", .member = &O::showFps, .rule = Rule::OnlyTrue},
    // --- sound: the levels of the volume gains 1 to 6 ---
    {.key = "volumetotal", .member = &O::volumeGains, .index = 1},
    {.key = "volumeeffects", .member = &O::volumeGains, .index = 2},
    {.key = "volumevoice", .member = &O::volumeGains, .index = 3},
    {.key = "volumeui", .member = &O::volumeGains, .index = 4},
    {.key = "volumeambient", .member = &O::volumeGains, .index = 5},
    {.key = "volumemusic", .member = &O::volumeGains, .index = 6},
    {.key = "sounddevice", .member = &O::soundDevice},
    {.key = "disableambientsounds", .member = &O::ambientSoundsDisabled, .rule = Rule::OnlyTrue},
    {.key = "disableeffectsounds", .member = &O::effectSoundsDisabled, .rule = Rule::OnlyTrue},
    {.key = "disablemusic", .member = &O::musicDisabled, .rule = Rule::OnlyTrue},
    {.key = "disablesound", .member = &O::soundDisabled, .rule = Rule::OnlyTrue},
    {.key = "disableuisounds", .member = &O::uiSoundsDisabled, .rule = Rule::OnlyTrue},
    {.key = "disablevoicesounds", .member = &O::voiceSoundsDisabled, .rule = Rule::OnlyTrue},
    // --- input ---
    {.key = "confinemouse", .member = &O::confineMouse},
    {.key = "confinemousefullscreen", .member = &O::confineMouseFullscreen},
    {.key = "gamepadmode", .member = &O::gamepadMode},
    {.key = "improvedcontrollermode", .member = &O::improvedControllerMode},
    {.key = "mouselooksteering", .member = &O::mouseLookSteering},
    {.key = "rumbleintensity", .member = &O::rumbleIntensity, .min = 0, .max = 1},
    {.key = "toggleboost2", .member = &O::toggleBoost},
    {.key = "togglemouselook", .member = &O::toggleMouseLook},
    // --- text database ---
    {.key = "usefallbacktext", .member = &O::useFallbackText},
    {.key = "warnonfallbacktext", .member = &O::warnOnFallbackText},
    {.key = "highlightfallbacktext", .member = &O::highlightFallbackText},
    // --- game ---
    {.key = "aimassist", .member = &O::aimAssist},
    {.key = "autoroll", .member = &O::autoRoll},
    {.key = "thirdpersonflight", .member = &O::thirdPersonFlight},
    {.key = "collisionassist", .member = &O::collisionAssist},
    {.key = "fpusecameraforward", .member = &O::firstPersonCameraForward},
    {.key = "forceshootatcursor", .member = &O::forceShootAtCursor},
    {.key = "stopshipinmenu", .member = &O::stopShipInMenu},
    {.key = "showsignalleakviz", .member = &O::showSignalLeakViz, .rule = Rule::WriteBack, .defaultText = "true"},
    {.key = "showlongrangescanviz", .member = &O::showLongRangeScanViz, .rule = Rule::WriteBack,
     .defaultText = "true"},
    {.key = "saveindentation", .member = &O::saveIndentation},
    {.key = "compresssaves", .member = &O::compressSaves},
    {.key = "scriptlogfiles", .member = &O::scriptLogFiles},
    {.key = "godlog", .member = &O::godLog, .rule = Rule::OnlyTrue},
    {.key = "notestassets", .member = &O::noTestAssets, .rule = Rule::OnlyTrue},
    {.key = "showvisitornames", .member = &O::showVisitorNames, .rule = Rule::OnlyTrue},
    {.key = "skipintro", .member = &O::skipIntro, .rule = Rule::OnlyTrue},
    {.key = "pauseonload", .member = &O::pauseOnLoad, .rule = Rule::OnlyTrue},
    {.key = "jpmotion", .member = &O::jpMotion, .rule = Rule::OnlyTrue, .steer = MotionFlagsOn},
};

// What the head tracker is handed; a mode below 1 and a negative filter strength are refused.
using H = HeadTrackerOptions;
const OptionField<HeadTrackerOptions> kHeadTrackerFields[] = {
    {.key = "opentrackmode", .member = &H::mode, .rule = Rule::Default, .defaultText = "3", .min = 1},
    {.key = "opentrackanglefactor", .member = &H::angleFactor},
    {.key = "opentrackdeadzoneangle", .member = &H::deadZoneAngle},
    {.key = "opentrackpositionfactor", .member = &H::positionFactor},
    {.key = "opentrackdeadzoneposition", .member = &H::deadZonePosition},
    {.key = "opentrackgazeanglefactor", .member = &H::gazeAngleFactor},
    {.key = "opentrackgazedeadzone", .member = &H::gazeDeadZone},
    {.key = "opentrackfilterstrength", .member = &H::filterStrength, .min = 0},
    {.key = "opentrackgazefilterstrength", .member = &H::gazeFilterStrength, .min = 0},
    {.key = "enableopentrack", .member = &H::startReceiver, .rule = Rule::Default, .defaultText = "false"},
};

// The type a member's value is read as: a bit of the feature word is a boolean, an element
// of the volume gains a level.
template <typename Value>
struct ReadAs {
    using Type = Value;
};
template <typename Value>
struct ReadAs<std::optional<Value>> {
    using Type = Value;
};
template <>
struct ReadAs<uint64_t> {
    using Type = bool;
};
template <>
struct ReadAs<std::array<float, 7>> {
    using Type = float;
};

// Open limits are the float's own range.
float ClampToLimits(float value, double min, double max) {
    return std::clamp(value, float(std::max(min, -double(FLT_MAX))), float(std::min(max, double(FLT_MAX))));
}

template <typename Block>
std::optional<int32_t> ReadInteger(const Reader& read, const OptionField<Block>& field) {
    if (field.names)
        return read.Name(field.key, field.names);
    const std::optional<int32_t> value = read.Int(field.key);
    if (!value || (field.min == -kOpen && field.max == kOpen))
        return value;
    constexpr double kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
    return ConfigOptions::InRange(field.key, *value, int32_t(std::clamp(field.min, kLow, kHigh)),
                                  int32_t(std::clamp(field.max, kLow, kHigh)));
}

// The field's value as the store holds it, or none when it is absent or refused (refusals
// are reported by the reader).
template <typename Stored, typename Block>
std::optional<typename ReadAs<Stored>::Type> ReadOption(const Reader& read, const OptionField<Block>& field) {
    using Value = typename ReadAs<Stored>::Type;
    if constexpr (std::is_same_v<Stored, std::array<float, 7>>) {
        const std::optional<float> level = read.Float(field.key);
        return level ? ConfigOptions::CheckedVolumeGain(field.key, *level) : std::nullopt;
    } else if constexpr (std::is_same_v<Value, bool>) {
        return read.Bool(field.key);
    } else if constexpr (std::is_same_v<Value, std::string>) {
        std::optional<std::string> text = read.Text(field.key);
        if (!text || !field.check)
            return text;
        return text->empty() ? std::nullopt : field.check(field.key, *text);
    } else if constexpr (std::is_same_v<Value, int32_t>) {
        return ReadInteger(read, field);
    } else if constexpr (std::is_same_v<Value, uint32_t>) {
        const std::optional<int32_t> value = ReadInteger(read, field);
        return value ? std::optional<uint32_t>(uint32_t(*value)) : std::nullopt;
    } else {
        const std::optional<float> value = read.Float(field.key);
        if (!value)
            return value;
        return ClampToLimits(*value, field.min, field.max);
    }
}

// The default of a field from its text, by the same rules as a stored value.
template <typename Value, typename Block>
Value DefaultOf(const OptionField<Block>& field, const char* defaultText) {
    const std::string_view text = defaultText ? defaultText : "";
    if constexpr (std::is_same_v<Value, bool>)
        return text == "1" || ZynLib::EqualsNoCase(text, "true");
    else if constexpr (std::is_same_v<Value, std::string>)
        return std::string(text);
    else if constexpr (std::is_integral_v<Value>)
        return field.names ? Value(field.names(text).value_or(0))
                           : Value(ZynLib::ParseInt32(std::string(text).c_str(), 10, ';', nullptr, nullptr, 0));
    else
        return ClampToLimits(ZynLib::ParseFloat(std::string(text).c_str(), ';', nullptr, nullptr, 0.0f), field.min,
                             field.max);
}

template <typename Value>
bool HoldsNothing(const Value& value) {
    if constexpr (std::is_same_v<Value, std::string>)
        return value.empty();
    else if constexpr (std::is_arithmetic_v<Value>)
        return value == Value{};
    else
        return !value.has_value();
}

// Puts a read value into its member; true when the member changed.
template <typename Block, typename Stored, typename Value>
bool Assign(Block& block, Stored& target, const OptionField<Block>& field, const Value& value) {
    if constexpr (std::is_same_v<Stored, uint64_t>) {
        SetFlag(target, field.flag, value);
        return false;
    } else if constexpr (std::is_same_v<Stored, std::array<float, 7>>) {
        target[field.index] = value;
        return false;
    } else {
        if constexpr (std::is_same_v<Value, int32_t> && requires { block.featureFlags; }) {
            if (field.flag) {
                SetFlag(block.featureFlags, field.flag, value == 0);
                if (value == 0)
                    return false;
                target = value - 1;
                return true;
            }
        }
        const bool changed = !(target == value);
        target = value;
        return changed;
    }
}

template <typename Block, size_t N>
void ReadOptionFields(Reader& read, Block& block, const OptionField<Block> (&fields)[N]) {
    for (const OptionField<Block>& field : fields) {
        std::visit(
            [&](auto member) {
                auto& target = block.*member;
                using Stored = std::remove_reference_t<decltype(target)>;
                using Value = typename ReadAs<Stored>::Type;
                if constexpr (!std::is_same_v<Stored, uint64_t> && !std::is_same_v<Stored, std::array<float, 7>>)
                    if (field.rule == OptionRule::Fill && !HoldsNothing(target))
                        return;
                const bool present = read.Has(field.key);
                std::optional<Value> value = present ? ReadOption<Stored>(read, field) : std::nullopt;
                const char* defaultText = field.defaultFor ? field.defaultFor(read) : field.defaultText;
                switch (field.rule) {
                case OptionRule::Set:
                case OptionRule::Fill:
                    break;
                case OptionRule::WriteBack:
                    if (!present)
                        read.WriteBack(field.key, defaultText);
                    [[fallthrough]];
                case OptionRule::Default:
                    if (!value)
                        value = DefaultOf<Value>(field, defaultText);
                    break;
                case OptionRule::OnlyTrue:
                    if constexpr (std::is_same_v<Value, bool>)
                        if (!value.value_or(false))
                            return;
                    break;
                }
                if (value && Assign(block, target, field, *value) && field.steer)
                    field.steer(block);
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
    ReadOptionFields(read, o, kOptionFields);
    ReadOptionFields(read, o.headTracker, kHeadTrackerFields);

    if (const std::optional<std::string> gpu = read.Text("gpu"); gpu && !gpu->empty())
        ZynGfx::SelectGpuById(o.gpu, *gpu);
    if (const auto categories = read.Text("debug"))
        Debug::SetCategories(Debug::GetLogger(), categories->c_str());
    if (const ZynLib::CharXMLNode* joysticks = store.FindKey("joysticks")) {
        o.joysticks.emplace();
        ReadJoysticks(*joysticks, *o.joysticks);
    }

    // DLSS takes over upscaling and anti-aliasing unless its mode is off; frame generation
    // needs the FSR upscaler.
    if (read.Bool("dlss").value_or(false)) {
        o.dlssFlag = 1;
        o.dlssFrameGeneration = 0;
        o.dlssMode = read.Name("dlssmode", LookUpName<&ZynGfx::GetDLSSUpscalingTable>).value_or(1);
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

    // The background either names itself or, without a name, says where it is looked up.
    if (const auto background = read.Text("startmenubackground")) {
        if (o.startMenuBackground.empty())
            o.startMenuBackground = *background;
    } else {
        if (const auto extension = read.Text("startmenubackgroundextension"))
            o.startMenuBackgroundExtension = *extension;
        if (const auto personal = read.Bool("startmenubackgroundpersonal"))
            o.startMenuBackgroundPersonal = *personal;
    }

    // The target is written back together with the switch, so a store that sets only the
    // switch keeps following the renderer's default.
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

    // Levels 1 to 254 switch the shadows on with a quality of at most 3; 0 switches them off.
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
    if (read.Bool("nosound").value_or(false))
        o.volumeGains[1] = 0.0f;

    const float c = std::clamp(o.lodFactor, 0.0f, 2.0f);
    o.lodCurve = c * c - 2.5f * c + 2.0f;
}

}  // namespace Vesk
