// uiruntime/Framework/renderengine.cpp
#include "uiruntime/Framework/renderengine.h"

#include <algorithm>
#include <cmath>

#include "uiruntime/Kernel/kernel.h"

namespace Praxa {

namespace {
// The node's depth: the sort matrix's translation z. A NaN sorts as 0 so the order stays a
// strict weak ordering whatever the transforms hold.
float Depth(const SNode* node) {
    const float z = node->m_SecondWorldMatrix.m[14];
    return std::isnan(z) ? 0.0f : z;
}

template <class F>
void ForEachRenderObject(SNode& node, F&& visit) {
    visit(reinterpret_cast<void*>(static_cast<uintptr_t>(node.m_Asset.m_Association)));
    for (void* extra : node.m_ExtraRender) {
        if (!extra) break;
        visit(extra);
    }
}
}  // namespace

void CRenderEngine::SortDrawList(CDrawList& drawList) {
    if (drawList.GetLayersInUse() == 0) return;
    CDrawList::SLayer& layer = drawList.GetLayer(drawList.GetLayersInUse() - 1);
    if (!layer.m_Camera) return;
    std::stable_sort(layer.m_Drawables.begin(), layer.m_Drawables.end(),
                     [](const SNode* a, const SNode* b) { return Depth(a) < Depth(b); });
}

void CRenderEngine::RenderDrawList(CDrawList& drawList) {
    SortDrawList(drawList);
    BeginDrawList();
    if (drawList.GetLayersInUse() > 0) {
        CDrawList::SLayer& layer = drawList.GetLayer(drawList.GetLayersInUse() - 1);
        if (layer.m_Camera) {
            void* layerObject = layer.m_LayerNode
                                    ? reinterpret_cast<void*>(static_cast<uintptr_t>(layer.m_LayerNode->m_Asset.m_Association))
                                    : nullptr;
            BeginLayer(BeginScene(layerObject));
            SetCameraResult(SetCamera(layer.m_Camera, layer.m_FieldOfView));
            uint32_t index = 0;
            for (SNode* light : layer.m_Lights) SetLight(light, index++);
            for (SNode* node : layer.m_Drawables) RenderNode(*node);
            EndLayer();
        }
    }
    EndDrawList();
}

void CRenderEngine::RenderNode(SNode& node) {
    const bool worldChanged = node.m_Flags & NODEFLAG_WORLDCHANGED;
    const bool renderFlag = node.m_Flags & NODEFLAG_RENDER;
    const bool opacityChanged = node.m_Flags & NODEFLAG_EFFECTIVEOPACITYCHANGED;
    ForEachRenderObject(node, [&](void* object) {
        SetNodeTransform(object, node.m_WorldMatrix, worldChanged);
        SetNodeOpacity(object, renderFlag, opacityChanged, node.m_Opacity);
        DrawNode(object, node.m_Asset.m_Type);
    });
    node.m_Flags &= uint8_t(~(NODEFLAG_EFFECTIVEOPACITYCHANGED | NODEFLAG_WORLDCHANGED));
}

void CRenderEngine::PickDrawList(CDrawList& drawList, SInputRecord& input) {
    for (uint32_t l = 0; l < drawList.GetLayersInUse(); ++l) {
        if (input.m_HitFound) return;
        CDrawList::SLayer& layer = drawList.GetLayer(l);
        if (!layer.m_Camera) continue;
        if (!BeginPick(layer.m_Camera, input)) return;
        for (SNode* node : layer.m_Drawables) {
            ForEachRenderObject(*node, [&](void* object) {
                if (PickNode(object, input)) input.m_HitElement = node->m_Asset.m_Element;
            });
        }
    }
}

}  // namespace Praxa
