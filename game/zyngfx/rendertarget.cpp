// zyngfx/rendertarget.cpp
#include "zyngfx/rendertarget.h"

#include <tuple>

#include "zyngfx/renderqueue.h"

namespace ZynGfx {

bool operator<(const RenderTargetDesc& a, const RenderTargetDesc& b) {
    if (a.FrameKind != b.FrameKind)
        return a.FrameKind < b.FrameKind;
    if (a.FrameKind != RenderFrameID::Custom)
        return false;
    return std::make_tuple(a.OutputTexture & 0xFFFFFFu, a.SubIndex) <
           std::make_tuple(b.OutputTexture & 0xFFFFFFu, b.SubIndex);
}

RenderTarget::RenderTarget(const RenderTargetDesc& desc) {
    for (RenderTargetHalf& half : halves_)
        half.Desc = desc;
}

void RenderTarget::LinkQueue(uint32_t frameSet, RenderQueue* queue, int32_t order) {
    ZynLib::MutexLock lock(lock_);
    GetHalf(frameSet).Queues.emplace(order, queue);
}

void RenderTarget::ReleaseFrame(uint32_t frameSet) {
    ZynLib::MutexLock lock(lock_);
    RenderTargetHalf& half = GetHalf(frameSet);
    for (auto& [order, queue] : half.Queues)
        queue->Reset();
    half.Queues.clear();
    half.OutputCopy = false;
}

void RenderTarget::Destroy() {
    ReleaseFrame(0);
    ReleaseFrame(1);
}

}  // namespace ZynGfx
