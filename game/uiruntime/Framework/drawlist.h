// uiruntime/Framework/drawlist.h
#pragma once
#include <cstdint>

#include "uiruntime/Framework/assetmanager.h"
#include "uiruntime/Kernel/akarray.h"

namespace Praxa {

// Node types the draw list files.
enum ENodeType : uint8_t {
    NODETYPE_GROUP = 2,
    NODETYPE_CAMERA = 3,
    NODETYPE_LIGHT = 4,
    NODETYPE_MODEL = 5,
    NODETYPE_LAYER = 8,
    NODETYPE_TEXT = 9,
};

// The nodes a scene's update visits, filed by kind in traversal order for the render engine:
// the layer node, the first camera with its field of view, the lights and the drawables.
class CDrawList {
public:
    static constexpr uint32_t MAX_LAYERS = 1;
    // Nodes on this layer are not drawn: no layer of the list stands for it.
    static constexpr uint8_t LAYER_NONE = 255;
    static constexpr float DEFAULT_FOV = 60.0f;

    struct SLayer {
        SNode* m_LayerNode = nullptr;
        SNode* m_Camera = nullptr;
        float m_FieldOfView = DEFAULT_FOV;
        CArray<SNode*> m_Lights{"Drawlist0:Lights"};
        CArray<SNode*> m_Drawables{"Drawlist0:Node"};
    };

    CDrawList() = default;
    CDrawList(const CDrawList&) = delete;
    CDrawList& operator=(const CDrawList&) = delete;

    // Empties the list keeping its storage; the field of view stays.
    void Clear();
    // Files one node; layers 1-254 merge into layer 0 with a warning, layer 255 is left out.
    void Add(SNode* node);

    uint32_t GetLayersInUse() const { return m_LayersInUse; }
    SLayer& GetLayer(uint32_t index) { return m_Layers[index < MAX_LAYERS ? index : 0]; }
    const SLayer& GetLayer(uint32_t index) const { return m_Layers[index < MAX_LAYERS ? index : 0]; }

private:
    SLayer m_Layers[MAX_LAYERS];
    uint32_t m_LayersInUse = 0;
};

}  // namespace Praxa
