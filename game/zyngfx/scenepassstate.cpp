// zyngfx/scenepassstate.cpp
#include "zyngfx/scenepassstate.h"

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

int ScenePassState::CountViewSlots() const {
    int count = 0;
    while (count < kViewSlots && slots_[count].View)
        ++count;
    return count;
}

}  // namespace ZynGfx
