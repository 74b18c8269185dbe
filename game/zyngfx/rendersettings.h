// zyngfx/rendersettings.h
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "zyngfx/displaysetup.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/singleton.h"

namespace ZynGfx {

// The volumetric fog options: the quality asked for and the one in use, and the froxel grid
// the fog pass renders into. The numeric defaults below belong to the fog pass.
struct VolumetricFogSettings {
    std::string name = "volume";
    uint32_t activeOption = 0;    // 0 off, 1-3 quality
    uint32_t pendingOption = 2;
    uint32_t gridWidth = 0, gridHeight = 0, gridDepth = 0;
    float startDistance = 0.0f, endDistance = 0.0f;
    bool resourcesPresent = false;
    // Defaults of the fog pass's own tuning values, in the pass's field order.
    uint32_t flags = 0;
    float density[2] = {1e-4f, 0.003f};
    float sliceRange[2][2] = {{64.0f, 64.0f}, {64.0f, 64.0f}};
    int32_t steps[2] = {1, 1};
    bool enabled = true;
    float lightRange[2] = {128.0f, 128.0f};
    float lightDistance = 64.0f;
    float shadowRange[2][2] = {{128.0f, 128.0f}, {128.0f, 128.0f}};
    float blend[4] = {0.5f, 0.5f, 0.75f, 1.0f};
    uint32_t maxVolumes = 65536;
    float fadeRange[2] = {8000.0f, 8000.0f};
    float maxDistance = 8000.0f;
};

// Derives the froxel grid from the active option and the current window size.
void ApplyVolumetricFog(VolumetricFogSettings& fog, const DisplaySetup& current);

// The render settings: the graphics options, the display setup in use and the one asked
// for, the GPU request and the pending-change word through which options and the back end
// ask the frame road for work before the next frame. Setters never act at once: they write
// the requested values and raise change bits that `VideoBase::BeginFrame` applies.
class RenderSettings : public ZynLib::Singleton<RenderSettings> {
public:
    // Bits of the pending-change word.
    enum ChangeFlags : uint32_t {
        SettingsChanged = 0x1,
        ReloadMaterials = 0x2,
        DisplaySetupChanged = 0x4,
        ShadowsChanged = 0x8,
        WindowChanged = 0x40,
        FlushMeshes = 0x80,
        TexturesChanged = 0x100,
        PresentModeChanged = 0x200,
        RenderFlagsChanged = 0x400,
        SSRChanged = 0x800,
        VolumetricFogChanged = 0x1000,
        ResolutionResourcesChanged = 0x2000,
        StatesChanged = 0x4000,
        FlushMeshesAndLists = 0x8000,
        SwapchainOutOfDate = 0x20000,
        DeviceLost = 0x40000,
        ShadowFormatToggled = 0x400000,
        FlushMeshesAndAssets = 0x800000,
    };
    // Bits of the RenderFlags words.
    enum RenderFlag : uint64_t {
        NoShadows = 0x20,
        HdrOff = 0x40,
        GlowOff = 0x80,
        FogOff = 0x100,
        SsaoOff = 0x800000,
        DistortionOff = 0x1000000,
        UiGlowOff = 0x8000000000000000ull,
    };

    // Starts in direct mode with unset display setups and the default options; the
    // pending word holds SettingsChanged.
    RenderSettings();

    void RaiseChange(uint32_t bits) { changes_.fetch_or(bits, std::memory_order_acq_rel); }
    // Takes the bits out of the word and answers which of them were set.
    uint32_t TakeChanges(uint32_t bits) { return changes_.fetch_and(~bits, std::memory_order_acq_rel) & bits; }
    uint32_t PeekChanges() const { return changes_.load(std::memory_order_acquire); }

    // While direct mode is on (from construction until the renderer starts) the option
    // setters write the active values and raise no change bits.
    void SetDirectSettings(bool direct) { direct_ = direct; }
    bool IsDirectSettings() const { return direct_; }

    // GPU selection: -1 asks for the automatic choice.
    bool IsGPUAutomatic() const { return requestedGpu_ < 0; }
    int32_t GetRequestedGPU() const { return requestedGpu_; }
    void SetRequestedGPU(int32_t index) { requestedGpu_ = index; }
    int32_t GetGPUInUse() const { return gpuInUse_; }
    // The GPU chosen, with its memory in MiB for the settings-too-high verdict.
    void SetGPUInUse(int32_t index, uint64_t videoMemoryMB = 0) {
        gpuInUse_ = index;
        gpuMemoryMB_ = videoMemoryMB;
    }

    // --- display setup ---
    const DisplaySetup& GetCurrentDisplaySetup() const { return current_; }
    // Also derives the aspect pair and the pixel factor (pixels over those of 1920 x 1080).
    void SetCurrentDisplaySetup(const DisplaySetup& setup);
    const DisplaySetup& GetRequestedDisplaySetup() const { return requested_; }
    void SetRequestedDisplaySetup(const DisplaySetup& setup) {
        requested_ = setup;
        requestedSet_ = true;
    }
    float GetAspectX() const { return aspect_[0]; }
    float GetAspectY() const { return aspect_[1]; }
    float GetPixelFactor() const { return pixelFactor_; }

    // Each builds the requested setup from the current one, applies its rule and raises its bit.
    void SetResolution(int32_t width, int32_t height);
    void SetPresentMode(int32_t mode);
    void SetAntiAliasing(int32_t mode);
    void SetUpscaling(int32_t mode);
    void SetFSR3FrameGen(int32_t value);
    void SetDLSS(int32_t value);
    void SetDLSSMode(int32_t mode);
    void SetDLSSFrameGen(int32_t mode);
    void SetGraphicsModes(int32_t aa, int32_t up, int32_t fg3, int32_t dlss, int32_t dlssMode, int32_t dlssFG,
                          int32_t present);
    void SetDLSSAutoFrameGen(bool flag) { dlssAutoFrameGen_ = flag; }
    void SetDLSSFrameGenAvailable(bool available) { dlssFrameGenAvailable_ = available; }

    // Raises SettingsChanged under the settings mutex so that the next frame re-applies.
    void MarkChanged();

    // --- feature options ---
    uint64_t GetRenderFlags() const { return renderFlags_; }
    uint64_t GetPendingRenderFlags() const { return pendingRenderFlags_; }
    // Makes the pending word the active one (the frame road, for RenderFlagsChanged).
    void ApplyPendingRenderFlags() { renderFlags_ = pendingRenderFlags_; }

    void SetTextureQuality(int32_t quality);
    int32_t GetTextureQuality() const { return textureQuality_; }
    // 0-3, larger is clamped; 0 is no shadows.
    void SetShadowQuality(uint32_t quality);
    uint32_t GetShadowQuality() const { return shadowQuality_; }
    void SetSSAO(uint32_t n);
    void SetGlow(uint32_t n);
    void SetUIGlow(uint32_t n);
    void SetDistortion(bool on);
    // Returns whether the variant (value 1) is on.
    bool SetSSR(uint8_t quality, int32_t value);
    void SetEnvMapProbeQuality(int32_t quality);
    void SetColourLookupMode(uint32_t mode);
    void SetFrameCapture(bool on) { frameCapture_ = on; }
    bool IsFrameCaptureOn() const { return frameCapture_; }

    // The shadow fields that the cascades and view constants read, from the shadow quality.
    void ApplyShadowPreset();
    void SetDefaultExposure();
    void UpdateGfxSettingsTooHigh();
    bool AreGfxSettingsTooHigh() const { return settingsTooHigh_; }

    VolumetricFogSettings& GetVolumetricFog() { return fog_; }

    // Budgets given by the player in bytes ("gpumemorybudget" for device-local memory); 0
    // leaves the driver's or the fallback budget.
    void SetDeviceBudgetOverride(uint64_t bytes) { deviceBudgetOverride_ = bytes; }
    uint64_t GetDeviceBudgetOverride() const { return deviceBudgetOverride_; }
    void SetHostBudgetOverride(uint64_t bytes) { hostBudgetOverride_ = bytes; }
    uint64_t GetHostBudgetOverride() const { return hostBudgetOverride_; }

    // The pipeline cache file is read and written unless "disableshadercache" was given.
    void SetShaderCache(bool on) { shaderCache_ = on; }
    bool IsShaderCacheOn() const { return shaderCache_; }

    // The gamma the final pass corrects for.
    float GetGamma() const { return gamma_; }

    // Read by the passes; set here from the options.
    struct ShadowPreset {
        uint32_t mapResolution = 2048;
        float ranges[2] = {-1.0f, -1.0f};
        int32_t cascadeCount = 0;
        float splitBlend = -1.0f;
        float viewConstantFactor = -1.0f;
        float firstCascadeFar = -1.0f;
        bool viewConstantFlag = false;
        float cascadeScales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float further[3] = {1.0f, 0.0f, 0.0f};
        float distance = 0.0f;
        float overrides[5][4] = {};
    };
    const ShadowPreset& GetShadowPreset() const { return shadow_; }
    void SetCinematicShadows(bool on) { cinematicShadows_ = on; }
    bool ShadowMapsToRebuild() const { return shadowMapsToRebuild_; }
    uint32_t GetSSAOQualityIndex() const { return ssaoQuality_; }
    const int32_t* GetSSAOPreset() const { return ssaoPreset_; }
    uint32_t GetGlowQualityIndex() const { return glowQuality_; }
    uint32_t GetUIGlowQualityIndex() const { return uiGlowQuality_; }
    uint8_t GetPendingSSRQuality() const { return pendingSsr_; }
    uint8_t GetSSRQuality() const { return activeSsr_; }
    void ApplyPendingSSR() { activeSsr_ = pendingSsr_; }
    int32_t GetEnvMapProbeQuality() const { return envMapQuality_; }
    float GetProbeRangeScale() const { return probeRangeScale_; }
    uint32_t GetProbeCountLimit() const { return probeCountLimit_; }
    uint32_t GetColourLookupMode() const { return colourLookupMode_; }
    const float* GetExposure() const { return exposure_; }
    int32_t GetExposureUploads() const { return exposureUploads_.load(); }

private:
    // Starts a pending RenderFlags edit: the active word is copied first unless edits of
    // this frame are pending already, so that several edits accumulate.
    uint64_t& EditRenderFlags();
    void SetFlagOption(uint64_t flag, bool set);

    std::atomic<uint32_t> changes_{0};
    bool direct_ = true;
    int32_t requestedGpu_ = -1;
    int32_t gpuInUse_ = -1;
    uint64_t gpuMemoryMB_ = 0;
    DisplaySetup current_;
    DisplaySetup requested_;
    bool requestedSet_ = false;
    float renderSize_[2] = {0.0f, 0.0f};
    float aspect_[2] = {1.0f, 1.0f};
    float pixelFactor_ = 0.0f;
    bool dlssFrameGenAvailable_ = false;
    bool dlssAutoFrameGen_ = false;
    ZynLib::Mutex mutex_;
    bool settingsChanged_ = false;

    uint64_t renderFlags_ = 0;
    uint64_t pendingRenderFlags_ = 0;
    int32_t textureQuality_ = 2;
    uint32_t shadowQuality_ = 0;
    bool shadowMapsToRebuild_ = false;
    bool cinematicShadows_ = false;
    ShadowPreset shadow_;
    uint32_t ssaoQuality_ = 0;
    int32_t ssaoPreset_[2] = {0, 0};
    bool ssaoUsed_ = false;
    uint32_t glowQuality_ = 2;
    int32_t glowMode_ = 0;
    uint32_t uiGlowQuality_ = 0;
    uint8_t activeSsr_ = 0;
    uint8_t pendingSsr_ = 0;
    uint32_t ssrVariant_ = 0;
    int32_t envMapQuality_ = 0;
    float probeRangeScale_ = 1.0f;
    uint32_t probeCountLimit_ = 0;
    bool probeSettingsChanged_ = false;
    uint32_t colourLookupMode_ = 0;
    VolumetricFogSettings fog_;
    float exposure_[9] = {};
    uint8_t exposureFlags_[3] = {};
    std::atomic<int32_t> exposureUploads_{0};
    bool frameCapture_ = false;
    bool settingsTooHigh_ = false;
    float gamma_ = 1.0f;
    uint64_t deviceBudgetOverride_ = 0;
    uint64_t hostBudgetOverride_ = 0;
    bool shaderCache_ = true;
};

}  // namespace ZynGfx
