// zyngfx/rendersettingsnames.h
#pragma once
#include <cstdint>

#include "tables/nametable.h"

namespace ZynGfx {

// The graphics options as the configuration and the user interface name them. Each
// enumeration's Count is what a lookup of an unknown name yields ("none of the table").
enum class PresentMode : int32_t { Mailbox, FifoRelaxed, Immediate, Fifo, Count };
enum class AAMode : int32_t {
    None, FxaaLow, FxaaMedium, FxaaHigh, Msaa2x, Msaa4x, Msaa8x, Msaa16x,
    Ssaa2x, Ssaa4x, Ssaa6x, Ssaa9x, Temporal, TaaHalf, Count
};
enum class UpMode : int32_t {
    None, FsrPerformance, FsrBalanced, FsrQuality, FsrUltraQuality,
    Fsr3Native, Fsr3Quality, Fsr3Balanced, Fsr3Performance, Fsr3UltraPerformance, Count
};
enum class FSR3G : int32_t { Off, On, Count };
enum class DLSSFrameGen : int32_t { Off, Auto, Factor2, Factor3, Factor4, Count };
enum class DLSS : int32_t { On, Off, Count };
enum class DLSSUpscaling : int32_t { Off, Auto, Quality, Balanced, Performance, UltraPerformance, Dlaa, Count };
enum class TextureQuality : int32_t { Low, Medium, High, Count };
enum class POMQuality : int32_t { None, Low, Medium, High, Count };
enum class EnvMapProbeQuality : int32_t { None, Low, Medium, High, Count };
// A shader's quality level; also the quality of the screen-space reflections.
enum class ShaderQualityType : int32_t { Low, Medium, High, Count };
enum class VolumeNoise : int32_t {
    None, Worley, RidgedDiamond, Diamond, Perlin, RidgedPerlin, RidgedSimplex, Wireframe,
    Sphere, Cylinder, Box1, Box2, Texture, Cone, Count
};

template <typename E>
using GfxNameTable = Tables::NameTable<E, size_t(E::Count)>;

// The tables, built on first use and only read afterwards. Names compare case-sensitively.
const GfxNameTable<PresentMode>& GetPresentModeTable();
const GfxNameTable<AAMode>& GetAAModeTable();
const GfxNameTable<UpMode>& GetUpModeTable();
const GfxNameTable<FSR3G>& GetFSR3GTable();
const GfxNameTable<DLSSFrameGen>& GetDLSSFrameGenTable();
const GfxNameTable<DLSS>& GetDLSSTable();
const GfxNameTable<DLSSUpscaling>& GetDLSSUpscalingTable();
const GfxNameTable<TextureQuality>& GetTextureQualityTable();
const GfxNameTable<POMQuality>& GetPOMQualityTable();
const GfxNameTable<EnvMapProbeQuality>& GetEnvMapProbeQualityTable();
const GfxNameTable<ShaderQualityType>& GetShaderQualityTypeTable();
// Its invalid name is "VOLUMENOISE_ENUMSIZE", which the shader source generator writes for
// the value past the last row.
const GfxNameTable<VolumeNoise>& GetVolumeNoiseTable();

// Builds the twelve tables in their fixed order; called once before the renderer starts.
void InitRenderSettingsTables();

}  // namespace ZynGfx
