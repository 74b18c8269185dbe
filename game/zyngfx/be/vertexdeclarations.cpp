// zyngfx/be/vertexdeclarations.cpp
#include "zyngfx/be/vertexdeclarations.h"

#include <algorithm>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"

namespace ZynGfx {

namespace {

constexpr uint32_t kInvalidDeclaration = 1054;

const ZynLib::LookupKeySource kLocationRows[] = {
    {"VERTEXLOCATION_POSITION", 0},
    {"VERTEXLOCATION_UV0", 1},
    {"VERTEXLOCATION_DATA0", 2},
    {"VERTEXLOCATION_NORMAL", 3},
    {"VERTEXLOCATION_TANGENT", 4},
    {"VERTEXLOCATION_BINORMAL", 5},
    {"VERTEXLOCATION_UV1", 6},
    {"VERTEXLOCATION_UV2", 7},
    {"VERTEXLOCATION_UV3", 8},
    {"VERTEXLOCATION_DATA1", 9},
    {"VERTEXLOCATION_PREVPOSITION", 10},
    {"VERTEXLOCATION_BLENDWEIGHT", 11},
    {"VERTEXLOCATION_BLENDINDICES", 12},
    {"VERTEXLOCATION_INSTANCE0", 13},
    {"VERTEXLOCATION_INSTANCE1", 14},
    {"VERTEXLOCATION_INSTANCE2", 15},
    {"VERTEXLOCATION_INSTANCE3", 16},
    {"VERTEXLOCATION_INSTANCE4", 17},
    {"VERTEXLOCATION_INSTANCE5", 18},
    {"VERTEXLOCATION_INSTANCE6", 19},
    {"VERTEXLOCATION_INSTANCE7", 20},
    {"VERTEXLOCATION_DATA2", 21},
    {"", 22},
};

const ZynLib::LookupKeySource kVertexTypeRows[] = {
    {"VERTEXTYPE_EMPTY", 0},
    {"VERTEXTYPE_POSITION_ONLY", 1},
    {"VERTEXTYPE_DEFAULT_UV1", 2},
    {"VERTEXTYPE_DEFAULT_UV2", 3},
    {"VERTEXTYPE_FULL_UV", 4},
    {"VERTEXTYPE_LIGHTSPHERE_INST", 5},
    {"VERTEXTYPE_LIGHTSPHERE_INST_NEW", 6},
    {"VERTEXTYPE_BOXLIGHTBOX_INST", 7},
    {"VERTEXTYPE_SPOTLIGHT_INST", 8},
    {"VERTEXTYPE_AREALIGHT_INST", 9},
    {"VERTEXTYPE_VOLUME_SPHERE_INST", 10},
    {"VERTEXTYPE_DEBUG", 11},
    {"VERTEXTYPE_TEXT3D", 12},
    {"VERTEXTYPE_TEXT3D_COLOR", 13},
    {"VERTEXTYPE_EMFXCHAR", 14},
    {"VERTEXTYPE_EMFXCHAR_COLOR", 15},
    {"VERTEXTYPE_EMFXCHAR_SKINNED", 16},
    {"VERTEXTYPE_EMFXCHAR_SKINNEDCOLOR", 17},
    {"VERTEXTYPE_EMFXCHAR_MV", 18},
    {"VERTEXTYPE_EMFXCHAR_MV_COLOR", 19},
    {"VERTEXTYPE_TRAILS", 20},
    {"VERTEXTYPE_PARTICLES", 21},
    {"VERTEXTYPE_PARTICLES_FLIPBOOK", 22},
    {"VERTEXTYPE_IMGUI", 23},
    {"VERTEXTYPE_INSTANCE_DEFAULT", 24},
    {"VERTEXTYPE_STARSPHERE_INST", 25},
    {"VERTEXTYPE_INSTANCE_UBYTE", 26},
    {"", 27},
};

// The default elements of each vertex type: {stream, offset, type, semantic, index, per instance}.
const std::vector<std::vector<VertexElement>> kDefaults = {
    /* VERTEXTYPE_EMPTY */ {},
    /* VERTEXTYPE_POSITION_ONLY */ {{0, 0, 2, 0, 0, 0}},
    /* VERTEXTYPE_DEFAULT_UV1 */ {{0, 0, 2, 0, 0, 0}, {0, 12, 2, 3, 0, 0}, {0, 24, 1, 5, 0, 0}},
    /* VERTEXTYPE_DEFAULT_UV2 */ {{0, 0, 2, 0, 0, 0}, {0, 12, 2, 3, 0, 0}, {0, 24, 3, 5, 0, 0}},
    /* VERTEXTYPE_FULL_UV */ {{0, 0, 2, 0, 0, 0}, {0, 12, 3, 3, 0, 0}, {0, 28, 2, 6, 0, 0}, {0, 40, 1, 5, 0, 0}, {0, 40, 1, 5, 1, 0}, {0, 40, 1, 5, 2, 0}, {0, 40, 1, 5, 3, 0}},
    /* VERTEXTYPE_LIGHTSPHERE_INST */ {{0, 0, 16, 0, 0, 0}, {1, 0, 3, 14, 0, 1}, {1, 16, 3, 14, 1, 1}},
    /* VERTEXTYPE_LIGHTSPHERE_INST_NEW */ {{0, 0, 16, 0, 0, 0}, {1, 0, 3, 14, 0, 1}, {1, 16, 3, 14, 1, 1}, {1, 32, 3, 14, 2, 1}},
    /* VERTEXTYPE_BOXLIGHTBOX_INST */ {{0, 0, 16, 0, 0, 0}, {1, 0, 3, 14, 0, 1}, {1, 16, 3, 14, 1, 1}, {1, 32, 3, 14, 2, 1}, {1, 48, 3, 14, 3, 1}, {1, 64, 3, 14, 4, 1}, {1, 80, 3, 14, 5, 1}},
    /* VERTEXTYPE_SPOTLIGHT_INST */ {{0, 0, 16, 0, 0, 0}, {1, 0, 3, 14, 0, 1}, {1, 16, 3, 14, 1, 1}, {1, 32, 3, 14, 2, 1}, {1, 48, 3, 14, 3, 1}, {1, 64, 3, 14, 4, 1}, {1, 80, 3, 14, 5, 1}},
    /* VERTEXTYPE_AREALIGHT_INST */ {{0, 0, 16, 0, 0, 0}, {1, 0, 3, 14, 0, 1}, {1, 16, 3, 14, 1, 1}, {1, 32, 3, 14, 2, 1}, {1, 48, 3, 14, 3, 1}, {1, 64, 3, 14, 4, 1}, {1, 80, 3, 14, 5, 1}, {1, 96, 3, 1, 0, 1}},
    /* VERTEXTYPE_VOLUME_SPHERE_INST */ {{0, 0, 16, 0, 0, 0}, {1, 0, 3, 14, 0, 1}, {1, 16, 3, 14, 1, 1}, {1, 32, 3, 14, 2, 1}, {1, 48, 3, 14, 3, 1}, {1, 64, 3, 14, 4, 1}, {1, 80, 17, 14, 5, 1}},
    /* VERTEXTYPE_DEBUG */ {{0, 0, 3, 0, 0, 0}, {0, 16, 4, 10, 0, 0}},
    /* VERTEXTYPE_TEXT3D */ {{0, 0, 2, 0, 0, 0}, {1, 0, 1, 5, 0, 0}},
    /* VERTEXTYPE_TEXT3D_COLOR */ {{0, 0, 2, 0, 0, 0}, {1, 0, 1, 5, 0, 0}, {2, 0, 4, 10, 0, 0}},
    /* VERTEXTYPE_EMFXCHAR */ {{0, 0, 2, 0, 0, 0}, {1, 0, 2, 3, 0, 0}, {2, 0, 2, 6, 0, 0}, {3, 0, 2, 7, 0, 0}, {4, 0, 1, 5, 0, 0}},
    /* VERTEXTYPE_EMFXCHAR_COLOR */ {{0, 0, 2, 0, 0, 0}, {1, 0, 2, 3, 0, 0}, {2, 0, 2, 6, 0, 0}, {3, 0, 2, 7, 0, 0}, {4, 0, 1, 5, 0, 0}, {5, 0, 4, 10, 0, 0}},
    /* VERTEXTYPE_EMFXCHAR_SKINNED */ {{0, 0, 2, 0, 0, 0}, {1, 0, 2, 3, 0, 0}, {2, 0, 2, 6, 0, 0}, {3, 0, 2, 7, 0, 0}, {4, 0, 1, 5, 0, 0}, {5, 0, 3, 1, 0, 0}, {6, 0, 3, 2, 0, 0}},
    /* VERTEXTYPE_EMFXCHAR_SKINNEDCOLOR */ {{0, 0, 2, 0, 0, 0}, {1, 0, 2, 3, 0, 0}, {2, 0, 2, 6, 0, 0}, {3, 0, 2, 7, 0, 0}, {4, 0, 1, 5, 0, 0}, {5, 0, 4, 10, 0, 0}, {6, 0, 3, 1, 0, 0}, {7, 0, 3, 2, 0, 0}},
    /* VERTEXTYPE_EMFXCHAR_MV */ {{0, 0, 2, 0, 0, 0}, {1, 0, 2, 3, 0, 0}, {2, 0, 2, 6, 0, 0}, {3, 0, 2, 7, 0, 0}, {4, 0, 1, 5, 0, 0}, {5, 0, 2, 0, 1, 0}},
    /* VERTEXTYPE_EMFXCHAR_MV_COLOR */ {{0, 0, 2, 0, 0, 0}, {1, 0, 2, 3, 0, 0}, {2, 0, 2, 6, 0, 0}, {3, 0, 2, 7, 0, 0}, {4, 0, 1, 5, 0, 0}, {5, 0, 4, 10, 0, 0}, {6, 0, 2, 0, 1, 0}},
    /* VERTEXTYPE_TRAILS */ {{0, 0, 2, 0, 0, 0}, {1, 0, 2, 3, 0, 0}, {2, 0, 1, 5, 0, 0}, {3, 0, 1, 5, 1, 0}, {4, 0, 3, 5, 2, 0}},
    /* VERTEXTYPE_PARTICLES */ {{0, 0, 2, 0, 0, 0}, {1, 0, 3, 5, 0, 0}, {2, 0, 3, 5, 1, 0}, {3, 0, 3, 5, 2, 0}, {4, 0, 2, 6, 0, 0}, {5, 0, 2, 7, 0, 0}},
    /* VERTEXTYPE_PARTICLES_FLIPBOOK */ {{0, 0, 2, 0, 0, 0}, {1, 0, 3, 5, 0, 0}, {2, 0, 3, 5, 1, 0}, {3, 0, 3, 5, 2, 0}, {4, 0, 2, 6, 0, 0}, {5, 0, 2, 7, 0, 0}},
    /* VERTEXTYPE_IMGUI */ {{0, 0, 1, 0, 0, 0}, {0, 8, 1, 5, 0, 0}, {0, 16, 8, 10, 0, 0}},
    /* VERTEXTYPE_INSTANCE_DEFAULT */ {{0, 0, 3, 14, 0, 0}, {0, 16, 3, 14, 1, 0}, {0, 32, 3, 14, 2, 0}, {0, 48, 3, 14, 3, 0}, {0, 64, 4, 14, 4, 0}, {0, 68, 2, 14, 5, 0}},
    /* VERTEXTYPE_STARSPHERE_INST */ {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 5, 0, 0}, {1, 0, 3, 14, 0, 1}, {1, 16, 3, 14, 1, 1}, {1, 32, 3, 14, 2, 1}},
    /* VERTEXTYPE_INSTANCE_UBYTE */ {{0, 0, 0, 14, 0, 0}},
};

}  // namespace

const Tables::NameTable<VertexLocation, size_t(VertexLocation::VERTEXLOCATION_ENUMSIZE)>& GetVertexLocationTable() {
    static const Tables::NameTable<VertexLocation, size_t(VertexLocation::VERTEXLOCATION_ENUMSIZE)> table(
        "VertexLocation", VertexLocation::VERTEXLOCATION_ENUMSIZE, "VERTEXLOCATION_ENUMSIZE", kLocationRows);
    return table;
}

const Tables::NameTable<VertexType, size_t(VertexType::VERTEXTYPE_ENUMSIZE)>& GetVertexTypeTable() {
    static const Tables::NameTable<VertexType, size_t(VertexType::VERTEXTYPE_ENUMSIZE)> table(
        "VertexType", VertexType::VERTEXTYPE_ENUMSIZE, "VERTEXTYPE_ENUMSIZE", kVertexTypeRows);
    return table;
}

uint32_t VertexElement::TypeSize(uint8_t type) {
    static constexpr uint8_t kSizes[19] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8, 16, 0};
    return type < 19 ? kSizes[type] : 0;
}

VkFormat VertexElement::TypeFormat(uint8_t type) {
    static constexpr VkFormat kFormats[18] = {
        VK_FORMAT_R32_SFLOAT,          VK_FORMAT_R32G32_SFLOAT,       VK_FORMAT_R32G32B32_SFLOAT,
        VK_FORMAT_R32G32B32A32_SFLOAT, VK_FORMAT_B8G8R8A8_UNORM,      VK_FORMAT_R8G8B8A8_UINT,
        VK_FORMAT_R16G16_SINT,         VK_FORMAT_R16G16B16A16_SINT,   VK_FORMAT_R8G8B8A8_UNORM,
        VK_FORMAT_R16G16_SNORM,        VK_FORMAT_R16G16B16A16_SNORM,  VK_FORMAT_R16G16_UNORM,
        VK_FORMAT_R16G16B16A16_UNORM,  VK_FORMAT_A2B10G10R10_UINT_PACK32, VK_FORMAT_A2B10G10R10_SNORM_PACK32,
        VK_FORMAT_R16G16_SFLOAT,       VK_FORMAT_R16G16B16A16_SFLOAT, VK_FORMAT_R32G32B32A32_UINT,
    };
    return type < 18 ? kFormats[type] : VK_FORMAT_UNDEFINED;
}

uint32_t VertexElement::Slot(uint8_t semantic, uint8_t index) {
    switch (semantic) {
    case 0: return index == 0 ? 0 : index == 1 ? 10 : 22;
    case 5: return index == 0 ? 1 : index <= 3 ? 5u + index : 22;
    case 10: return index == 0 ? 2 : index == 1 ? 9 : index == 2 ? 21 : 22;
    case 3: return index == 0 ? 3 : 22;
    case 6: return index == 0 ? 4 : 22;
    case 7: return index == 0 ? 5 : 22;
    case 1: return index == 0 ? 11 : 22;
    case 2: return index == 0 ? 12 : 22;
    case 14: return index <= 7 ? 13u + index : 22;
    default: return 22;
    }
}

void VertexDeclarationEntry::MakeInputState(uint64_t slotMask, std::vector<VkVertexInputBindingDescription>& bindings,
                                            std::vector<VkVertexInputAttributeDescription>& attributes) const {
    bindings.clear();
    attributes.clear();
    bool used[kStreams] = {};
    for (const VertexElement& element : Elements) {
        const uint32_t slot = VertexElement::Slot(element.Semantic, element.SemanticIndex);
        if (slot >= 22 || !(slotMask >> slot & 1) || element.Stream >= kStreams)
            continue;
        attributes.push_back({slot, element.Stream, VertexElement::TypeFormat(element.Type), element.Offset});
        used[element.Stream] = true;
    }
    for (uint32_t stream = 0; stream < kStreams; ++stream)
        if (used[stream])
            bindings.push_back({stream, Strides[stream],
                                PerInstance[stream] ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
}

VertexDeclarations& VertexDeclarations::Get() {
    static VertexDeclarations declarations;
    return declarations;
}

VertexDeclarations::VertexDeclarations() {
    entries_.reserve(kMaxEntries);
    for (size_t type = 0; type < kDefaults.size(); ++type) {
        std::vector<VertexElement> elements = kDefaults[type];
        elements.push_back(VertexElement{});   // the end record
        (void)Add(elements.data(), VertexType(type));
    }
}

VertexType VertexDeclarations::GetVertexTypeByName(std::string_view name) {
    const VertexType type = GetVertexTypeTable().FindValue(name);
    // A name from a data file that names no layout is that file's fault: logged, and the
    // caller draws nothing with it.
    if (type == VertexType::VERTEXTYPE_ENUMSIZE)
        Debug::Error("[VertexDeclarations::GetVertexTypeByName] cant determine vertextype from given name! ('%.*s')",
                     int(name.size()), name.data());
    return type;
}

const VertexDeclarationEntry& VertexDeclarations::GetVertexDeclarationEntry(int32_t handle) const {
    if (handle == -1 || handle < 0 || uint32_t(handle) >= entries_.size())
        ZynLib::FatalError("[VertexDeclarations::GetVertexDeclarationEntry] invalid handle or out of bounds!",
                           kInvalidDeclaration);
    return entries_[size_t(handle)];
}

int32_t VertexDeclarations::Add(const VertexElement* elements, VertexType type) {
    if (entries_.size() >= kMaxEntries)
        return -1;
    VertexDeclarationEntry entry;
    entry.Type = type;
    for (const VertexElement* element = elements; element->Stream != 255; ++element) {
        entry.Elements.push_back(*element);
        const uint32_t size = VertexElement::TypeSize(element->Type);
        entry.TotalSize += size;
        const uint32_t slot = VertexElement::Slot(element->Semantic, element->SemanticIndex);
        if (slot < 22)
            entry.SlotMask |= uint64_t(1) << slot;
        if (element->Stream < VertexDeclarationEntry::kStreams) {
            uint32_t& stride = entry.Strides[element->Stream];
            stride = std::max(stride, uint32_t(element->Offset) + size);
            entry.PerInstance[element->Stream] = entry.PerInstance[element->Stream] || element->PerInstance;
        }
    }
    entries_.push_back(std::move(entry));
    return int32_t(entries_.size() - 1);
}

}  // namespace ZynGfx
