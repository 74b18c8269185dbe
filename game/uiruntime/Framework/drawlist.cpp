// uiruntime/Framework/drawlist.cpp
#include "uiruntime/Framework/drawlist.h"

#include "uiruntime/Kernel/element.h"

namespace Praxa {

void CDrawList::Clear() {
    m_LayersInUse = 0;
    for (SLayer& layer : m_Layers) {
        layer.m_LayerNode = nullptr;
        layer.m_Camera = nullptr;
        layer.m_Lights.Clear();
        layer.m_Drawables.Clear();
    }
}

void CDrawList::Add(SNode* node) {
    if (!node) return;
    uint32_t layerIndex = node->m_Layer;
    if (layerIndex == LAYER_NONE) return;
    if (layerIndex >= MAX_LAYERS) {
        Log(LOGLEVEL_WARNING, "MAX_LAYERS exceeded - remaining layers merged");
        layerIndex = 0;
    }
    SLayer& layer = m_Layers[layerIndex];
    // A full array only drops the node from this frame's list: the next frame tries again.
    switch (node->m_Asset.m_Type) {
        case NODETYPE_GROUP:
        case NODETYPE_MODEL:
        case NODETYPE_TEXT:
            (void)layer.m_Drawables.Push(node);
            break;
        case NODETYPE_CAMERA:
            if (!layer.m_Camera) {
                layer.m_Camera = node;
                layer.m_FieldOfView = DEFAULT_FOV;
                if (const SElement* element = node->m_Asset.m_Element) {
                    if (const SAttribute* fov = element->FindAttribute(AttributeHash::Fov))
                        layer.m_FieldOfView = fov->m_Value.m_Float;
                }
            }
            break;
        case NODETYPE_LIGHT:
            (void)layer.m_Lights.Push(node);
            break;
        case NODETYPE_LAYER:
            layer.m_LayerNode = node;
            if (layerIndex + 1 > m_LayersInUse) m_LayersInUse = layerIndex + 1;
            break;
        default:
            break;
    }
}

}  // namespace Praxa
