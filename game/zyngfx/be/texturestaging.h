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

// A lock of the texture-asset form: 2D textures of four bytes per texel, with a staging
// buffer of its own that every unlock releases.
struct TextureLockB {
    void* Data = nullptr;
    uint32_t Width = 0, Height = 0, Pitch = 0, SlicePitch = 0;
    GfxBuffer Staging;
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
// The texture-asset form: false for a texture without an image, a cube or volume texture,
// or staging memory that cannot be had.
[[nodiscard]] bool LockSurface(GPUTexture& texture, TextureLockB& lock);
// Records the copy and always releases the lock's staging buffer through the frame's list.
bool UnlockSurface(GPUTexture& texture, TextureLockB& lock, CommandBuffer& cb);

}  // namespace ZynGfx
