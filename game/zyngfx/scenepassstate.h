// zyngfx/scenepassstate.h
#pragma once
#include <cstdint>
#include <vector>

#include "zyngfx/rendercamera.h"
#include "zyngfx/renderenums.h"
#include "zynlib/assets/asset.h"

namespace ZynGfx {

class CommandBuffer;
struct FBOHelp;
struct RenderItem;
class RenderQueue;

// One list of render items a pass draws, with what the pass learnt while drawing it.
struct RenderList {
    std::vector<const RenderItem*> Items;
    uint32_t Failures = 0;
    uint32_t Draws[2] = {0, 0};
    int32_t ShaderOverride = -1;   // none
    uint32_t Flags = 0;
    // Empties the list (keeping its storage) and forgets the counts.
    void Reset();
};

// The state every scene pass of a frame records against: which frame it is, the view it
// draws, the frame's render lists, and whether every draw so far succeeded. One instance,
// reset at the start of every frame.
class ScenePassState {
public:
    static constexpr int kViewSlots = 2;
    static constexpr int kGBufferLists = 4;

    struct ViewSlot {
        const RenderQueue* View = nullptr;   // absent when null
        RenderList GBuffer[kGBufferLists];
        RenderList Flags[2];
        RenderList Distortion[2];
        RenderList Outlines;
        RenderList Transparent;
    };

    static ScenePassState& Get();

    // The frame's start: no view, every list empty, default volume cameras, the frame
    // succeeded so far. `frame` decides which passes run; `renderFlags` the deferred and
    // post chains (both off with "hdr_off").
    void ResetForFrame(RenderFrameID frame, uint64_t renderFlags);

    RenderFrameID GetFrame() const { return frame_; }
    // The main-scene passes (G-buffer, SSR, god rays, volumetric fog, TAA, distortion) run
    // only for the main frame.
    bool RunsMainScenePasses() const { return frame_ == RenderFrameID::Main; }
    bool IsDeferred() const { return deferred_; }
    bool RunsPostChain() const { return post_; }

    // The views of the frame; slot 1 may be absent, and loops over the slots stop at the
    // first absent one.
    void SetView(int slot, const RenderQueue* view) { slots_[slot].View = view; }
    ViewSlot& GetSlot(int slot) { return slots_[slot]; }
    int CountViewSlots() const;
    bool HasViewCamera() const { return slots_[0].View != nullptr; }

    // Every draw's result is ANDed in; a failed draw never aborts the frame.
    void ReportDraw(bool succeeded) { frameSucceeded_ = frameSucceeded_ && succeeded; }
    bool HasFrameSucceeded() const { return frameSucceeded_; }

    // The recipe every full-screen pass follows: begin the render pass (a failed begin
    // records nothing more), the viewport of the target at the pass's mip level, the shader
    // by asset id (one that cannot be bound skips the draw), one full-screen triangle with
    // the pipeline state pair, end. With `reports`, a failed begin or draw clears the
    // frame-succeeded flag. True when the triangle was drawn.
    bool RecordFullScreenPass(CommandBuffer& cb, const FBOHelp& help, ZynLib::AssetID shader, BlendMode blend,
                              StaticRenderStateBlock state, bool reports);

    const RenderCamera& GetVolumeCamera(int jittered) const { return volumeCameras_[jittered ? 1 : 0]; }

private:
    RenderFrameID frame_ = RenderFrameID::Custom;
    bool deferred_ = false;
    bool post_ = false;
    ViewSlot slots_[kViewSlots];
    RenderList forward_;
    RenderCamera volumeCameras_[2];
    Matrix4 reprojection_;
    bool frameSucceeded_ = true;
};

}  // namespace ZynGfx
