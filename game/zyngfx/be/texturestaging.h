// zyngfx/be/texturestaging.h
#pragma once
#include <cstdint>

#include "zyngfx/be/gputexture.h"

namespace ZynGfx {

class CommandBuffer;

// A mapped staging area shaped like the texture's first mip.
struct TextureLock {
    void* Data = nullptr;
    uint32_t Width = 0, Height = 0, Depth = 0;
    uint32_t Pitch = 0, SlicePitch = 0, Size = 0;
};

// Bytes per texel of the formats CPU uploads write; 0 for any other.
uint32_t StagingBytesPerTexel(VkFormat format);

// Maps the texture's staging buffer for writing. The buffer is reused only when it holds
// the whole lock; a smaller one (the texture grew) goes through the frame's release list and
// a new one is made. False for a texture without an image, a format without a size, or
// staging memory that cannot be had.
[[nodiscard]] bool LockSurface(GPUTexture& texture, TextureLock& lock);
// Records the copy into the texture on `cb` and leaves it ready for sampling; with
// `release` the staging buffer goes through the frame's release list.
bool UnlockSurface(GPUTexture& texture, const TextureLock& lock, CommandBuffer& cb, bool release);

}  // namespace ZynGfx
