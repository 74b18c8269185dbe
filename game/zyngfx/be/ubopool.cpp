// zyngfx/be/ubopool.cpp
#include "zyngfx/be/ubopool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zynlib/core/fatalerror.h"

namespace ZynGfx {

namespace {

constexpr uint32_t kPoolFailure = 122;

[[noreturn]] void Fail(const char* what, int32_t pool, size_t at) {
    char text[128];
    std::snprintf(text, sizeof text, "UBOPool<%d> %s failed at %zu", pool, what, at);
    ZynLib::FatalError(text, kPoolFailure);
}

}  // namespace

void UBOPool::Init(const GfxBufferDesc& desc, DescriptorType descriptorType, int32_t setLayoutIndex) {
    desc_ = desc;
    descriptorType_ = descriptorType;
    setLayoutIndex_ = setLayoutIndex;
    current_ = 0;
    for (Page& page : pages_)
        Grow(page);
}

void UBOPool::Grow(Page& page) {
    Vulkan& vk = Vulkan::Get();
    const size_t first = page.sets.size();
    page.buffers.emplace_back();
    page.sets.resize(first + desc_.Capacity, VK_NULL_HANDLE);
    GfxBuffer& buffer = page.buffers.back();
    if (!buffer.Create(GfxBufferDesc(desc_.ElementSize, desc_.Capacity, desc_.Usage),
                       MemoryClass::MEMORY_CLASS_DYNAMIC_UBO, "UBOPool buffer"))
        Fail("GPUBuffer::Create()", setLayoutIndex_, first);
    ZynLib::MutexLock lock(vk.DescPoolLock);
    auto info = VkStruct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    info.descriptorPool = vk.ShaderDescriptorPool;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &vk.SetDescriptions[setLayoutIndex_].Handle;
    for (uint64_t i = 0; i < desc_.Capacity; ++i) {
        VkDescriptorSet& set = page.sets[first + i];
        if (vkAllocateDescriptorSets(vk.Device, &info, &set) != VK_SUCCESS)
            Fail("vkAllocateDescriptorSets", setLayoutIndex_, first + i);
        const VkDescriptorBufferInfo range{buffer.Buffer, i * desc_.ElementSize, desc_.ElementSize};
        auto write = VkStruct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
        write.dstSet = set;
        write.descriptorCount = 1;
        write.descriptorType = ToVkDescriptorType(descriptorType_);
        write.pBufferInfo = &range;
        vkUpdateDescriptorSets(vk.Device, 1, &write, 0, nullptr);
    }
}

void UBOPool::Destroy() {
    // The sets go with the descriptor pool at device teardown.
    for (Page& page : pages_) {
        for (GfxBuffer& buffer : page.buffers)
            buffer.Destroy();
        page = Page{};
    }
}

uint32_t UBOPool::NextSlot() {
    Page& page = pages_[current_];
    ++page.counter;
    if (page.counter >= page.sets.size())
        Grow(page);
    return page.counter;
}

void* UBOPool::SlotMemory(uint32_t slot, uint64_t& size) {
    Page& page = pages_[current_];
    const uint64_t perBuffer = desc_.Capacity;
    if (slot >= page.sets.size() || perBuffer == 0)
        return nullptr;
    size = desc_.ElementSize;
    auto* base = static_cast<uint8_t*>(page.buffers[slot / perBuffer].Allocation.GetMappedPointer());
    return base ? base + (slot % perBuffer) * desc_.ElementSize : nullptr;
}

void UBOPool::Write(uint32_t slot, const void* data, uint64_t size) {
    uint64_t capacity = 0;
    if (void* memory = SlotMemory(slot, capacity))
        std::memcpy(memory, data, std::min(size, capacity));
}

}  // namespace ZynGfx
