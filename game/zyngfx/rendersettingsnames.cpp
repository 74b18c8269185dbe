// zyngfx/rendersettingsnames.cpp
#include "zyngfx/rendersettingsnames.h"

namespace ZynGfx {

namespace {

using Tables::Row;

// The end record of a list: the empty name with the row count.
template <typename E>
constexpr ZynLib::LookupKeySource End() {
    return {"", int32_t(E::Count)};
}

// Each list ends with its end record, which is not a row.
constexpr ZynLib::LookupKeySource kPresentModeRows[] = {
    Row("mailbox", PresentMode::Mailbox), Row("fifo_relaxed", PresentMode::FifoRelaxed),
    Row("immediate", PresentMode::Immediate), Row("fifo", PresentMode::Fifo), End<PresentMode>()};

constexpr ZynLib::LookupKeySource kAAModeRows[] = {
    Row("none", AAMode::None), Row("fxaa_low", AAMode::FxaaLow), Row("fxaa_medium", AAMode::FxaaMedium),
    Row("fxaa_high", AAMode::FxaaHigh), Row("msaa_2x", AAMode::Msaa2x), Row("msaa_4x", AAMode::Msaa4x),
    Row("msaa_8x", AAMode::Msaa8x), Row("msaa_16x", AAMode::Msaa16x), Row("ssaa_2x", AAMode::Ssaa2x),
    Row("ssaa_4x", AAMode::Ssaa4x), Row("ssaa_6x", AAMode::Ssaa6x), Row("ssaa_9x", AAMode::Ssaa9x),
    Row("temporal", AAMode::Temporal), Row("taa_half", AAMode::TaaHalf), End<AAMode>()};

constexpr ZynLib::LookupKeySource kUpModeRows[] = {
    Row("none", UpMode::None), Row("fsr_performance", UpMode::FsrPerformance),
    Row("fsr_balanced", UpMode::FsrBalanced), Row("fsr_quality", UpMode::FsrQuality),
    Row("fsr_ultra_quality", UpMode::FsrUltraQuality), Row("fsr3_native", UpMode::Fsr3Native),
    Row("fsr3_quality", UpMode::Fsr3Quality), Row("fsr3_balanced", UpMode::Fsr3Balanced),
    Row("fsr3_performance", UpMode::Fsr3Performance), Row("fsr3_ultra_performance", UpMode::Fsr3UltraPerformance),
    End<UpMode>()};

constexpr ZynLib::LookupKeySource kFSR3GRows[] = {Row("off", FSR3G::Off), Row("on", FSR3G::On), End<FSR3G>()};

// The factors are named in upper case only.
constexpr ZynLib::LookupKeySource kDLSSFrameGenRows[] = {
    Row("off", DLSSFrameGen::Off), Row("auto", DLSSFrameGen::Auto), Row("2X", DLSSFrameGen::Factor2),
    Row("3X", DLSSFrameGen::Factor3), Row("4X", DLSSFrameGen::Factor4), End<DLSSFrameGen>()};

constexpr ZynLib::LookupKeySource kDLSSRows[] = {Row("on", DLSS::On), Row("off", DLSS::Off), End<DLSS>()};

constexpr ZynLib::LookupKeySource kDLSSUpscalingRows[] = {
    Row("off", DLSSUpscaling::Off), Row("auto", DLSSUpscaling::Auto), Row("quality", DLSSUpscaling::Quality),
    Row("balanced", DLSSUpscaling::Balanced), Row("performance", DLSSUpscaling::Performance),
    Row("ultra_performance", DLSSUpscaling::UltraPerformance), Row("dlaa", DLSSUpscaling::Dlaa), End<DLSSUpscaling>()};

constexpr ZynLib::LookupKeySource kTextureQualityRows[] = {
    Row("low", TextureQuality::Low), Row("medium", TextureQuality::Medium), Row("high", TextureQuality::High), End<TextureQuality>()};

constexpr ZynLib::LookupKeySource kPOMQualityRows[] = {
    Row("none", POMQuality::None), Row("low", POMQuality::Low), Row("medium", POMQuality::Medium),
    Row("high", POMQuality::High), End<POMQuality>()};

constexpr ZynLib::LookupKeySource kEnvMapProbeQualityRows[] = {
    Row("none", EnvMapProbeQuality::None), Row("low", EnvMapProbeQuality::Low),
    Row("medium", EnvMapProbeQuality::Medium), Row("high", EnvMapProbeQuality::High), End<EnvMapProbeQuality>()};

constexpr ZynLib::LookupKeySource kShaderQualityTypeRows[] = {
    Row("low", ShaderQualityType::Low), Row("medium", ShaderQualityType::Medium), Row("high", ShaderQualityType::High),
    End<ShaderQualityType>()};

constexpr ZynLib::LookupKeySource kVolumeNoiseRows[] = {
    Row("VOLUMENOISE_NONE", VolumeNoise::None), Row("VOLUMENOISE_WORLEY", VolumeNoise::Worley),
    Row("VOLUMENOISE_RIDGEDDIAMOND", VolumeNoise::RidgedDiamond), Row("VOLUMENOISE_DIAMOND", VolumeNoise::Diamond),
    Row("VOLUMENOISE_PERLIN", VolumeNoise::Perlin), Row("VOLUMENOISE_RIDGEDPERLIN", VolumeNoise::RidgedPerlin),
    Row("VOLUMENOISE_RIDGEDSIMPLEX", VolumeNoise::RidgedSimplex), Row("VOLUMENOISE_WIREFRAME", VolumeNoise::Wireframe),
    Row("VOLUMENOISE_SPHERE", VolumeNoise::Sphere), Row("VOLUMENOISE_CYLINDER", VolumeNoise::Cylinder),
    Row("VOLUMENOISE_BOX1", VolumeNoise::Box1), Row("VOLUMENOISE_BOX2", VolumeNoise::Box2),
    Row("VOLUMENOISE_TEXTURE", VolumeNoise::Texture), Row("VOLUMENOISE_CONE", VolumeNoise::Cone), End<VolumeNoise>()};

}  // namespace

// Function-local tables, so a caller in another file's static initialiser finds them built.
#define VESK_GFX_TABLE(Enum, invalidName, rows)                                                 \
    const GfxNameTable<Enum>& Get##Enum##Table() {                                              \
        static const GfxNameTable<Enum> table(#Enum, Enum::Count, invalidName, rows);           \
        return table;                                                                           \
    }
VESK_GFX_TABLE(PresentMode, "", kPresentModeRows)
VESK_GFX_TABLE(AAMode, "", kAAModeRows)
VESK_GFX_TABLE(UpMode, "", kUpModeRows)
VESK_GFX_TABLE(FSR3G, "", kFSR3GRows)
VESK_GFX_TABLE(DLSSFrameGen, "", kDLSSFrameGenRows)
VESK_GFX_TABLE(DLSS, "", kDLSSRows)
VESK_GFX_TABLE(DLSSUpscaling, "", kDLSSUpscalingRows)
VESK_GFX_TABLE(TextureQuality, "", kTextureQualityRows)
VESK_GFX_TABLE(POMQuality, "", kPOMQualityRows)
VESK_GFX_TABLE(EnvMapProbeQuality, "", kEnvMapProbeQualityRows)
VESK_GFX_TABLE(ShaderQualityType, "shader_quality_enum_size", kShaderQualityTypeRows)
VESK_GFX_TABLE(VolumeNoise, "VOLUMENOISE_ENUMSIZE", kVolumeNoiseRows)
#undef VESK_GFX_TABLE

void InitRenderSettingsTables() {
    static const bool done = [] {
        GetPresentModeTable();
        GetAAModeTable();
        GetUpModeTable();
        GetFSR3GTable();
        GetDLSSFrameGenTable();
        GetDLSSTable();
        GetDLSSUpscalingTable();
        GetTextureQualityTable();
        GetPOMQualityTable();
        GetEnvMapProbeQualityTable();
        GetShaderQualityTypeTable();
        GetVolumeNoiseTable();
        return true;
    }();
    (void)done;
}

}  // namespace ZynGfx
