// uiruntime/Framework/bsgdeserializer.cpp
#include "uiruntime/Framework/bsgdeserializer.h"

#include <cstring>

#include "uiruntime/Framework/bytereader.h"

namespace Praxa {

bool CBSGDeserializer::CanImport(const char* extension) { return extension && std::strcmp(extension, "BSG") == 0; }

bool CBSGDeserializer::Import(const char* path, CAssetManager& assets, SNode*& root) {
    root = nullptr;
    CFileBytes file;
    if (!file.Load(path)) return false;
    return ImportBytes(file.GetData(), file.GetSize(), assets, root);
}

bool CBSGDeserializer::ImportBytes(const uint8_t* data, uint64_t size, CAssetManager& assets, SNode*& root) {
    root = nullptr;
    m_NodeRefs.Clear(true);
    CByteReader file(data, size, false);
    if (!ReadHeader(file)) return false;

    uint32_t memorySize = 0;
    file.U32(memorySize);
    file.U32(m_NodeCount);
    file.U32(m_AssetCount);
    // The counts must fit the bytes that follow before anything is reserved for them.
    if (file.Failed() || memorySize != MEMORY_SIZE ||
        uint64_t(m_NodeCount) * NODE_BYTES + uint64_t(m_AssetCount) * ASSET_BYTES > file.Remaining() ||
        !assets.Reserve(m_AssetCount, m_NodeCount) || !m_NodeRefs.Reserve(m_NodeCount)) {
        Log(LOGLEVEL_ERROR, "Memory Section size mismatch!");
        return false;
    }
    if (!ReadNodes(file, assets)) {
        if (m_NodeRefs.GetCount() > 0) root = m_NodeRefs[0];
        Log(LOGLEVEL_ERROR, "Scene Graph Section size mismatch!");
        return false;
    }
    if (m_NodeRefs.GetCount() > 0) root = m_NodeRefs[0];
    if (!ReadAssets(file, assets)) {
        Log(LOGLEVEL_ERROR, "Asset Section size mismatch!");
        return false;
    }
    return true;
}

bool CBSGDeserializer::ReadHeader(CByteReader& file) {
    uint8_t ignored8 = 0;
    uint16_t ignored16 = 0;
    uint32_t headerSize = 0;
    if (!file.ReadByteOrder(m_TargetEndian, m_StrictEndian, "Header Section size mismatch!"))
        return false;
    file.U8(ignored8);
    file.U16(ignored16);
    file.U32(headerSize);
    CByteReader header = file.Section(HEADER_SIZE);
    uint8_t tag[8];
    uint32_t version = 0, ignored32 = 0;
    header.Bytes(tag, sizeof tag);
    if (header.U32(version) && version != VERSION) {
        Log(LOGLEVEL_ERROR,
            "Incorrect version specified on the scene graph. Please export this scene graph using the correct exporter.");
        return false;
    }
    header.U32(ignored32);
    header.Bytes(tag, sizeof tag);
    if (!header.Done() || headerSize != HEADER_SIZE) {
        Log(LOGLEVEL_ERROR, "Header Section size mismatch!");
        return false;
    }
    return true;
}

bool CBSGDeserializer::ReadNodes(CByteReader& file, CAssetManager& assets) {
    uint32_t sectionSize = 0;
    if (!file.U32(sectionSize) || sectionSize != uint64_t(m_NodeCount) * NODE_BYTES) return false;
    CByteReader section = file.Section(sectionSize);
    auto triple = [&section](CVector3& v) { return section.F32(v.x) && section.F32(v.y) && section.F32(v.z); };
    for (uint32_t n = 0; n < m_NodeCount; ++n) {
        int32_t parentIndex = -1;
        uint32_t association = 0, value = 0;
        uint8_t type = 0, padding[3], renderFlag = 0;
        section.I32(parentIndex);
        // Parents come before their children: any other index is outside the format.
        if (parentIndex < -1 || (parentIndex >= 0 && uint32_t(parentIndex) >= n)) return false;
        SNode* parent = parentIndex >= 0 ? m_NodeRefs[size_t(parentIndex)] : nullptr;
        SNode* node = assets.AddNode(parent);
        if (!node || !m_NodeRefs.Push(node)) return false;
        section.U32(association);
        section.U8(type);
        section.Bytes(padding, sizeof padding);
        triple(node->m_Position);
        triple(node->m_Rotation);
        triple(node->m_Scale);
        triple(node->m_Pivot);
        triple(node->m_BoundsMin);
        triple(node->m_BoundsMax);
        section.F32(node->m_LocalOpacity);
        section.U8(node->m_Layer);
        section.U8(node->m_RotationOrder);
        section.U8(node->m_Orientation);
        section.U32(value);
        section.U8(renderFlag);
        node->m_Asset.m_Association = association;
        node->m_Asset.m_Type = type;
        node->m_Value = value;
        if (renderFlag) node->m_Flags |= NODEFLAG_RENDER;
    }
    return section.Done();
}

bool CBSGDeserializer::ReadAssets(CByteReader& file, CAssetManager& assets) {
    uint32_t sectionSize = 0;
    if (!file.U32(sectionSize) || sectionSize != uint64_t(m_AssetCount) * ASSET_BYTES) return false;
    CByteReader section = file.Section(sectionSize);
    for (uint32_t a = 0; a < m_AssetCount; ++a) {
        uint32_t association = 0;
        uint8_t type = 0;
        section.U32(association);
        section.U8(type);
        SAsset* asset = assets.AddAsset();
        if (!asset) return false;
        asset->m_Association = association;
        asset->m_Type = type;
    }
    return section.Done();
}

}  // namespace Praxa
