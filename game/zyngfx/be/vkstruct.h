// zyngfx/be/vkstruct.h
#pragma once
#include <vulkan/vulkan.h>

namespace ZynGfx {

// A zeroed Vulkan info structure with its type set.
template <class T>
T VkStruct(VkStructureType type) {
    T value{};
    value.sType = type;
    return value;
}

}  // namespace ZynGfx
