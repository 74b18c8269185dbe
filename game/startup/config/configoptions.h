// startup/config/configoptions.h
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zyngfx/gpuselection.h"
#include "zyngfx/videobase.h"

class ConfigStore;

namespace Vesk {

// Bits of the renderer's 64-bit feature word that the options touch.
namespace FeatureFlag {
inline constexpr uint64_t HighQualityCapture = 0x8;
inline constexpr uint64_t NoShadows = 0x20;
inline constexpr uint64_t NoGlow = 0x80;
inline constexpr uint64_t SoftShadows = 0x200000;
inline constexpr uint64_t NoAmbientOcclusion = 0x800000;
inline constexpr uint64_t NoInterfaceGlow = uint64_t(1) << 63;
}  // namespace FeatureFlag

// Display modes of the renderer parameters.
namespace DisplayModeValue {
inline constexpr int32_t Windowed = 1;
inline constexpr int32_t Fullscreen = 2;
inline constexpr int32_t Borderless = 3;
}  // namespace DisplayModeValue

// One entry of the input system's list of known joysticks.
struct JoystickAssignment {
    std::string deviceName;
    uint32_t slot = 9;   // 0-7, or 9 for none
    bool current = false;
};

// What the head tracker is handed from the "opentrack..." keys; absent values stay unset.
struct HeadTrackerOptions {
    int32_t mode = 3;
    std::optional<float> angleFactor, deadZoneAngle, positionFactor, deadZonePosition, gazeAngleFactor, gazeDeadZone;
    std::optional<int32_t> filterStrength, gazeFilterStrength;
    bool startReceiver = false;   // "enableopentrack"
};

// Every setting that the command line and the "config" store decide at start, as plain
// values. The game client owns one, lets the command line's first pass, the configuration
// and the command line's second pass fill it in that order, and hands each part to its
// system (renderer, sound, input, text database, game) as that system comes up. An unset
// optional means "leave the system's own value".
struct ClientOptions {
    // --- the client's render integers ---
    int32_t width = 0;    // 0: not given
    int32_t height = 0;   // 0: not given
    int32_t presentMode = 0;
    int32_t antiAliasing = 0;
    int32_t upscaling = 0;
    int32_t frameGeneration = 0;
    int32_t dlssFrameGeneration = 0;
    int32_t dlssMode = 0;
    int32_t dlssFlag = 0;

    // --- renderer parameters ---
    std::optional<int32_t> adapterIndex;
    int32_t displayMode = DisplayModeValue::Windowed;
    ZynGfx::GpuChoice gpu;
    uint64_t featureFlags = FeatureFlag::SoftShadows;
    std::optional<int32_t> captureFormat;
    uint32_t captureFps = 0;   // 0: the renderer's own rate
    std::optional<int32_t> colorCorrection;
    std::optional<bool> handleActivateApp;
    bool distortion = false;
    bool chromaticAberration = true;
    float gamma = 1.0f;
    float globalLightScale = 1.0f;
    std::optional<float> stardustIntensity;
    float envmapInsideGlassFactor = 1.0f;
    std::optional<int32_t> shaderQuality;
    int32_t shadowQuality = 0;
    int32_t glowQuality = 2;
    int32_t interfaceGlowQuality = 2;
    float interfaceGlowIntensity = 0.75f;
    int32_t ambientOcclusionQuality = 2;
    std::array<int32_t, 2> ambientOcclusionDerived{2, 1};
    bool screenSpaceReflections = false;
    int32_t screenSpaceReflectionQuality = 0;
    std::optional<int32_t> textureQuality;
    std::optional<int32_t> volumetric;
    int32_t parallaxQuality = 3;
    std::array<float, 2> parallaxSamples{16.0f, 64.0f};
    std::optional<int32_t> environmentProbeQuality;
    float environmentProbeScale = 0.0f;
    int32_t environmentProbeDistance = 0;
    bool environmentProbesChanged = false;
    bool frameRateLimit = true;
    uint32_t frameRateTarget = VideoBaseParameters::kDefaultFrameRateTarget;
    std::optional<double> exposure;
    bool gpuMemoryBudgetGiven = false;
    uint64_t gpuMemoryBudget = 0;   // bytes
    bool disableShaderCache = false;
    // The render parameter library.
    float characterDensity = 0.5f;
    float cockpitCameraScale = 0.5f;
    float effectDistance = 0.5f;
    float lodFactor = 0.5f;
    float lodCurve = 1.0f;   // c*c - 2.5*c + 2 with c the factor clamped to 0-2
    float trafficDensity = 0.5f;

    // --- sound ---
    std::array<float, 7> volumeGains{1, 1, 1, 1, 1, 1, 1};   // 1 total, 2 effects, 3 voice, 4 UI, 5 ambient, 6 music
    bool soundDisabled = false;
    bool musicDisabled = false;
    bool effectSoundsDisabled = false;
    bool ambientSoundsDisabled = false;
    bool uiSoundsDisabled = false;
    bool voiceSoundsDisabled = false;
    std::string soundDevice;
    bool noSoundThrottle = false;

    // --- input ---
    std::optional<bool> confineMouse;
    std::optional<bool> confineMouseFullscreen;
    std::optional<float> rumbleIntensity;   // 0-1
    std::optional<int32_t> gamepadMode;
    std::optional<int32_t> improvedControllerMode;
    std::optional<bool> mouseLookSteering;
    std::optional<bool> toggleBoost;
    std::optional<bool> toggleMouseLook;
    std::optional<std::vector<JoystickAssignment>> joysticks;
    uint32_t headTrackingMode = 1;   // "forcehmd"
    HeadTrackerOptions headTracker;

    // --- text database ---
    std::optional<bool> useFallbackText;
    std::optional<bool> warnOnFallbackText;
    std::optional<bool> highlightFallbackText;

    // --- game ---
    std::optional<int32_t> aimAssist;
    std::optional<bool> autoRoll;
    std::optional<bool> thirdPersonFlight;
    std::optional<bool> collisionAssist;
    std::optional<bool> firstPersonCameraForward;
    std::optional<bool> forceShootAtCursor;
    std::optional<bool> stopShipInMenu;
    bool showSignalLeakViz = true;
    bool showLongRangeScanViz = true;
    std::optional<bool> saveIndentation;
    std::optional<bool> compressSaves;
    bool noSaveMultithreading = false;
    bool godLog = false;
    bool scriptLogFiles = false;
    std::string logFile;
    std::string startMenuBackground;
    std::string startMenuBackgroundExtension;
    bool startMenuBackgroundPersonal = false;
    bool noTestAssets = false;
    bool showVisitorNames = false;
    bool skipIntro = false;
    bool showFps = false;
    bool pauseOnLoad = false;
    bool jpMotion = false;   // also applied to U::Path::MotionFlags by LoadConfig
};

// The start-up work on the "config" store: migration of an older layout and the reading of
// every option into ClientOptions. Unknown or malformed values are logged (where the value
// is refused) and fall back to their defaults; nothing here is fatal.
class ConfigOptions {
public:
    // A volume level (0-1) as a linear gain: -30 dB at 0 up to 0 dB at 1; exactly 0 when
    // the level's magnitude is below 0.0001. Levels above 1 count as 1 (no amplification).
    static float VolumeGain(double level);

    // Checks of the values that the command line and the store give, made by the one code
    // that reads each value. A refused value is logged as "[Config] Invalid value '%s' for
    // option '%s', using the default" and the setting keeps its default; a clamped one is
    // logged as such.
    static constexpr int32_t kMaxAdapterIndex = 63;
    static constexpr int32_t kMaxResolution = 16384;        // pixels per side; 0 means "not given"
    static constexpr int32_t kMaxShaderQuality = 5;         // 0-2, and 3-5 for the legacy shaders
    static constexpr int32_t kMaxVolumetricQuality = 3;
    // `value` when it lies in min..max.
    static std::optional<int32_t> InRange(std::string_view key, int32_t value, int32_t min, int32_t max);
    // `value` when it is a finite number.
    static std::optional<double> Finite(std::string_view key, double value);
    // The gain of a volume level clamped to 0-1; none for a level that is no number.
    static std::optional<float> CheckedVolumeGain(std::string_view key, double level);
    // A file or folder name below the personal folder: not empty, relative, without ".."
    // steps, colons or zero bytes. The log file and the capture folder stay inside it.
    static std::optional<std::string> PersonalPath(std::string_view key, std::string_view path);
    static void ReportInvalid(std::string_view key, std::string_view text);

    // Brings a store of an older "configversion" to version 4 and saves it; a store at
    // version 4 or above is left alone and not saved. `steamDeck` applies that device's
    // defaults to the graphics presets of stores up to version 1.
    static void MigrateConfig(ConfigStore& store, bool steamDeck);
    // Reads every option of the store into `options`; missing entries with a default are
    // written back to the store (memory only: the caller saves the store later). A store
    // without a root is read as an empty one and nothing is written back.
    static void LoadConfig(ConfigStore& store, ClientOptions& options);
};

}  // namespace Vesk
