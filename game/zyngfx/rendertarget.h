// zyngfx/rendertarget.h
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "zyngfx/renderenums.h"
#include "zynlib/core/mutex.h"

namespace ZynGfx {

class RenderQueue;

// The key of a render target. Targets of one non-custom kind are one target; custom ones
// are told apart by the 24-bit index of their output texture and their sub-index.
struct RenderTargetDesc {
    uint32_t OutputTexture = 0xFFFFFFFFu;   // renderer texture handle; all bits: none
    uint8_t SubIndex = 0;
    RenderFrameID FrameKind = RenderFrameID::Custom;

    static RenderTargetDesc Main() { return {0xFFFFFFFFu, 6, RenderFrameID::Main}; }
    friend bool operator<(const RenderTargetDesc& a, const RenderTargetDesc& b);
};

// One frame set's half of a render target: filled by the game thread for the frame being
// prepared, drawn by the main thread in the next.
struct RenderTargetHalf {
    RenderTargetDesc Desc;
    std::multimap<int32_t, RenderQueue*> Queues;   // linked this frame, by order
    bool ClearRequested = false;
    float ClearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool Hdr = true;
    bool OutputCopy = false;
    bool ResetHistory = false;
    std::string PassLabel = "default";
    // Render-device texture slots: the main target's final image is A; transitions and
    // overlays draw onto B. They may be the same.
    uint32_t OutputA = 1;
    uint32_t OutputB = 1;
    bool LastResult = false;
};

// A render target of VideoBase's table, with its two frame halves.
class RenderTarget {
public:
    explicit RenderTarget(const RenderTargetDesc& desc);
    ~RenderTarget() { Destroy(); }

    // The half of frame set 0 or 1.
    RenderTargetHalf& GetHalf(uint32_t frameSet) { return halves_[frameSet & 1]; }
    // Links a queue into the half being prepared; queues of a lower order draw first.
    void LinkQueue(uint32_t frameSet, RenderQueue* queue, int32_t order);
    // After rendering: every queue linked in the rendered half is reset and unlinked.
    void ReleaseFrame(uint32_t frameSet);
    // Releases both halves' frame data.
    void Destroy();
    ZynLib::Mutex& GetLock() { return lock_; }

private:
    ZynLib::Mutex lock_;
    RenderTargetHalf halves_[2];
};

}  // namespace ZynGfx
