// zyngfx/scenepassstate.cpp
#include "zyngfx/scenepassstate.h"

#include "zyngfx/be/commandbuffer.h"
#include "zyngfx/be/framebuffer.h"
#include "zyngfx/rendersettings.h"

namespace ZynGfx {

void RenderList::Reset() {
    Items.clear();
    Failures = 0;
    Draws[0] = Draws[1] = 0;
    ShaderOverride = -1;
    Flags = 0;
}

ScenePassState& ScenePassState::Get() {
    static ScenePassState state;
    return state;
}

void ScenePassState::ResetForFrame(RenderFrameID frame, uint64_t renderFlags) {
    frame_ = frame;
    const bool hdr = (renderFlags & RenderSettings::HdrOff) == 0;
    deferred_ = hdr;
    post_ = hdr;
    for (ViewSlot& slot : slots_) {
        slot.View = nullptr;
        for (RenderList& list : slot.GBuffer)
            list.Reset();
        for (RenderList& list : slot.Flags)
            list.Reset();
        for (RenderList& list : slot.Distortion)
            list.Reset();
        slot.Outlines.Reset();
        slot.Transparent.Reset();
    }
    forward_.Reset();
    volumeCameras_[0] = volumeCameras_[1] = RenderCamera{};
    reprojection_ = Matrix4{};
    for (auto& row : reprojection_.m)
        for (float& value : row)
            value = 0.0f;
    frameSucceeded_ = true;
}

bool ScenePassState::RecordFullScreenPass(CommandBuffer& cb, const FBOHelp& help, ZynLib::AssetID shader,
                                          BlendMode blend, StaticRenderStateBlock state, bool reports) {
    if (!cb.BeginRenderPass(help)) {
        if (reports)
            ReportDraw(false);
        return false;
    }
    uint32_t width = 1, height = 1;
    (void)help.FBO->GetSize(width, height, help.MipLevel);
    cb.SetViewport(0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f);
    cb.SetScissor(0, 0, width, height, 0);
    bool drawn = false;
    if (cb.SelectShader(shader, false))
        drawn = cb.DrawQuad(int32_t(blend), int32_t(state), 3, false);
    if (reports)
        ReportDraw(drawn);
    cb.SelectShader(nullptr);
    cb.EndRenderPass();
    return drawn;
}

int ScenePassState::CountViewSlots() const {
    int count = 0;
    while (count < kViewSlots && slots_[count].View)
        ++count;
    return count;
}

}  // namespace ZynGfx
