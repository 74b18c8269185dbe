// uiruntime/Framework/scene.cpp
#include "uiruntime/Framework/scene.h"

#include <cstring>
#include <string>

#include "uiruntime/Framework/bsgdeserializer.h"
#include "uiruntime/Framework/renderassociationlist.h"
#include "uiruntime/Framework/renderengine.h"
#include "uiruntime/Kernel/kernel.h"
#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

CScene::CScene(CPresentation& presentation, CRenderEngine& renderEngine)
    : m_Presentation(presentation), m_RenderEngine(renderEngine) {
    STransform top{};
    top.m_Opacity = 1.0f;
    (void)m_Messenger.Push(top);
}

CScene::~CScene() {
    if (m_RenderData) m_RenderEngine.UnloadRenderData(*this);
}

SAsset* CScene::GetRecord(const SElement* element) {
    // After the associations are built an element holds its record's address, or 0.
    return element ? reinterpret_cast<SAsset*>(static_cast<uintptr_t>(element->m_Association)) : nullptr;
}

bool CScene::LoadSceneGraph() {
    std::string path = m_Presentation.GetFilePath().GetCString();
    if (const size_t dot = path.rfind('.'); dot != std::string::npos) path = path.substr(0, dot + 1) + "bsg";
    CBSGDeserializer reader;
    if (!reader.Import(path.c_str(), m_Assets, m_Root)) return false;
    m_RenderData = m_RenderEngine.LoadRenderData(*this);
    return m_RenderData;
}

void CScene::BuildAssociations(uint32_t limit) {
    CArray<uint64_t> table{"AssociationTable"};
    if (!table.Reserve(uint64_t(limit) + 1)) return;
    for (uint64_t i = 0; i <= limit; ++i) (void)table.Push(0);
    m_Assets.RegisterAssociations(table);
    // An element whose index the table does not hold would keep a bare number where a record
    // address belongs: it gets no record instead.
    CElementManager& elements = m_Presentation.GetElementManager();
    for (SElement* e = elements.GetRoot(); e; e = CElementManager::GetNext(e)) {
        if (e->m_Association >= table.GetCount()) {
            Log(LOGLEVEL_WARNING, "CScene::BuildAssociations(): association index %llu beyond the limit %u",
                static_cast<unsigned long long>(e->m_Association), limit);
            e->m_Association = 0;
        }
    }
    elements.Associate(table);
    // Elements whose index names no record got the slot's 0; entries that still hold a record
    // (or another element's index into nothing) are not records to the elements.
    for (SElement* e = elements.GetRoot(); e; e = CElementManager::GetNext(e)) {
        const SAsset* record = GetRecord(e);
        if (record && !m_Assets.Holds(record)) e->m_Association = 0;
    }
    m_Assets.ResolveElements(table);
    // The first sync only visits elements that change: every record starts with its element's
    // activity, and records without an element (the root of most scene graphs) are active.
    m_Assets.ForEachRecord([](SAsset& record) {
        record.m_Active = record.m_Element ? ((record.m_Element->m_Flags & ELEMENTFLAG_GLOBALACTIVE) ? 1 : 0) : 1;
    });
    CRenderAssociationList list(limit + 1);
    m_RenderEngine.CreateRenderAssociations(*this, list);
    m_Assets.ResolveRenderObjects(list);
}

bool CScene::Clone(const CArray<SElement*>& sources, const CArray<SElement*>& clones, SElement* parent) {
    if (!AK_CHECK(sources.GetCount() == clones.GetCount(), "a clone for every source")) return false;
    CArray<SAsset*> records{"SceneCloneSources"};
    CArray<SAsset*> copies{"SceneCloneCopies"};
    if (!records.Reserve(sources.GetCount())) return false;
    for (SElement* source : sources) (void)records.Push(GetRecord(source));
    if (!AK_CHECK(records.GetCount() > 0 && records[0] && records[0]->m_NodeFlag, "theAssets[0]->m_NodeFlag")) return false;
    SAsset* parentRecord = GetRecord(parent);
    SNode* parentNode = parentRecord && parentRecord->m_NodeFlag ? reinterpret_cast<SNode*>(parentRecord) : nullptr;
    if (!m_Assets.CloneNodes(records, copies, parentNode) || !m_PendingClones.Reserve(m_PendingClones.GetCount() + clones.GetCount()))
        return false;
    for (size_t j = 0; j < clones.GetCount(); ++j) {
        // A clone that still carries its source's record gets the copy instead.
        if (!copies[j] || !clones[j] || GetRecord(clones[j]) != records[j]) continue;
        m_Presentation.GetElementManager().SetAssociation(clones[j], uint64_t(reinterpret_cast<uintptr_t>(copies[j])));
        copies[j]->m_Element = clones[j];
    }
    m_RenderEngine.CloneRenderData(*this, copies);
    for (SElement* clone : clones) (void)m_PendingClones.Push(clone);
    return true;
}

void CScene::UpdateScene() {
    if (m_Presentation.GetUpdateLock()) return;
    SyncNodes();
    m_DrawList.Clear();
    if (m_Root && m_Root->m_Asset.m_Active) Update(*m_Root);
}

void CScene::SyncNodes() {
    const CPresentation::SDisplayInfo display = m_Presentation.GetDisplayInfo();
    m_RenderEngine.SetPresentationDisplay(uint64_t(display.m_Width) | uint64_t(display.m_Height) << 32,
                                          int32_t(display.m_Mode));
    CArray<SElement*>& changed = m_Presentation.GetFrameLists().m_Dirty;
    for (SElement* clone : m_PendingClones) (void)changed.Push(clone);
    m_PendingClones.Clear(true);
    for (SElement* element : changed) {
        SAsset* record = GetRecord(element);
        if (!record) continue;
        const uint8_t active = (element->m_Flags & ELEMENTFLAG_GLOBALACTIVE) ? 1 : 0;
        if (record->m_NodeFlag && active && !record->m_Active)
            reinterpret_cast<SNode*>(record)->m_Flags |= NODEFLAG_OPACITYCHANGED | NODEFLAG_LOCALDIRTY;
        record->m_Active = active;
        m_RenderEngine.UpdateNode(*record, ScanNodeAttributes(*record));
    }
}

bool CScene::ScanNodeAttributes(SAsset& record) {
    if (!AK_CHECK(reinterpret_cast<uintptr_t>(&record) > 1000, "reinterpret_cast<uintptr_t>( inAsset ) > 1000"))
        return false;
    bool other = !record.m_NodeFlag;
    const SElement* element = record.m_Element;
    if (!record.m_NodeFlag || !element || element->m_AttributeCount == 0) return other;
    SNode& node = reinterpret_cast<SNode&>(record);
    const SAttribute* attributes = element->GetAttributes();
    float* const fields[] = {&node.m_Position.x, &node.m_Position.y, &node.m_Position.z,
                             &node.m_Rotation.x, &node.m_Rotation.y, &node.m_Rotation.z,
                             &node.m_Scale.x,    &node.m_Scale.y,    &node.m_Scale.z,
                             &node.m_Pivot.x,    &node.m_Pivot.y,    &node.m_Pivot.z};
    const uint32_t hashes[] = {AttributeHash::PositionX, AttributeHash::PositionY, AttributeHash::PositionZ,
                               AttributeHash::RotationX, AttributeHash::RotationY, AttributeHash::RotationZ,
                               AttributeHash::ScaleX,    AttributeHash::ScaleY,    AttributeHash::ScaleZ,
                               AttributeHash::PivotX,    AttributeHash::PivotY,    AttributeHash::PivotZ};
    for (uint32_t a = 0; a < element->m_AttributeCount; ++a) {
        const uint32_t hash = uint32_t(attributes[a].m_Key.m_Hash);
        const UAttributeValue& value = attributes[a].m_Value;
        if (hash == AttributeHash::Opacity) {
            node.m_LocalOpacity = value.m_Float / 100.0f;
            node.m_Flags |= NODEFLAG_OPACITYCHANGED;
            continue;
        }
        bool known = false;
        for (size_t f = 0; f < std::size(hashes); ++f) {
            if (hash != hashes[f]) continue;
            *fields[f] = value.m_Float;
            node.m_Flags |= NODEFLAG_LOCALDIRTY;
            known = true;
            break;
        }
        if (known) continue;
        if (hash == AttributeHash::RotationOrder || hash == AttributeHash::Orientation) {
            uint8_t& field = hash == AttributeHash::RotationOrder ? node.m_RotationOrder : node.m_Orientation;
            const uint8_t byte = uint8_t(uint32_t(value.m_Raw) & 0xFFu);
            if (field != byte) {
                field = byte;
                node.m_Flags |= NODEFLAG_LOCALDIRTY;
            }
            continue;
        }
        other = true;
    }
    return other;
}

void CScene::Update(SNode& node) {
    if (!AK_CHECK(node.m_Asset.m_Active, "inNode->m_Active")) return;
    PushNode(node);
    for (SNode* child = node.m_FirstChild; child; child = child->m_NextSibling)
        if (child->m_Asset.m_Active) Update(*child);
    PopNode();
}

void CScene::PushNode(SNode& node) {
    if (node.m_Flags & NODEFLAG_LOCALDIRTY)
        node.m_LocalMatrix.SetNodeLocal(node.m_Position, node.m_Rotation, node.m_Scale, node.m_Pivot,
                                        node.m_RotationOrder, node.m_Orientation != 0);
    const STransform parent = m_Messenger[m_Messenger.GetCount() - 1];
    const bool worldChanged =
        (node.m_Flags & (NODEFLAG_LOCALDIRTY | NODEFLAG_WORLDCHANGED)) || parent.m_WorldChanged;
    if (worldChanged) {
        node.m_Flags |= NODEFLAG_WORLDCHANGED;
        // Row vectors: world = local x parent world.
        node.m_WorldMatrix = parent.m_World;
        node.m_WorldMatrix.Multiply(node.m_LocalMatrix);
        const SElement* element = node.m_Asset.m_Element;
        if (element && (element->m_Flags & ELEMENTFLAG_IGNORERENDERSORTING)) {
            node.m_SecondWorldMatrix = parent.m_Sort;
        } else {
            node.m_SecondWorldMatrix = parent.m_Sort;
            node.m_SecondWorldMatrix.Multiply(node.m_LocalMatrix);
        }
    }
    node.m_Opacity = parent.m_Opacity * node.m_LocalOpacity;
    const bool opacityChanged = (node.m_Flags & NODEFLAG_OPACITYCHANGED) || parent.m_OpacityChanged;
    if (opacityChanged) node.m_Flags |= NODEFLAG_EFFECTIVEOPACITYCHANGED;
    node.m_Flags &= uint8_t(~(NODEFLAG_OPACITYCHANGED | NODEFLAG_LOCALDIRTY));

    STransform record{};
    record.m_World = node.m_WorldMatrix;
    record.m_Sort = node.m_SecondWorldMatrix;
    record.m_Opacity = node.m_Opacity;
    record.m_WorldChanged = worldChanged;
    record.m_OpacityChanged = opacityChanged;
    std::memcpy(record.m_Extra, parent.m_Extra, sizeof record.m_Extra);
    (void)m_Messenger.Push(record);
    m_DrawList.Add(&node);
}

void CScene::PopNode() {
    // The bottom record stays: it is the identity every root starts from.
    if (m_Messenger.GetCount() > 1) m_Messenger.Remove(m_Messenger.GetCount() - 1);
}

void CScene::Render(SInputRecord& input) {
    if (m_Presentation.IsHidden()) return;
    m_RenderEngine.RenderDrawList(m_DrawList);
    if (!input.m_PointerActive) return;
    if (input.m_HitFound && input.m_HitPresentation && input.m_HitPresentation->GetScene()) {
        if (m_RenderEngine.GetRenderPriority(*this) < m_RenderEngine.GetRenderPriority(*input.m_HitPresentation->GetScene()))
            return;
    }
    CPresentation* const previousPresentation = input.m_HitPresentation;
    const uint8_t previousFound = input.m_HitFound;
    SElement* const previousElement = input.m_HitElement;
    input.m_HitFound = 0;
    input.m_HitPresentation = &m_Presentation;
    m_RenderEngine.PickDrawList(m_DrawList, input);
    if (input.m_HitElement == previousElement) {
        input.m_HitPresentation = previousPresentation;
        input.m_HitFound = previousFound;
    }
}

void CScene::SetScreenSize(int32_t width, int32_t height) { m_RenderEngine.SetScreenSize(width, height); }

void CScene::ComputeElementTransform(SElement* element, CMatrix& matrix) {
    if (!element) return;
    if (element->m_Parent) ComputeElementTransform(element->m_Parent, matrix);
    SAsset* record = GetRecord(element);
    if (!record || !record->m_NodeFlag) return;
    SNode& node = reinterpret_cast<SNode&>(*record);
    ScanNodeAttributes(node.m_Asset);
    if (node.m_Flags & NODEFLAG_LOCALDIRTY)
        node.m_LocalMatrix.SetNodeLocal(node.m_Position, node.m_Rotation, node.m_Scale, node.m_Pivot,
                                        node.m_RotationOrder, node.m_Orientation != 0);
    matrix.Multiply(node.m_LocalMatrix);
}

}  // namespace Praxa
