// zyngfx/be/framedescriptortable.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "zyngfx/be/bindlesslayout.h"

namespace ZynGfx {

struct TextureHandleEntry;

// The slot bookkeeping of the frame's descriptor table (set 0): which slots a write reaches
// and the per-frame slots handed out since the frame started. Slots beyond what the table
// was created with are refused, never written past its end.
class FrameDescriptorTable {
public:
    // The layouts a shader may read an image in: the only ones a descriptor is written for.
    static bool IsShaderReadable(VkImageLayout layout);

    void SetLayout(const BindlessLayout& layout) { layout_ = layout; }
    const BindlessLayout& GetLayout() const { return layout_; }

    // Frame start: texture slots 1..n-1 are in use; per-frame slots follow them.
    void BeginFrame(uint32_t textureSlotsInUse);
    // The image slots the frame start writes: the fixed slots and the textures in use; on
    // a table the draws address by constant index, every slot, since nothing may be left
    // unwritten there.
    uint32_t GetRebuiltSlots(uint32_t textureSlotsInUse) const;
    // The descriptors of a table texture at frame start: its views in its current layout when
    // it is loaded and in the general or shader-read layout; false (the slot shows the
    // default) otherwise, for example while its upload still holds it in a transfer layout.
    static bool TextureDescriptors(const TextureHandleEntry* entry, VkSampler sampler, VkDescriptorImageInfo& first,
                                   VkDescriptorImageInfo& second);
    // The next per-frame slot, or -1 (nothing taken) for an unreadable layout or a full
    // table; a full table logs one line per frame.
    int32_t TakeTransientSlot(VkImageLayout layout);
    uint32_t GetNextTransientSlot() const { return next_; }
    uint32_t GetTransientSlotEnd() const { return layout_.GetImageSlots(); }

    // The bindings a write of `slot` reaches; false when the slot is past the table.
    struct Targets {
        bool Sampled = false;   // bindings 5 and 7
        bool Input = false;     // bindings 2 and 3: the fixed slots the table has room for
        bool Storage = false;   // bindings 6 and 8: general layout, storage textures
    };
    bool GetWriteTargets(uint32_t slot, VkImageLayout layout, bool storage, Targets& targets) const;
    // Fills the writes of one slot for `set` into `writes`, pointing at `info` (two entries).
    void BuildWrites(VkDescriptorSet set, uint32_t slot, const Targets& targets, const VkDescriptorImageInfo (&info)[2],
                     std::vector<VkWriteDescriptorSet>& writes) const;

private:
    BindlessLayout layout_;
    uint32_t next_ = 0;
    bool refusedThisFrame_ = false;
};

}  // namespace ZynGfx
