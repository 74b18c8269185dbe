// zyngfx/rendersettings.h
#pragma once
#include <atomic>
#include <cstdint>

#include "zyngfx/displaysetup.h"
#include "zynlib/core/singleton.h"

namespace ZynGfx {

// The render settings: the current and requested display setups, the GPU request and the
// pending-change word through which options and the back end ask the frame road for work
// before the next frame.
class RenderSettings : public ZynLib::Singleton<RenderSettings> {
public:
    // Bits of the pending-change word.
    enum ChangeFlags : uint32_t {
        WindowChanged = 0x40,
        SwapchainOutOfDate = 0x20000,
        DeviceLost = 0x40000,
    };

    void RaiseChange(uint32_t bits) { changes_.fetch_or(bits, std::memory_order_acq_rel); }
    // Takes the bits out of the word and answers which of them were set.
    uint32_t TakeChanges(uint32_t bits) { return changes_.fetch_and(~bits, std::memory_order_acq_rel) & bits; }
    uint32_t PeekChanges() const { return changes_.load(std::memory_order_acquire); }

    // GPU selection: -1 asks for the automatic choice.
    bool IsGPUAutomatic() const { return requestedGpu_ < 0; }
    int32_t GetRequestedGPU() const { return requestedGpu_; }
    void SetRequestedGPU(int32_t index) { requestedGpu_ = index; }
    int32_t GetGPUInUse() const { return gpuInUse_; }
    void SetGPUInUse(int32_t index) { gpuInUse_ = index; }

    const DisplaySetup& GetCurrentDisplaySetup() const { return current_; }
    void SetCurrentDisplaySetup(const DisplaySetup& setup) { current_ = setup; }

    // The gamma the final pass corrects for.
    float GetGamma() const { return gamma_; }

private:
    std::atomic<uint32_t> changes_{0};
    int32_t requestedGpu_ = -1;
    int32_t gpuInUse_ = -1;
    DisplaySetup current_;
    float gamma_ = 1.0f;
};

}  // namespace ZynGfx
