// uiruntime/Framework/assetmanager.cpp
#include "uiruntime/Framework/assetmanager.h"

#include "uiruntime/Framework/renderassociationlist.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace Praxa {

static_assert(std::is_trivially_copyable_v<SNode> && std::is_trivially_copyable_v<SAsset>);

CAssetManager::~CAssetManager() {
    AK_FREE(m_Pool, GetPoolSize());
    for (SCloneBlock* block = m_FirstClone; block;) {
        SCloneBlock* next = block->m_Next;
        AK_FREE(block, block->m_Size);
        block = next;
    }
}

bool CAssetManager::Reserve(uint32_t assetLimit, uint32_t nodeLimit) {
    if (!AK_CHECK(!m_Pool, "!m_AssetPool")) return false;
    const uint64_t size = uint64_t(nodeLimit) * sizeof(SNode) + uint64_t(assetLimit) * sizeof(SAsset);
    if (size == 0) return true;
    void* pool = AK_ALLOC(size, "Mgr:Assets");
    if (!pool) return false;
    std::memset(pool, 0, size);
    m_Pool = pool;
    m_AssetLimit = assetLimit;
    m_NodeLimit = nodeLimit;
    m_Nodes = static_cast<SNode*>(pool);
    m_Assets = reinterpret_cast<SAsset*>(static_cast<uint8_t*>(pool) + uint64_t(nodeLimit) * sizeof(SNode));
    return true;
}

SAsset* CAssetManager::AddAsset(const SAsset* templ) {
    if (!AK_CHECK(m_AssetCount < m_AssetLimit, "m_AssetCount < m_AssetLimit")) return nullptr;
    SAsset* asset = &m_Assets[m_AssetCount++];
    *asset = templ ? *templ : SAsset{};
    asset->m_NodeFlag = 0;
    return asset;
}

SNode* CAssetManager::AddNode(SNode* parent, const SNode* templ) {
    if (!AK_CHECK(m_NodeCount < m_NodeLimit, "m_NodeCount < m_NodeLimit")) return nullptr;
    SNode* node = &m_Nodes[m_NodeCount++];
    if (templ) {
        *node = *templ;
    } else {
        *node = SNode{};
        node->m_Flags = NODEFLAG_LOCALDIRTY;
    }
    if (parent) Attach(parent, node);
    node->m_Asset.m_NodeFlag = 1;
    return node;
}

void CAssetManager::Attach(SNode* parent, SNode* child) {
    if (!AK_CHECK(child && parent, "inChild && inParent")) return;
    child->m_Parent = parent;
    if (!parent->m_FirstChild) {
        parent->m_FirstChild = child;
        return;
    }
    SNode* last = parent->m_FirstChild;
    while (last->m_NextSibling) last = last->m_NextSibling;
    last->m_NextSibling = child;
}

void CAssetManager::RegisterAssociations(CArray<uint64_t>& table) {
    ForEachRecord([&table](SAsset& record) {
        if (record.m_Association < table.GetCount())
            table[size_t(record.m_Association)] = uint64_t(reinterpret_cast<uintptr_t>(&record));
    });
}

void CAssetManager::ResolveElements(const CArray<uint64_t>& table) {
    ForEachRecord([this, &table](SAsset& record) {
        if (record.m_Association >= table.GetCount()) return;
        const uint64_t entry = table[size_t(record.m_Association)];
        // No element took this index: the entry is still a record, never an element.
        if (entry == uint64_t(reinterpret_cast<uintptr_t>(&record))) return;
        if (entry != 0 && Holds(reinterpret_cast<const void*>(static_cast<uintptr_t>(entry)))) return;
        record.m_Element = reinterpret_cast<SElement*>(static_cast<uintptr_t>(entry));
    });
}

bool CAssetManager::Holds(const void* address) const {
    const auto* bytes = static_cast<const uint8_t*>(m_Pool);
    const auto* at = static_cast<const uint8_t*>(address);
    return m_Pool && at >= bytes && at < bytes + GetPoolSize();
}

void CAssetManager::ResolveRenderObjects(const CRenderAssociationList& list) {
    ForEachRecord([&list](SAsset& record) {
        if (record.m_Association >= list.GetCount()) return;
        const uint32_t index = uint32_t(record.m_Association);
        record.m_Association = uint64_t(reinterpret_cast<uintptr_t>(list.Get(index)));
        if (!record.m_NodeFlag) return;
        SNode& node = reinterpret_cast<SNode&>(record);
        for (uint32_t j = 0; j < AK_EXTRA_ASSOCIATIONS; ++j) {
            node.m_ExtraRender[j] = list.GetExtra(index, j);
            if (!node.m_ExtraRender[j]) break;
        }
    });
}

bool CAssetManager::CloneNodes(const CArray<SAsset*>& source, CArray<SAsset*>& out, SNode* parent) {
    const size_t first = out.GetCount();
    SCloneBlock* chainFirst = nullptr;
    SCloneBlock* chainLast = nullptr;
    bool ok = out.Reserve(first + source.GetCount());
    for (size_t i = 0; ok && i < source.GetCount(); ++i) {
        const SAsset* record = source[i];
        if (!record) {
            ok = out.Push(nullptr);
            continue;
        }
        const uint64_t recordSize = record->m_NodeFlag ? sizeof(SNode) : sizeof(SAsset);
        const uint64_t blockSize = sizeof(SCloneBlock) + recordSize;
        auto* block = static_cast<SCloneBlock*>(AK_ALLOC(blockSize, "AssetClone"));
        if (!block) {
            ok = false;
            break;
        }
        block->m_Next = nullptr;
        block->m_Size = blockSize;
        (chainLast ? chainLast->m_Next : chainFirst) = block;
        chainLast = block;
        void* copy = block + 1;
        std::memcpy(copy, record, recordSize);
        ok = out.Push(static_cast<SAsset*>(copy));
    }
    if (chainFirst) {
        (m_LastClone ? m_LastClone->m_Next : m_FirstClone) = chainFirst;
        m_LastClone = chainLast;
    }
    if (!ok) {
        // The blocks made so far stay in the manager's list and are freed with it; the caller
        // sees no copies.
        while (out.GetCount() > first) out.Remove(out.GetCount() - 1);
        return false;
    }

    const size_t count = source.GetCount();
    for (size_t c = 0; c < count; ++c) {
        SAsset* copy = out[first + c];
        if (!copy || !copy->m_NodeFlag) continue;
        SNode* node = reinterpret_cast<SNode*>(copy);
        for (size_t j = 0; j < count; ++j) {
            const SAsset* src = source[j];
            if (!src || !src->m_NodeFlag) continue;
            SNode* sourceNode = reinterpret_cast<SNode*>(const_cast<SAsset*>(src));
            SNode* copyNode = reinterpret_cast<SNode*>(out[first + j]);
            if (node->m_Parent == sourceNode)
                node->m_Parent = copyNode;
            else if (node->m_FirstChild == sourceNode)
                node->m_FirstChild = copyNode;
            else if (node->m_NextSibling == sourceNode)
                node->m_NextSibling = copyNode;
        }
    }
    if (count > 0 && out[first] && out[first]->m_NodeFlag) {
        SNode* root = reinterpret_cast<SNode*>(out[first]);
        SNode* attachTo = parent ? parent : reinterpret_cast<const SNode*>(source[0])->m_Parent;
        root->m_NextSibling = nullptr;
        if (attachTo) Attach(attachTo, root);
    }
    return true;
}

}  // namespace Praxa
