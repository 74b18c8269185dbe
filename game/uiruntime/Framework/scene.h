// uiruntime/Framework/scene.h
#pragma once
#include <cstdint>

#include "uiruntime/Framework/assetmanager.h"
#include "uiruntime/Framework/drawlist.h"

namespace Praxa {

class CPresentation;
class CRenderEngine;
struct SInputRecord;

// The render side of one presentation: its scene graph tied to the elements and the host's
// render objects, updated from the elements' attributes each frame, drawn and picked.
class CScene {
public:
    CScene(CPresentation& presentation, CRenderEngine& renderEngine);
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;
    virtual ~CScene();

    // Reads the presentation's scene-graph file (its path with the extension "bsg") and lets the
    // render engine accept the scene; false when either fails.
    [[nodiscard]] virtual bool LoadSceneGraph();
    // Ties records, elements and render objects by association index (0 to limit).
    virtual void BuildAssociations(uint32_t limit);
    CPresentation& GetPresentation() const { return m_Presentation; }
    virtual void UpdateScene();
    virtual void Render(SInputRecord& input);
    void SetUserData(void* data) { m_UserData = data; }
    void* GetUserData() const { return m_UserData; }
    virtual void SetScreenSize(int32_t width, int32_t height);
    // Gives cloned elements copies of their sources' records under the parent element's record
    // (or the source top's parent), tells the render engine, and syncs them next frame. The
    // first source must have a node; false (nothing copied) otherwise or when memory is out.
    virtual bool Clone(const CArray<SElement*>& sources, const CArray<SElement*>& clones, SElement* parent);
    // matrix = the element's local matrices from the root down, times the matrix passed in.
    virtual void ComputeElementTransform(SElement* element, CMatrix& matrix);
    virtual void SyncNodes();
    virtual void Update(SNode& node);
    // True when attributes other than transform and opacity may have changed.
    virtual bool ScanNodeAttributes(SAsset& record);
    virtual void PushNode(SNode& node);
    virtual void PopNode();

    SNode* GetRoot() const { return m_Root; }
    CRenderEngine& GetRenderEngine() const { return m_RenderEngine; }
    CAssetManager& GetAssetManager() { return m_Assets; }
    CDrawList& GetDrawList() { return m_DrawList; }
    bool HasRenderData() const { return m_RenderData; }
    // The element's record, or null when it has none.
    static SAsset* GetRecord(const SElement* element);

protected:
    struct STransform {
        CMatrix m_World;
        CMatrix m_Sort;
        float m_Opacity;
        uint8_t m_WorldChanged;
        uint8_t m_OpacityChanged;
        uint8_t m_Extra[2];
    };

    CPresentation& m_Presentation;
    CRenderEngine& m_RenderEngine;
    SNode* m_Root = nullptr;
    CAssetManager m_Assets;
    CArray<STransform> m_Messenger{"UpdateMessenger"};
    CDrawList m_DrawList;
    CArray<SElement*> m_PendingClones{"SceneNewCloneList"};
    void* m_UserData = nullptr;
    bool m_RenderData = false;
};

}  // namespace Praxa
