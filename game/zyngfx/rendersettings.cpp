// zyngfx/rendersettings.cpp
#include "zyngfx/rendersettings.h"

#include <algorithm>

#include "zyngfx/rendersettingsnames.h"

namespace ZynGfx {

void ApplyVolumetricFog(VolumetricFogSettings& fog, const DisplaySetup& current) {
    static constexpr uint32_t kDivisor[4] = {0, 24, 16, 8};
    static constexpr uint32_t kDepth[4] = {0, 64, 128, 128};
    const uint32_t option = fog.activeOption;
    if (option < 1 || option > 3 || current.windowWidth <= 0 || current.windowHeight <= 0) {
        fog.gridWidth = fog.gridHeight = fog.gridDepth = 0;
        fog.startDistance = fog.endDistance = 0.0f;
        return;
    }
    fog.gridWidth = uint32_t(current.windowWidth) / kDivisor[option];
    fog.gridHeight = uint32_t(current.windowHeight) / kDivisor[option];
    fog.gridDepth = kDepth[option];
    fog.startDistance = 32.0f;
    fog.endDistance = 6000.0f;
}

RenderSettings::RenderSettings() {
    InitRenderSettingsTables();
    // Unset sizes: the first display update fills them.
    current_.SetSize(0, 0);
    requested_ = current_;
    ApplyShadowPreset();
    SetDefaultExposure();
    if (direct_)
        fog_.activeOption = fog_.pendingOption;
    else
        RaiseChange(VolumetricFogChanged);
    RaiseChange(SettingsChanged);
}

void RenderSettings::SetCurrentDisplaySetup(const DisplaySetup& setup) {
    current_ = setup;
    const float w = float(setup.renderWidth);
    const float h = float(setup.renderHeight);
    renderSize_[0] = w;
    renderSize_[1] = h;
    if (w > 0.0f && h > 0.0f) {
        const float r = h / w;
        aspect_[0] = r < 0.75f ? w * 0.75f / h : 1.0f;
        aspect_[1] = r < 0.75f ? 0.75f : r;
    }
    pixelFactor_ = w * h / 2073600.0f;
}

void RenderSettings::SetResolution(int32_t width, int32_t height) {
    SetRequestedDisplaySetup(DisplaySetup::WithSize(current_, width, height));
    RaiseChange(WindowChanged);
}

void RenderSettings::SetPresentMode(int32_t mode) {
    SetRequestedDisplaySetup(DisplaySetup::WithPresentMode(current_, mode));
    RaiseChange(PresentModeChanged);
}

void RenderSettings::SetAntiAliasing(int32_t mode) {
    SetRequestedDisplaySetup(DisplaySetup::WithAntiAliasing(current_, mode));
    RaiseChange(DisplaySetupChanged);
}

void RenderSettings::SetUpscaling(int32_t mode) {
    SetRequestedDisplaySetup(DisplaySetup::WithUpscaling(current_, mode));
    RaiseChange(DisplaySetupChanged);
}

void RenderSettings::SetFSR3FrameGen(int32_t value) {
    SetRequestedDisplaySetup(DisplaySetup::WithFSR3FrameGen(current_, value));
    RaiseChange(WindowChanged);
}

void RenderSettings::SetDLSS(int32_t value) {
    SetRequestedDisplaySetup(DisplaySetup::WithDLSS(current_, value, dlssFrameGenAvailable_));
    RaiseChange(DisplaySetupChanged);
}

void RenderSettings::SetDLSSMode(int32_t mode) {
    SetRequestedDisplaySetup(DisplaySetup::WithDLSSMode(current_, mode));
    RaiseChange(DisplaySetupChanged);
}

void RenderSettings::SetDLSSFrameGen(int32_t mode) {
    SetRequestedDisplaySetup(DisplaySetup::WithDLSSFrameGen(current_, mode));
    RaiseChange(DisplaySetupChanged);
}

void RenderSettings::SetGraphicsModes(int32_t aa, int32_t up, int32_t fg3, int32_t dlss, int32_t dlssMode,
                                      int32_t dlssFG, int32_t present) {
    DisplaySetup r = DisplaySetup::WithAntiAliasing(current_, aa);
    if (up == 0) {
        r.upMode = 0;
        r.fsr3FrameGen = 0;
    } else {
        if (DisplaySetup::IsSSAA(r.aaMode) || DisplaySetup::IsFSR3(up))
            r.aaMode = 0;
        r.upMode = up;
        r.dlss = 1;
        r.dlssMode = 0;
        r.dlssFrameGen = 0;
        r.fsr3FrameGen = fg3;
    }
    r = DisplaySetup::WithDLSS(r, dlss, dlssFrameGenAvailable_);
    r = DisplaySetup::WithDLSSFrameGen(r, dlssFG);
    if (dlssMode == 0) {
        r.dlssMode = 0;
        if (r.dlssFrameGen == 0)
            r.dlss = 1;
    } else {
        r.aaMode = 0;
        r.upMode = 0;
        r.fsr3FrameGen = 0;
        r.dlssMode = dlssMode;
    }
    r.presentMode = present;
    SetRequestedDisplaySetup(r);
    RaiseChange(DisplaySetupChanged);
}

void RenderSettings::MarkChanged() {
    ZynLib::MutexLock lock(mutex_);
    RaiseChange(SettingsChanged);
    settingsChanged_ = true;
}

// ---------------------------------------------------------------- feature options

uint64_t& RenderSettings::EditRenderFlags() {
    if (!(PeekChanges() & RenderFlagsChanged))
        pendingRenderFlags_ = renderFlags_;
    return pendingRenderFlags_;
}

void RenderSettings::SetFlagOption(uint64_t flag, bool set) {
    if (direct_) {
        renderFlags_ = set ? (renderFlags_ | flag) : (renderFlags_ & ~flag);
        pendingRenderFlags_ = renderFlags_;
        return;
    }
    uint64_t& pending = EditRenderFlags();
    pending = set ? (pending | flag) : (pending & ~flag);
    RaiseChange(RenderFlagsChanged | ResolutionResourcesChanged);
}

void RenderSettings::SetTextureQuality(int32_t quality) {
    textureQuality_ = quality;
    if (!direct_)
        RaiseChange(TexturesChanged);
}

void RenderSettings::SetShadowQuality(uint32_t quality) {
    if (quality != shadowQuality_) {
        const uint32_t previous = shadowQuality_;
        shadowQuality_ = std::min(quality, 3u);
        if (direct_)
            return;
        if (previous != 1)
            shadowMapsToRebuild_ = true;
        RaiseChange(ShadowsChanged);
        MarkChanged();
    }
    if (!direct_)
        UpdateGfxSettingsTooHigh();
}

void RenderSettings::SetSSAO(uint32_t n) {
    if (direct_) {
        SetFlagOption(SsaoOff, n == 0);
        return;
    }
    if (n >= 1) {
        ssaoUsed_ = true;
        ssaoQuality_ = n - 1;
        static constexpr int32_t kPresets[4][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}};
        if (n <= 4) {
            ssaoPreset_[0] = kPresets[n - 1][0];
            ssaoPreset_[1] = kPresets[n - 1][1];
        }
    }
    SetFlagOption(SsaoOff, n == 0);
    MarkChanged();
}

void RenderSettings::SetGlow(uint32_t n) {
    if (n >= 1) {
        glowQuality_ = n - 1;
        glowMode_ = 2;
    }
    SetFlagOption(GlowOff, n == 0);
    if (!direct_)
        MarkChanged();
}

void RenderSettings::SetUIGlow(uint32_t n) {
    if (n >= 1)
        uiGlowQuality_ = n - 1;
    SetFlagOption(UiGlowOff, n == 0);
    if (!direct_)
        MarkChanged();
}

void RenderSettings::SetDistortion(bool on) { SetFlagOption(DistortionOff, !on); }

bool RenderSettings::SetSSR(uint8_t quality, int32_t value) {
    ssrVariant_ = value == 1 ? 1 : 0;
    if (direct_) {
        activeSsr_ = pendingSsr_ = quality;
        return value == 1;
    }
    pendingSsr_ = quality;
    RaiseChange(SSRChanged | ResolutionResourcesChanged);
    return value == 1;
}

void RenderSettings::SetEnvMapProbeQuality(int32_t quality) {
    if (quality == envMapQuality_)
        return;
    envMapQuality_ = quality;
    static constexpr struct {
        float range;
        uint32_t limit;
    } kProbes[3] = {{0.25f, 299}, {0.5f, 399}, {1.0f, 2000}};
    if (quality >= 1 && quality <= 3) {
        probeRangeScale_ = kProbes[quality - 1].range;
        probeCountLimit_ = kProbes[quality - 1].limit;
        probeSettingsChanged_ = true;
    }
}

void RenderSettings::SetColourLookupMode(uint32_t mode) {
    mode = std::min(mode, 4u);
    if (mode == colourLookupMode_)
        return;
    colourLookupMode_ = mode;
    if (!direct_)
        MarkChanged();
}

void RenderSettings::ApplyShadowPreset() {
    ShadowPreset& s = shadow_;
    s.mapResolution = 2048;
    s.viewConstantFlag = false;
    s.cascadeScales[2] = s.cascadeScales[3] = 1.0f;
    s.further[0] = 1.0f;
    if (shadowQuality_ == 0) {
        renderFlags_ |= NoShadows;
        s.ranges[0] = s.ranges[1] = -1.0f;
        s.cascadeCount = 0;
        s.splitBlend = -1.0f;
        s.viewConstantFactor = -1.0f;
        s.firstCascadeFar = -1.0f;
    } else {
        renderFlags_ &= ~uint64_t(NoShadows);
        static constexpr struct {
            float ranges[2];
            int32_t cascades;
            float splitBlend;
            float firstFar;
            float distance;   // negative: kept
        } kPresets[3] = {
            {{2500.0f, 5000.0f}, 2, 0.35f, 50.0f, 6.5f},
            {{5000.0f, 10000.0f}, 5, 1.0044f, 3.0f, -1.0f},
            {{10000.0f, 10000.0f}, 5, 1.005f, 4.0f, 20.5f},
        };
        const auto& p = kPresets[shadowQuality_ - 1];
        s.ranges[0] = p.ranges[0];
        s.ranges[1] = p.ranges[1];
        s.cascadeCount = p.cascades;
        s.splitBlend = p.splitBlend;
        s.firstCascadeFar = p.firstFar;
        if (p.distance >= 0.0f)
            s.distance = p.distance;
        if (shadowQuality_ == 3) {
            s.viewConstantFlag = true;
            s.cascadeScales[2] = 1.5f;
            s.cascadeScales[3] = 2.0f;
            s.further[0] = 2.0f;
        }
        s.viewConstantFactor = 1.3f;
    }
    if (cinematicShadows_) {
        static constexpr float kOverrides[5][4] = {{0.0f, 0.01f, 0.1f, 15.0f},
                                                   {0.0f, 0.01f, 0.1f, 5.0f},
                                                   {0.0f, 0.0008f, 0.1f, 7.0f},
                                                   {5.0f, 0.0f, 0.3f, 5.0f},
                                                   {4.0f, 0.0f, 0.3f, 1.0f}};
        s.viewConstantFlag = true;
        s.cascadeCount = 5;
        s.splitBlend = 1.0f;
        s.ranges[0] = 25000.0f;
        s.further[0] = 1.0f, s.further[1] = 1.0f, s.further[2] = 2.0f;
        s.cascadeScales[0] = 1.0f, s.cascadeScales[1] = 1.0f, s.cascadeScales[2] = 2.0f, s.cascadeScales[3] = 2.0f;
        std::copy(&kOverrides[0][0], &kOverrides[0][0] + 20, &s.overrides[0][0]);
    }
    pendingRenderFlags_ = renderFlags_;
}

void RenderSettings::SetDefaultExposure() {
    static constexpr float kExposure[9] = {-7.5f, 8.0f, 0.5f, 10.0f, 0.8f, 0.0f, 0.0f, 4.0f, 0.0f};
    std::copy(std::begin(kExposure), std::end(kExposure), exposure_);
    std::fill(std::begin(exposureFlags_), std::end(exposureFlags_), uint8_t{1});
    exposureUploads_.fetch_add(1);
}

void RenderSettings::UpdateGfxSettingsTooHigh() {
    const uint64_t v = gpuMemoryMB_;
    const uint32_t p = uint32_t(current_.renderWidth) * uint32_t(current_.renderHeight);
    const int32_t a = current_.aaMode;
    const int32_t t = textureQuality_;
    const uint32_t s = shadowQuality_;
    const bool demandingAA = a == 5 || a == 6 || a == 7 || a == 9 || a == 10 || a == 11;
    bool tooHigh = false;
    if (v <= 2048) {
        if (t > 0 || s != 0 || !(renderFlags_ & GlowOff) || activeSsr_ != 0)
            tooHigh = true;
        else
            tooHigh = p > 2304000 || (p > 1680000 && a >= 4 && a <= 11);
    } else if (v <= 4096) {
        if (p > 8294400)
            tooHigh = t > 0 || s > 1 || demandingAA;
        else if (p == 8294400)
            tooHigh = t > 1 || s > 1 || demandingAA;
        else if (p >= 4096000)
            tooHigh = (s > 1 && t > 1) || demandingAA;
        else if (p > 2304000)
            tooHigh = demandingAA;
    }
    settingsTooHigh_ = tooHigh;
}

}  // namespace ZynGfx
