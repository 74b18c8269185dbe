// zyngfx/be/gfxbuffer.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>

#include "zyngfx/be/gfxmemory.h"

namespace ZynGfx {

// What a buffer holds: `Count` elements of `ElementSize` bytes, room for `Capacity`.
struct GfxBufferDesc {
    uint64_t ElementSize = 0;
    uint64_t Capacity = 0;
    uint64_t Count = 0;
    uint32_t Usage = 0;   // VkBufferUsageFlags, low 9 bits

    GfxBufferDesc() = default;
    GfxBufferDesc(uint64_t elementSize, uint64_t count, uint32_t usage)
        : ElementSize(elementSize), Capacity(count), Count(count), Usage(usage) {}

    // The byte size in 64 bits; false when the product does not fit, which no buffer can hold.
    [[nodiscard]] bool GetSize(uint64_t& size) const;
    // Null when the size overflows or the driver refuses; no report, the caller decides.
    VkBuffer CreateBuffer(const char* name) const;
};

// A buffer with memory of its own class.
struct GfxBuffer {
    GfxBufferDesc Desc;
    VkBuffer Buffer = VK_NULL_HANDLE;
    GfxMemoryAllocation Allocation;

    [[nodiscard]] bool Create(const GfxBufferDesc& desc, MemoryClass memoryClass, const char* name);
    // At once: only for buffers no frame in flight still reads.
    void Destroy();
};

// One buffer handed out piece by piece (uploads of a frame); space is handed out by its users.
struct BufferAccumulator {
    uint64_t Capacity = 0;
    uint64_t Used = 0;
    uint64_t AlignMask = 0;
    GfxMemoryAllocation Allocation;

    // False when the buffer or its memory could not be made; the accumulator is then empty.
    [[nodiscard]] bool Init(uint64_t size, MemoryClass memoryClass, uint32_t usage);
    void Destroy();
};

}  // namespace ZynGfx
