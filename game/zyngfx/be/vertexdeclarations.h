// zyngfx/be/vertexdeclarations.h
#pragma once
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tables/nametable.h"

namespace ZynGfx {

// The vertex inputs a shader may read, by input location.
enum class VertexLocation : int32_t {
    VERTEXLOCATION_POSITION, VERTEXLOCATION_UV0, VERTEXLOCATION_DATA0, VERTEXLOCATION_NORMAL,
    VERTEXLOCATION_TANGENT, VERTEXLOCATION_BINORMAL, VERTEXLOCATION_UV1, VERTEXLOCATION_UV2, VERTEXLOCATION_UV3,
    VERTEXLOCATION_DATA1, VERTEXLOCATION_PREVPOSITION, VERTEXLOCATION_BLENDWEIGHT, VERTEXLOCATION_BLENDINDICES,
    VERTEXLOCATION_INSTANCE0, VERTEXLOCATION_INSTANCE1, VERTEXLOCATION_INSTANCE2, VERTEXLOCATION_INSTANCE3,
    VERTEXLOCATION_INSTANCE4, VERTEXLOCATION_INSTANCE5, VERTEXLOCATION_INSTANCE6, VERTEXLOCATION_INSTANCE7,
    VERTEXLOCATION_DATA2, VERTEXLOCATION_ENUMSIZE
};
const Tables::NameTable<VertexLocation, size_t(VertexLocation::VERTEXLOCATION_ENUMSIZE)>& GetVertexLocationTable();

// The vertex layouts every mesh and instance stream is drawn with.
enum class VertexType : int32_t {
    VERTEXTYPE_EMPTY, VERTEXTYPE_POSITION_ONLY, VERTEXTYPE_DEFAULT_UV1, VERTEXTYPE_DEFAULT_UV2, VERTEXTYPE_FULL_UV,
    VERTEXTYPE_LIGHTSPHERE_INST, VERTEXTYPE_LIGHTSPHERE_INST_NEW, VERTEXTYPE_BOXLIGHTBOX_INST,
    VERTEXTYPE_SPOTLIGHT_INST, VERTEXTYPE_AREALIGHT_INST, VERTEXTYPE_VOLUME_SPHERE_INST, VERTEXTYPE_DEBUG,
    VERTEXTYPE_TEXT3D, VERTEXTYPE_TEXT3D_COLOR, VERTEXTYPE_EMFXCHAR, VERTEXTYPE_EMFXCHAR_COLOR,
    VERTEXTYPE_EMFXCHAR_SKINNED, VERTEXTYPE_EMFXCHAR_SKINNEDCOLOR, VERTEXTYPE_EMFXCHAR_MV,
    VERTEXTYPE_EMFXCHAR_MV_COLOR, VERTEXTYPE_TRAILS, VERTEXTYPE_PARTICLES, VERTEXTYPE_PARTICLES_FLIPBOOK,
    VERTEXTYPE_IMGUI, VERTEXTYPE_INSTANCE_DEFAULT, VERTEXTYPE_STARSPHERE_INST, VERTEXTYPE_INSTANCE_UBYTE,
    VERTEXTYPE_ENUMSIZE
};
const Tables::NameTable<VertexType, size_t(VertexType::VERTEXTYPE_ENUMSIZE)>& GetVertexTypeTable();

// One element of a declaration: where it lies, what it holds, and which input it feeds.
struct VertexElement {
    uint16_t Stream = 255;
    uint16_t Offset = 0;
    uint8_t Type = 18;   // 0 float ... 17 a 16-byte four-component type, 18 end of list
    uint8_t Semantic = 0;   // 0 POSITION, 1 BLENDWEIGHT, 2 BLENDINDICES, 3 NORMAL, 5 TEXCOORD, 6 TANGENT,
                            // 7 BINORMAL, 10 COLOR, 14 INSTANCE
    uint8_t SemanticIndex = 0;
    uint8_t PerInstance = 0;

    // Bytes of an element type; 0 for the end of list.
    static uint32_t TypeSize(uint8_t type);
    static VkFormat TypeFormat(uint8_t type);
    // The input location of a (semantic, index) pair; 22 (unset) for pairs that have none.
    static uint32_t Slot(uint8_t semantic, uint8_t index);
};

struct VertexDeclarationEntry {
    static constexpr int kStreams = 8;
    uint64_t SlotMask = 0;   // bit per input location
    std::vector<VertexElement> Elements;
    uint32_t TotalSize = 0;
    uint32_t Strides[kStreams] = {};
    bool PerInstance[kStreams] = {};
    VertexType Type = VertexType::VERTEXTYPE_ENUMSIZE;

    // The vertex input state of the elements whose input is in `slotMask`.
    void MakeInputState(uint64_t slotMask, std::vector<VkVertexInputBindingDescription>& bindings,
                        std::vector<VkVertexInputAttributeDescription>& attributes) const;
};

// The table of vertex declarations, addressed by handle; the first 27 are the vertex
// types' defaults, in enumeration order.
class VertexDeclarations {
public:
    static constexpr uint32_t kMaxEntries = 256;
    static VertexDeclarations& Get();

    // The vertex type of a name (exact); a name of none is logged and answers
    // VERTEXTYPE_ENUMSIZE, which the caller treats as no layout.
    static VertexType GetVertexTypeByName(std::string_view name);
    // The entry of a handle; a handle outside the table is a programming error (fatal 1054).
    const VertexDeclarationEntry& GetVertexDeclarationEntry(int32_t handle) const;
    const VertexDeclarationEntry& EntryOfType(VertexType type) const { return GetVertexDeclarationEntry(int32_t(type)); }
    // Adds a declaration from elements (up to the end record); its handle, or -1 when full.
    int32_t Add(const VertexElement* elements, VertexType type);
    uint32_t GetCount() const { return uint32_t(entries_.size()); }

private:
    VertexDeclarations();
    std::vector<VertexDeclarationEntry> entries_;
};

}  // namespace ZynGfx
