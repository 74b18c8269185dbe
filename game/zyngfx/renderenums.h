// zyngfx/renderenums.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "tables/nametable.h"
#include "zyngfx/renderenums.def"

namespace ZynGfx {

#define ZYN_RENDER_ENUMERATOR(id, name, value) id = value,
enum class BlendMode : int32_t { ZYN_BLEND_MODES(ZYN_RENDER_ENUMERATOR) Count };
enum class StaticRenderStateBlock : int32_t { ZYN_STATIC_RENDER_STATE_BLOCKS(ZYN_RENDER_ENUMERATOR) Count };
enum class RenderFBOStatic : int32_t { ZYN_RENDER_FBO_STATIC(ZYN_RENDER_ENUMERATOR) Count, FboUnknown = 49 };
enum class RenderTargetSemantic : int32_t { ZYN_RENDER_TARGET_SEMANTICS(ZYN_RENDER_ENUMERATOR) Count };
// Slot numbers: PLS_SHADOW to PLS_SHADOW_END and the fog ranges take several slots each.
enum PLS : int32_t { ZYN_PLS(ZYN_RENDER_ENUMERATOR) PLS_ENUMSIZE = 58 };
#undef ZYN_RENDER_ENUMERATOR

// What a render target draws; most scene passes run only for the main frame.
enum class RenderFrameID : int32_t { Custom, EnvmapCluster, EnvmapProbe, Main, Count };

// Row counts of the lists (the value ranges above may have gaps).
#define ZYN_RENDER_COUNT(id, name, value) +1
inline constexpr size_t kBlendModeRows = 0 ZYN_BLEND_MODES(ZYN_RENDER_COUNT);
inline constexpr size_t kStateBlockRows = 0 ZYN_STATIC_RENDER_STATE_BLOCKS(ZYN_RENDER_COUNT);
inline constexpr size_t kRenderFBOStaticRows = 0 ZYN_RENDER_FBO_STATIC(ZYN_RENDER_COUNT);
inline constexpr size_t kRenderTargetSemanticRows = 0 ZYN_RENDER_TARGET_SEMANTICS(ZYN_RENDER_COUNT);
inline constexpr size_t kPLSRows = 0 ZYN_PLS(ZYN_RENDER_COUNT);
#undef ZYN_RENDER_COUNT

const Tables::NameTable<BlendMode, kBlendModeRows>& GetBlendModeTable();
const Tables::NameTable<StaticRenderStateBlock, kStateBlockRows>& GetStaticRenderStateBlockTable();
const Tables::NameTable<RenderFBOStatic, kRenderFBOStaticRows>& GetRenderFBOStaticTable();
const Tables::NameTable<RenderTargetSemantic, kRenderTargetSemanticRows>& GetRenderTargetSemanticTable();
const Tables::NameTable<PLS, kPLSRows>& GetPLSTable();
const Tables::NameTable<RenderFrameID, size_t(RenderFrameID::Count)>& GetRenderFrameIDTable();

}  // namespace ZynGfx
