// uiruntime/Framework/bsgdeserializer.h
#pragma once
#include <cstdint>

#include "uiruntime/Framework/assetmanager.h"

namespace Praxa {

class CByteReader;

// Reads a scene-graph file ("bsg", beside each presentation file) into a scene's asset manager.
// Every count is checked against its section's bytes and every parent index against the records
// already read; a bad section fails the import with that section's message.
class CBSGDeserializer {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t HEADER_SIZE = 24;
    static constexpr uint32_t MEMORY_SIZE = 8;
    static constexpr uint32_t NODE_BYTES = 96;
    static constexpr uint32_t ASSET_BYTES = 5;

    CBSGDeserializer() = default;
    CBSGDeserializer(const CBSGDeserializer&) = delete;
    CBSGDeserializer& operator=(const CBSGDeserializer&) = delete;
    virtual ~CBSGDeserializer() = default;

    // False when the file does not open (silently: the caller reports it) or is bad (logged).
    // Records read before a failure stay in the manager; the root is the first node, or null.
    [[nodiscard]] bool Import(const char* path, CAssetManager& assets, SNode*& root);
    [[nodiscard]] bool ImportBytes(const uint8_t* data, uint64_t size, CAssetManager& assets, SNode*& root);
    static bool CanImport(const char* extension);
    void SetStrictEndian(bool strict) { m_StrictEndian = strict; }
    uint8_t GetTargetEndian() const { return m_TargetEndian; }
    // The nodes of the last import in file order.
    const CArray<SNode*>& GetNodeRefs() const { return m_NodeRefs; }

private:
    bool ReadHeader(CByteReader& file);
    bool ReadNodes(CByteReader& file, CAssetManager& assets);
    bool ReadAssets(CByteReader& file, CAssetManager& assets);

    CArray<SNode*> m_NodeRefs{"BGSGLoaderRefList"};
    bool m_StrictEndian = false;
    uint8_t m_TargetEndian = 0;
    uint32_t m_NodeCount = 0;
    uint32_t m_AssetCount = 0;
};

}  // namespace Praxa
