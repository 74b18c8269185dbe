// zyngfx/be/bindlesslayout.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "tables/nametable.h"

namespace ZynGfx {

struct PhysicalDeviceInfo;

// The entries of the bindless sampler array.
enum class Sampler : int32_t {
    Default, DefaultDecodeSrgb, DefaultLinear, DefaultClampDecodeSrgb, DefaultClampLinear, DefaultClampNearest,
    FogAniso, RtNearest, RtClampNearest, RtClampLinear, RtClampLinearAniso, RtClampZeroLinear, RtMirrorNearest,
    RtMirrorLinear, RtRepeatVolume, RtRepeatMirrorVolume, RtEnvmap, RtDepthCompare, ENUMSIZE
};
const Tables::NameTable<Sampler, size_t(Sampler::ENUMSIZE)>& GetSamplerTable();

// The sizes of set 0, the frame's descriptor table: input attachments, samplers and the
// image slots (the fixed global slots, then one per texture handle, then the views
// registered per frame). With descriptor indexing the table is large and updated after
// bind; without it (the software device) the draws address a small table by constant
// index, sized within the device's per-stage limits.
struct BindlessLayout {
    static constexpr uint32_t kFixedSlots = 58;
    static constexpr uint32_t kTextureSlots = 49152;
    static constexpr uint32_t kFrameSlots = 4096;
    static constexpr uint32_t kInputAttachments = 58;
    static constexpr uint32_t kSamplers = uint32_t(Sampler::ENUMSIZE);

    bool Indexed = true;
    uint32_t InputAttachments = kInputAttachments;   // per input-attachment binding
    uint32_t Samplers = kSamplers;
    uint32_t FixedSlots = kFixedSlots;
    uint32_t TextureSlots = kTextureSlots;
    uint32_t FrameSlots = kFrameSlots;
    uint32_t StorageSlots = kFixedSlots + kTextureSlots + kFrameSlots;   // per storage-image binding

    uint32_t GetImageSlots() const { return FixedSlots + TextureSlots + FrameSlots; }
    uint32_t GetFirstTextureSlot() const { return FixedSlots; }
    uint32_t GetFirstFrameSlot() const { return FixedSlots + TextureSlots; }

    // The layout this device can create.
    static BindlessLayout ForDevice(bool descriptorIndexing, const VkPhysicalDeviceLimits& limits,
                                    const VkPhysicalDeviceDescriptorIndexingProperties& indexing);
    std::vector<VkDescriptorSetLayoutBinding> GetBindings() const;
    // What `sets` tables need of a pool.
    std::vector<VkDescriptorPoolSize> GetPoolSizes(uint32_t sets) const;
};

}  // namespace ZynGfx
