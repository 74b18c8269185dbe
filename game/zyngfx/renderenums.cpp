// zyngfx/renderenums.cpp
#include "zyngfx/renderenums.h"

namespace ZynGfx {

namespace {

#define ZYN_RENDER_ROW(id, name, value) {name, value},
constexpr ZynLib::LookupKeySource kBlendModeSource[] = {ZYN_BLEND_MODES(ZYN_RENDER_ROW){"", int32_t(BlendMode::Count)}};
constexpr ZynLib::LookupKeySource kStateBlockSource[] = {
    ZYN_STATIC_RENDER_STATE_BLOCKS(ZYN_RENDER_ROW){"", int32_t(StaticRenderStateBlock::Count)}};
constexpr ZynLib::LookupKeySource kFBORows[] = {ZYN_RENDER_FBO_STATIC(ZYN_RENDER_ROW){"", int32_t(RenderFBOStatic::Count)}};
constexpr ZynLib::LookupKeySource kTargetRows[] = {
    ZYN_RENDER_TARGET_SEMANTICS(ZYN_RENDER_ROW){"", int32_t(RenderTargetSemantic::Count)}};
constexpr ZynLib::LookupKeySource kPLSSource[] = {ZYN_PLS(ZYN_RENDER_ROW){"", PLS_ENUMSIZE}};
#undef ZYN_RENDER_ROW
constexpr ZynLib::LookupKeySource kFrameIDRows[] = {
    {"custom", 0}, {"envmap_cluster", 1}, {"envmap_probe", 2}, {"main", 3}, {"", 4}};

}  // namespace

const Tables::NameTable<BlendMode, kBlendModeRows>& GetBlendModeTable() {
    static const Tables::NameTable<BlendMode, kBlendModeRows> table("BlendMode", BlendMode::Count, "",
                                                                            kBlendModeSource);
    return table;
}

const Tables::NameTable<StaticRenderStateBlock, kStateBlockRows>& GetStaticRenderStateBlockTable() {
    static const Tables::NameTable<StaticRenderStateBlock, kStateBlockRows> table(
        "StaticRenderStateBlock", StaticRenderStateBlock::Count, "", kStateBlockSource);
    return table;
}

const Tables::NameTable<RenderFBOStatic, kRenderFBOStaticRows>& GetRenderFBOStaticTable() {
    static const Tables::NameTable<RenderFBOStatic, kRenderFBOStaticRows> table(
        "RenderFBOStatic", RenderFBOStatic::FboUnknown, "fbo_unknown", kFBORows);
    return table;
}

const Tables::NameTable<RenderTargetSemantic, kRenderTargetSemanticRows>& GetRenderTargetSemanticTable() {
    static const Tables::NameTable<RenderTargetSemantic, kRenderTargetSemanticRows> table(
        "RenderTargetSemantic", RenderTargetSemantic::Count, "", kTargetRows);
    return table;
}

const Tables::NameTable<PLS, kPLSRows>& GetPLSTable() {
    static const Tables::NameTable<PLS, kPLSRows> table("PLS", PLS_ENUMSIZE, "PLS_ENUMSIZE", kPLSSource);
    return table;
}

const Tables::NameTable<RenderFrameID, size_t(RenderFrameID::Count)>& GetRenderFrameIDTable() {
    static const Tables::NameTable<RenderFrameID, size_t(RenderFrameID::Count)> table("RenderFrameID",
                                                                                     RenderFrameID::Count, "",
                                                                                     kFrameIDRows);
    return table;
}

}  // namespace ZynGfx
