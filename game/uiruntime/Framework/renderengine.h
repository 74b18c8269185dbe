// uiruntime/Framework/renderengine.h
#pragma once
#include <cstdint>

#include "uiruntime/Framework/drawlist.h"

namespace Praxa {

class CScene;
class CRenderAssociationList;
struct SInputRecord;

// What the host's renderer implements for the runtime: render data per scene, render objects
// per node, drawing and picking.
class IRender {
public:
    virtual ~IRender() = default;

    virtual bool LoadRenderData(CScene& scene) = 0;
    virtual void CreateRenderAssociations(CScene& scene, CRenderAssociationList& associations) = 0;
    virtual void UnloadRenderData(CScene& scene) = 0;
    virtual void UpdateNode(SAsset& record, bool otherAttributesChanged) = 0;
    virtual void SetNodeTransform(void* renderObject, const CMatrix& world, bool worldChanged) = 0;
    virtual void SetNodeOpacity(void* renderObject, bool renderFlag, bool opacityChanged, float opacity) = 0;
    virtual void DrawNode(void* renderObject, uint8_t nodeType) = 0;
    virtual uint64_t BeginScene(void* layerRenderObject) = 0;
    virtual uint64_t SetCamera(SNode* camera, float fieldOfView) = 0;
    virtual void SetCameraResult(uint64_t result) = 0;
    virtual void SetLight(SNode* light, uint32_t index) = 0;
    virtual void RefreshRenderQueues(bool first, bool second) = 0;
    virtual bool BeginPick(SNode* camera, SInputRecord& input) = 0;
    virtual bool PickNode(void* renderObject, SInputRecord& input) = 0;
    virtual void CloneRenderData(CScene& scene, CArray<SAsset*>& copies) = 0;
    virtual int32_t GetRenderPriority(CScene& scene) = 0;

    virtual void GetScreenSize(int32_t& width, int32_t& height) const = 0;
    virtual void SetScreenSize(int32_t width, int32_t height) = 0;
    virtual void SetPresentationDisplay(uint64_t displayValues, int32_t mode) = 0;
    virtual void BeginRenderFrame() = 0;
    virtual void RenderDrawList(CDrawList& drawList) = 0;
    virtual void EndRenderFrame() = 0;
    virtual void PickDrawList(CDrawList& drawList, SInputRecord& input) = 0;
};

// The base of every host render engine: it keeps the screen and display values and decides the
// order of the host's calls each frame: sort, draw and pick a scene's draw list.
class CRenderEngine : public IRender {
public:
    void GetScreenSize(int32_t& width, int32_t& height) const override {
        width = m_ScreenWidth;
        height = m_ScreenHeight;
    }
    void SetScreenSize(int32_t width, int32_t height) override {
        m_ScreenWidth = width;
        m_ScreenHeight = height;
    }
    void SetPresentationDisplay(uint64_t displayValues, int32_t mode) override {
        m_DisplayValues = displayValues;
        m_DisplayMode = mode;
    }
    void BeginRenderFrame() override {}
    // Sorts (through SortDrawList) and draws the last layer in use when it has a camera.
    void RenderDrawList(CDrawList& drawList) override;
    void EndRenderFrame() override {}
    // Offers every drawable of each layer with a camera to the host's PickNode until a hit is found.
    void PickDrawList(CDrawList& drawList, SInputRecord& input) override;
    virtual void BeginDrawList() {}
    virtual void EndDrawList() {}
    virtual void BeginLayer(uint64_t /*sceneValue*/) { RefreshRenderQueues(false, true); }
    virtual void EndLayer() {}
    // Transform, opacity and draw for the node's primary and extra render objects.
    virtual void RenderNode(SNode& node);
    // Drawables of the last layer in use by depth, nearest first; equal depths keep their
    // traversal order so that overlapping quads do not flicker from frame to frame.
    virtual void SortDrawList(CDrawList& drawList);

    int32_t GetDisplayMode() const { return m_DisplayMode; }
    uint64_t GetDisplayValues() const { return m_DisplayValues; }

private:
    int32_t m_ScreenWidth = 0;
    int32_t m_ScreenHeight = 0;
    uint64_t m_DisplayValues = 0;
    int32_t m_DisplayMode = 3;
};

}  // namespace Praxa
