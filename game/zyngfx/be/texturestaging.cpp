// zyngfx/be/texturestaging.cpp
#include "zyngfx/be/texturestaging.h"

#include "zyngfx/be/commandbuffer.h"
#include "zyngfx/be/videobe.h"

namespace ZynGfx {

namespace {

void ReleaseBuffer(GfxBuffer& buffer);

void ReleaseStaging(GPUTexture& texture) {
    ReleaseBuffer(texture.Staging);
    texture.StagingSize = 0;
}

void ReleaseBuffer(GfxBuffer& buffer) {
    if (buffer.Buffer == VK_NULL_HANDLE)
        return;
    // The GPU may still copy from it: it goes when its frame comes round.
    VideoBE::GetInstance()->DeferFree(buffer.Allocation);
    VideoBE::GetInstance()->DeferDestroyBuffer(buffer.Buffer);
    buffer = GfxBuffer{};
}

// Mip 0, layer 0 from the tightly packed staging buffer; the texture ends ready for sampling.
void RecordUpload(GPUTexture& texture, VkBuffer staging, uint32_t width, uint32_t height, uint32_t depth,
                  CommandBuffer& cb) {
    cb.TransitionImage(texture, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {width, height, depth};
    cb.CopyBufferToImage(staging, texture.Handle, region);
    cb.TransitionImage(texture, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_SHADER_READ_BIT);
}

}  // namespace

uint32_t StagingBytesPerTexel(VkFormat format) {
    switch (format) {
    case VK_FORMAT_R8_UNORM:
    case VK_FORMAT_R8_SRGB: return 1;
    case VK_FORMAT_B8G8R8_UNORM: return 3;
    case VK_FORMAT_R8G8B8A8_UNORM:
    case VK_FORMAT_R8G8B8A8_SRGB:
    case VK_FORMAT_B8G8R8A8_UNORM:
    case VK_FORMAT_B8G8R8A8_SRGB: return 4;
    case VK_FORMAT_R16G16B16_SFLOAT: return 6;
    case VK_FORMAT_R16G16B16A16_SFLOAT: return 8;
    default: return 0;
    }
}

bool LockSurface(GPUTexture& texture, TextureLock& lock) {
    if (texture.Handle == VK_NULL_HANDLE)
        return false;
    const uint64_t texel = StagingBytesPerTexel(GPUTextureDesc::ToVkFormat(texture.Desc.Format));
    const uint64_t pitch = uint64_t(texture.Desc.Width) * texel;
    const uint64_t slice = pitch * uint64_t(texture.Desc.Height);
    const uint64_t size = slice * uint64_t(texture.Desc.Depth);
    if (size > UINT32_MAX)
        return false;
    lock.Width = uint32_t(texture.Desc.Width);
    lock.Height = uint32_t(texture.Desc.Height);
    lock.Depth = uint32_t(texture.Desc.Depth);
    lock.Pitch = uint32_t(pitch);
    lock.SlicePitch = uint32_t(slice);
    lock.Size = uint32_t(size);
    if (texture.Staging.Buffer != VK_NULL_HANDLE && texture.StagingSize < size)
        ReleaseStaging(texture);
    if (texture.Staging.Buffer == VK_NULL_HANDLE) {
        if (size == 0 || !texture.Staging.Create(GfxBufferDesc(1, size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT),
                                                 MemoryClass::MEMORY_CLASS_STATIC_TEXTURE_STAGING,
                                                 "LockSurfaceA texture staging buffer"))
            return false;
        texture.StagingSize = size;
    }
    lock.Data = texture.Staging.Allocation.GetMappedPointer();
    return lock.Data != nullptr;
}

bool UnlockSurface(GPUTexture& texture, const TextureLock& lock, CommandBuffer& cb, bool release) {
    if (texture.Handle == VK_NULL_HANDLE || texture.Staging.Buffer == VK_NULL_HANDLE)
        return false;
    RecordUpload(texture, texture.Staging.Buffer, lock.Width, lock.Height, lock.Depth, cb);
    if (release)
        ReleaseStaging(texture);
    return true;
}

bool LockSurface(GPUTexture& texture, TextureLockB& lock) {
    constexpr int32_t kCube = 3, kVolume = 5;
    if (texture.Handle == VK_NULL_HANDLE || texture.Desc.Type == kCube || texture.Desc.Type == kVolume)
        return false;
    const uint64_t pitch = uint64_t(texture.Desc.Width) * 4;
    const uint64_t slice = pitch * uint64_t(texture.Desc.Height);
    if (slice == 0 || slice > UINT32_MAX)
        return false;
    lock.Width = uint32_t(texture.Desc.Width);
    lock.Height = uint32_t(texture.Desc.Height);
    lock.Pitch = uint32_t(pitch);
    lock.SlicePitch = uint32_t(slice);
    ReleaseBuffer(lock.Staging);   // a lock left from before is not leaked
    if (!lock.Staging.Create(GfxBufferDesc(1, slice, VK_BUFFER_USAGE_TRANSFER_SRC_BIT),
                             MemoryClass::MEMORY_CLASS_STATIC_TEXTURE_STAGING, "LockSurfaceB texture staging buffer"))
        return false;
    lock.Data = lock.Staging.Allocation.GetMappedPointer();
    return lock.Data != nullptr;
}

bool UnlockSurface(GPUTexture& texture, TextureLockB& lock, CommandBuffer& cb) {
    if (texture.Handle == VK_NULL_HANDLE || lock.Staging.Buffer == VK_NULL_HANDLE)
        return false;
    RecordUpload(texture, lock.Staging.Buffer, lock.Width, lock.Height, 1, cb);
    ReleaseBuffer(lock.Staging);
    lock.Data = nullptr;
    return true;
}

}  // namespace ZynGfx
