// zyngfx/be/ubopool.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "zyngfx/be/gfxbuffer.h"
#include "zyngfx/be/gfxdescriptorset.h"

namespace ZynGfx {

// Fixed-size uniform blocks handed out for one frame, each with its own descriptor set
// written once when its buffer is made. Two pages, one per frame parity, so a block written
// in one frame is reused two frames later, after that frame's fence.
class UBOPool {
public:
    ~UBOPool() { Destroy(); }
    // `desc`: blocks per buffer (Capacity), block size (ElementSize), usage.
    void Init(const GfxBufferDesc& desc, DescriptorType descriptorType, int32_t setLayoutIndex);
    void Destroy();
    // The next block of the current page (1 after a reset); a full page grows by a buffer.
    uint32_t NextSlot();
    void Reset() { pages_[current_].counter = 0; }
    void Flip() { current_ ^= 1; }
    void Write(uint32_t slot, const void* data, uint64_t size);
    void* SlotMemory(uint32_t slot, uint64_t& size);
    VkDescriptorSet SetOf(uint32_t slot) const { return pages_[current_].sets[slot]; }
    size_t GetBufferCount() const { return pages_[current_].buffers.size(); }

private:
    struct Page {
        std::vector<GfxBuffer> buffers;
        std::vector<VkDescriptorSet> sets;
        uint32_t counter = 0;
    };
    void Grow(Page& page);

    GfxBufferDesc desc_;
    DescriptorType descriptorType_ = DescriptorType::DESCRIPTOR_UNIFORM_BUFFER;
    int32_t setLayoutIndex_ = 0;
    Page pages_[2];
    uint8_t current_ = 0;
};

}  // namespace ZynGfx
