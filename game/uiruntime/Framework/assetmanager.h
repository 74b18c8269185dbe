// uiruntime/Framework/assetmanager.h
#pragma once
#include <cstdint>

#include "uiruntime/Framework/box3.h"
#include "uiruntime/Framework/matrix.h"
#include "uiruntime/Kernel/akarray.h"

namespace Praxa {

struct SElement;
class CRenderAssociationList;

constexpr uint32_t AK_EXTRA_ASSOCIATIONS = 3;

// Node flags: the opacity attribute and the local transform changed (consumed by the scene
// update), the effective opacity and the world transform changed this update (consumed by the
// draw), and the file's render flag.
enum ENodeFlag : uint8_t {
    NODEFLAG_OPACITYCHANGED = 1u << 0,
    NODEFLAG_EFFECTIVEOPACITYCHANGED = 1u << 1,
    NODEFLAG_LOCALDIRTY = 1u << 2,
    NODEFLAG_WORLDCHANGED = 1u << 3,
    NODEFLAG_RENDER = 1u << 4,
};

// The first part of every record of a scene: what ties it to its element and render object.
struct SAsset {
    // The association index from the file until the render objects are resolved, then the
    // record's primary render object.
    uint64_t m_Association;
    SElement* m_Element;
    uint8_t m_Active;
    uint8_t m_NodeFlag;  // 1 for a node, 0 for a plain asset
    uint8_t m_Type;
};

// A record of the render-side tree.
struct SNode {
    SAsset m_Asset;
    CVector3 m_Position;
    CVector3 m_Rotation;
    CVector3 m_Scale;
    CVector3 m_Pivot;
    CMatrix m_LocalMatrix;
    CMatrix m_WorldMatrix;
    CMatrix m_SecondWorldMatrix;
    CVector3 m_BoundsMin;
    CVector3 m_BoundsMax;
    SNode* m_Parent;
    SNode* m_NextSibling;
    SNode* m_FirstChild;
    float m_LocalOpacity;
    float m_Opacity;
    void* m_ExtraRender[AK_EXTRA_ASSOCIATIONS];
    uint8_t m_Orientation;
    uint8_t m_RotationOrder;
    uint8_t m_Layer;
    uint8_t m_Flags;
    uint32_t m_Value;
};

// The pooled store of one scene's nodes and plain assets: reserved once, filled by the
// scene-graph reader, extended at run time by clones that live in blocks of their own.
class CAssetManager {
public:
    CAssetManager() = default;
    CAssetManager(const CAssetManager&) = delete;
    CAssetManager& operator=(const CAssetManager&) = delete;
    virtual ~CAssetManager();

    // Once: one block for every node and asset. False (reported) on a second call or no memory.
    [[nodiscard]] bool Reserve(uint32_t assetLimit, uint32_t nodeLimit);
    uint64_t GetPoolSize() const { return uint64_t(m_NodeLimit) * sizeof(SNode) + uint64_t(m_AssetLimit) * sizeof(SAsset); }

    // The next asset, zeroed or with the template's header; null (reported) past the limit.
    SAsset* AddAsset(const SAsset* templ = nullptr);
    // The next node, zeroed with its local transform dirty or a copy of the template, attached
    // as the parent's last child; null (reported) past the limit.
    SNode* AddNode(SNode* parent = nullptr, const SNode* templ = nullptr);
    static void Attach(SNode* parent, SNode* child);

    // table[association index] = record address, for every record whose index the table holds.
    void RegisterAssociations(CArray<uint64_t>& table);
    // Each record's element from the table (after the elements swapped themselves in), where the
    // table holds its index; an entry still naming the record itself had no element.
    void ResolveElements(const CArray<uint64_t>& table);
    // Each record's association becomes its render object from the list (nodes take the extras
    // too); records whose index the list does not hold keep their index.
    void ResolveRenderObjects(const CRenderAssociationList& list);

    // Copies the records (null entries stay null in the output) into clone blocks and links the
    // copies among themselves; the first copy is attached under the parent, or under the first
    // source's parent when none is given. False when memory runs out (nothing is attached then).
    [[nodiscard]] bool CloneNodes(const CArray<SAsset*>& source, CArray<SAsset*>& out, SNode* parent = nullptr);

    // Whether the address lies in the reserved pool: a record of this scene, not an element.
    bool Holds(const void* address) const;
    uint32_t GetNodeCount() const { return m_NodeCount; }
    uint32_t GetAssetCount() const { return m_AssetCount; }
    SNode* GetNode(uint32_t index) { return index < m_NodeCount ? &m_Nodes[index] : nullptr; }
    SAsset* GetAsset(uint32_t index) { return index < m_AssetCount ? &m_Assets[index] : nullptr; }

    // Visits every node and asset of the pool, nodes first.
    template <class F>
    void ForEachRecord(F&& visit) {
        for (uint32_t n = 0; n < m_NodeCount; ++n) visit(m_Nodes[n].m_Asset);
        for (uint32_t a = 0; a < m_AssetCount; ++a) visit(m_Assets[a]);
    }

private:
    struct SCloneBlock {
        SCloneBlock* m_Next;
        uint64_t m_Size;
    };

    uint32_t m_AssetLimit = 0;
    uint32_t m_AssetCount = 0;
    uint32_t m_NodeLimit = 0;
    uint32_t m_NodeCount = 0;
    void* m_Pool = nullptr;
    SNode* m_Nodes = nullptr;
    SAsset* m_Assets = nullptr;
    SCloneBlock* m_FirstClone = nullptr;
    SCloneBlock* m_LastClone = nullptr;
};

}  // namespace Praxa
