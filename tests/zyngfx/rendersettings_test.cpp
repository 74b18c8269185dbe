// Graphics option names, the rules that keep display modes consistent, scene sizes, the
// feature options and the settings-too-high verdict.
#include <gtest/gtest.h>

#include <utility>

#include <cmath>

#include "logcapture.h"
#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/rendersettingsnames.h"
#include "zyngfx/shadersem.h"
#include "zyngfx/videobase.h"

namespace {

using ZynGfx::AAMode;
using ZynGfx::DisplaySetup;
using ZynGfx::RenderSettings;

TEST(RenderSettingsNames, UnknownNamesGiveTheTableSize) {
    EXPECT_EQ(ZynGfx::GetAAModeTable().FindValue("taa_half"), AAMode::TaaHalf);
    EXPECT_EQ(ZynGfx::GetAAModeTable().FindValue("TAA_HALF"), AAMode::Count);   // case-sensitive
    EXPECT_EQ(int(ZynGfx::GetUpModeTable().FindValue("")), 10);
    EXPECT_EQ(int(ZynGfx::GetPresentModeTable().FindValue("fifo")), 3);
    EXPECT_EQ(int(ZynGfx::GetDLSSFrameGenTable().FindValue("2X")), 2);
    EXPECT_EQ(int(ZynGfx::GetDLSSFrameGenTable().FindValue("2x")), 5);
    EXPECT_EQ(int(ZynGfx::GetDLSSTable().FindValue("on")), 0);
    EXPECT_STREQ(ZynGfx::GetVolumeNoiseTable().FindName(ZynGfx::VolumeNoise::Cone), "VOLUMENOISE_CONE");
    EXPECT_STREQ(ZynGfx::GetVolumeNoiseTable().FindName(ZynGfx::VolumeNoise::Count), "VOLUMENOISE_ENUMSIZE");
}

// The rules as the user interface meets them, each from a fresh current setup.
TEST(RenderSettings, ModeRulesSwitchOffWhatExcludesTheNewMode) {
    struct Case {
        const char* what;
        void (*apply)(RenderSettings&);
        int32_t aa, up, fg3, dlss, dlssMode;
    } cases[] = {
        {"ssaa_4x with fsr_quality together", [](RenderSettings& s) { s.SetGraphicsModes(9, 3, 0, 1, 0, 0, 3); },
         0, 3, -1, 1, 0},
        {"msaa_4x over fsr3_quality", [](RenderSettings& s) { s.SetAntiAliasing(5); }, 5, 0, -1, 1, 0},
        {"unknown anti-aliasing name is stored as 14", [](RenderSettings& s) { s.SetAntiAliasing(14); }, 14, 0, -1,
         1, 0},
        {"frame generation without an upscaler", [](RenderSettings& s) {
             s.SetUpscaling(0);
             s.SetCurrentDisplaySetup(s.GetRequestedDisplaySetup());
             s.SetFSR3FrameGen(1);
         }, 0, 0, 0, 1, 0},
        {"DLSS on", [](RenderSettings& s) { s.SetDLSS(0); }, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        RenderSettings settings;
        DisplaySetup current;
        current.aaMode = 0;
        current.upMode = 6;   // fsr3_quality
        current.fsr3FrameGen = 1;
        settings.SetCurrentDisplaySetup(current);
        c.apply(settings);
        const DisplaySetup& r = settings.GetRequestedDisplaySetup();
        EXPECT_EQ(r.aaMode, c.aa) << c.what;
        EXPECT_EQ(r.upMode, c.up) << c.what;
        if (c.fg3 >= 0) {
            EXPECT_EQ(r.fsr3FrameGen, c.fg3) << c.what;
        }
        EXPECT_EQ(r.dlss, c.dlss) << c.what;
        EXPECT_EQ(r.dlssMode, c.dlssMode) << c.what;
        EXPECT_NE(settings.PeekChanges() & (RenderSettings::DisplaySetupChanged | RenderSettings::WindowChanged), 0u)
            << c.what;
    }
    // msaa_4x beside an FSR 1 upscaler: both stay.
    DisplaySetup fsr1;
    fsr1.upMode = 3;
    const DisplaySetup both = DisplaySetup::WithAntiAliasing(fsr1, 5);
    EXPECT_EQ(both.aaMode, 5);
    EXPECT_EQ(both.upMode, 3);
}

TEST(RenderSettings, SceneSizeFollowsSupersamplingAndUpscaling) {
    struct Case {
        int32_t aa, up, width, height;
    } cases[] = {
        {0, 2, 1129, 635},    // fsr_balanced
        {0, 9, 640, 360},     // fsr3_ultra_performance
        {10, 0, 3840, 3240},  // ssaa_6x
        {11, 0, 5760, 3240},  // ssaa_9x
        {13, 3, 960, 540},    // taa_half wins over the upscaler
        {14, 1, 1920, 1080},  // not chosen yet
    };
    for (const Case& c : cases) {
        DisplaySetup s;
        s.SetSize(1920, 1080);
        s.aaMode = c.aa;
        s.upMode = c.up;
        EXPECT_EQ(s.GetSceneWidth(), c.width) << c.aa << "/" << c.up;
        EXPECT_EQ(s.GetSceneHeight(), c.height) << c.aa << "/" << c.up;
    }
}

// "ssaa_9x" at a 7680-wide window asks for 23040 pixels: beyond the image limit it is
// dropped, written back, with one line.
TEST(RenderSettings, SupersamplingAboveTheImageLimitFallsBackToNone) {
    TestLog::Capture log;
    DisplaySetup s;
    s.SetSize(7680, 4320);
    s.aaMode = 11;
    EXPECT_TRUE(ZynGfx::VideoBE::LimitSupersampling(s, 16384));
    EXPECT_EQ(s.aaMode, 0);
    EXPECT_TRUE(log.Heard("above the GPU's image limit 16384"));
    s.aaMode = 9;   // 15360 x 8640 fits
    EXPECT_FALSE(ZynGfx::VideoBE::LimitSupersampling(s, 16384));
    EXPECT_EQ(s.aaMode, 9);
}

TEST(RenderSettings, DirectModeWritesActiveValuesAndRaisesNothing) {
    RenderSettings settings;
    ASSERT_TRUE(settings.IsDirectSettings());
    const uint32_t atStart = settings.TakeChanges(~0u);
    EXPECT_EQ(atStart, uint32_t(RenderSettings::SettingsChanged));
    EXPECT_EQ(settings.GetVolumetricFog().activeOption, 2u);
    settings.SetGlow(0);
    settings.SetSSAO(0);
    settings.SetTextureQuality(0);
    EXPECT_EQ(settings.PeekChanges(), 0u);
    EXPECT_TRUE(settings.GetRenderFlags() & RenderSettings::GlowOff);
    EXPECT_TRUE(settings.GetRenderFlags() & RenderSettings::SsaoOff);
    EXPECT_TRUE(settings.GetRenderFlags() & RenderSettings::NoShadows);   // shadows start off
}

TEST(RenderSettings, FeatureSettersAccumulateOnThePendingWord) {
    RenderSettings settings;
    settings.SetDirectSettings(false);
    settings.TakeChanges(~0u);
    settings.SetSSAO(3);
    settings.SetDistortion(false);   // starts from the SSAO edit, not from the active word
    EXPECT_EQ(settings.GetSSAOQualityIndex(), 2u);
    EXPECT_EQ(settings.GetSSAOPreset()[0], 2);
    EXPECT_EQ(settings.GetSSAOPreset()[1], 1);
    EXPECT_TRUE(settings.GetPendingRenderFlags() & RenderSettings::DistortionOff);
    EXPECT_FALSE(settings.GetRenderFlags() & RenderSettings::DistortionOff);
    EXPECT_EQ(settings.PeekChanges(), 0x2401u);
    settings.ApplyPendingRenderFlags();
    EXPECT_TRUE(settings.GetRenderFlags() & RenderSettings::DistortionOff);

    settings.SetShadowQuality(7);
    EXPECT_EQ(settings.GetShadowQuality(), 3u);
    EXPECT_TRUE(settings.PeekChanges() & RenderSettings::ShadowsChanged);
    settings.ApplyShadowPreset();
    EXPECT_EQ(settings.GetShadowPreset().cascadeCount, 5);
    EXPECT_FALSE(settings.GetRenderFlags() & RenderSettings::NoShadows);
}

TEST(RenderSettings, CaptureRateOutsideItsRangeIsRefused) {
    TestLog::Capture log;
    VideoBaseParameters parameters;
    parameters.SetCaptureFramesPerSecond(0);
    parameters.SetCaptureFramesPerSecond(121);
    EXPECT_EQ(parameters.captureRate, 60);
    EXPECT_TRUE(log.Heard("VideoBaseParameters::SetCaptureFramesPerSecond(rate=121) ignored, valid range [1,120]"));
    parameters.SetCaptureFramesPerSecond(120);
    EXPECT_DOUBLE_EQ(parameters.captureInterval, 1.0 / 120.0);
}

TEST(RenderSettings, SettingsTooHighByGpuMemoryAndPixels) {
    struct Case {
        uint64_t memoryMB;
        int32_t width, height, aa, texture;
        uint32_t shadows;
        bool tooHigh;
    } cases[] = {
        {2048, 1600, 1100, 4, 0, 0, true},     // msaa_2x
        {2048, 1600, 1100, 3, 0, 0, false},    // fxaa_high
        {4096, 3840, 2160, 12, 1, 1, false},   // temporal
        {4096, 3840, 2160, 12, 2, 1, true},
        {8192, 7680, 4320, 11, 2, 3, false},
    };
    for (const Case& c : cases) {
        RenderSettings settings;
        settings.SetGlow(0);
        settings.SetTextureQuality(c.texture);
        settings.SetShadowQuality(c.shadows);
        settings.SetGPUInUse(0, c.memoryMB);
        DisplaySetup setup;
        setup.SetSize(c.width, c.height);
        setup.aaMode = c.aa;
        settings.SetCurrentDisplaySetup(setup);
        settings.UpdateGfxSettingsTooHigh();
        EXPECT_EQ(settings.AreGfxSettingsTooHigh(), c.tooHigh) << c.memoryMB << " " << c.width << " " << c.aa;
    }
}

TEST(RenderSettings, VolumetricFogGridFromTheWindow) {
    ZynGfx::VolumetricFogSettings fog;
    DisplaySetup setup;
    setup.SetSize(1920, 1080);
    fog.activeOption = 2;
    ZynGfx::ApplyVolumetricFog(fog, setup);
    EXPECT_EQ(fog.gridWidth, 120u);
    EXPECT_EQ(fog.gridHeight, 67u);
    EXPECT_EQ(fog.gridDepth, 128u);
    fog.activeOption = 0;
    ZynGfx::ApplyVolumetricFog(fog, setup);
    EXPECT_EQ(fog.gridWidth, 0u);
    EXPECT_EQ(fog.endDistance, 0.0f);
}

// Names of textures without a file: render targets at their recorded size, envmap cubes
// only with a size the device can make.
TEST(SpecialTextures, RenderTargetSizesAndCheckedEnvmapSizes) {
    TestLog::Capture log;
    VideoBase video;
    ZynGfx::GPUTextureDesc desc;
    EXPECT_FALSE(video.GetSpecialTextureDescription("ui-rendertarget", 7, desc, 16384));   // size never recorded
    video.SetRenderTargetTextureSize(0x3000007, 640, 480);
    ASSERT_TRUE(video.GetSpecialTextureDescription("ui-rendertarget", 7, desc, 16384));
    EXPECT_EQ(desc.Width, 640);
    EXPECT_EQ(desc.Height, 480);
    // A recorded size the device cannot make is refused, not handed to the image creation.
    for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{0, 480}, {640, 0}, {16385, 480}, {640, 0xFFFFFFFFu}}) {
        video.SetRenderTargetTextureSize(7, w, h);
        EXPECT_FALSE(video.GetSpecialTextureDescription("ui-rendertarget", 7, desc, 16384)) << w << " x " << h;
    }

    ASSERT_TRUE(video.GetSpecialTextureDescription("i:envmap:256", 0, desc, 16384));
    EXPECT_EQ(desc.Type, 3);
    EXPECT_EQ(desc.Width, 256);
    EXPECT_EQ(desc.ArrayLayers, 6);
    EXPECT_EQ(desc.MipLevels, 8);
    for (const char* bad : {"i:envmap", "i:envmap:", "i:envmap:0", "i:envmap:99999999999999999999", "i:envmap:32768",
                            "i:envmap:12x"})
        EXPECT_FALSE(video.GetSpecialTextureDescription(bad, 0, desc, 16384)) << bad;
    EXPECT_TRUE(log.Heard("has no usable size"));
    EXPECT_FALSE(video.GetSpecialTextureDescription("textures/rock", 0, desc, 16384));
}

}  // namespace

namespace {

TEST(ShaderSemantics, NamesIdsAndValueTexts) {
    EXPECT_EQ(ZynGfx::ShaderSemanticNames::Get().GetCount(), 206u);
    EXPECT_EQ(ZynGfx::MakeParameterId(ZynGfx::ShaderSem::pass), 0x2C0080u);
    EXPECT_EQ(ZynGfx::DescribeSemantic(0x2C0080), "Semantic(EIdx 44, Name 'pass')");
    EXPECT_EQ(ZynGfx::DescribeSemantic(0x2C0081), "Semantic(broken EIdx, Name '')");
    EXPECT_EQ(ZynGfx::DescribeSemantic(uint32_t(300) << 16 | 0x80), "Semantic(EIdx 300, Name '')");
    EXPECT_STREQ(ZynGfx::GetShaderSemTable().FindName(ZynGfx::ShaderSem(205)), "fsr3g_useuitexture");

    ZynGfx::RenderParameterValue value;
    value.ParameterId = 0x2C0080;
    value.DataType = 4;
    value.Value = 7;
    value.Default = 3;
    EXPECT_EQ(ZynGfx::DescribeRenderParameterValue(value),
              "RenderParameterValue(Semantic(EIdx 44, Name 'pass'), int, val 7, def 3)");
    value.DataType = 2;
    value.TextureHandle = 0x01000009;   // kind 1: not a texture
    EXPECT_EQ(ZynGfx::DescribeRenderParameterValue(value),
              "RenderParameterValue(Semantic(EIdx 44, Name 'pass'), texture, val ZynGfx::Texture::Handle(9, 1) 'NULL')");
    value.DataType = 9;
    EXPECT_EQ(ZynGfx::DescribeRenderParameterValue(value).rfind("ShaderSem: Semantic(EIdx 44", 0), 0u);
}

}  // namespace
