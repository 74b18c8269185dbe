// A render engine that draws nothing and records the calls the runtime makes, for headless tests.
#pragma once
#include <string>
#include <vector>

#include "uiruntime/Framework/renderassociationlist.h"
#include "uiruntime/Framework/renderengine.h"
#include "uiruntime/Kernel/kernel.h"

namespace PraxaTest {

class TestRenderEngine : public Praxa::CRenderEngine {
public:
    // One line per call: "draw 7", "transform 7", "camera", "pick 7" and so on.
    std::vector<std::string> calls;
    // Render objects that PickNode reports as hit.
    std::vector<uintptr_t> hits;
    bool pickAllowed = true;

    bool LoadRenderData(Praxa::CScene&) override { return Record("load"), acceptScenes; }
    // Index i gets the render object i x 100.
    void CreateRenderAssociations(Praxa::CScene&, Praxa::CRenderAssociationList& list) override {
        Record("associate");
        for (uint32_t i = 1; i < list.GetCount(); ++i) list.Add(i, reinterpret_cast<void*>(uintptr_t(i) * 100));
    }
    void UnloadRenderData(Praxa::CScene&) override { Record("unload"); }
    void UpdateNode(Praxa::SAsset&, bool) override {}
    void SetNodeTransform(void* object, const Praxa::CMatrix&, bool) override { Record("transform", object); }
    void SetNodeOpacity(void* object, bool, bool, float) override { Record("opacity", object); }
    void DrawNode(void* object, uint8_t) override { Record("draw", object); }
    uint64_t BeginScene(void* object) override { return Record("scene", object), 0; }
    uint64_t SetCamera(Praxa::SNode*, float fov) override {
        Record("camera " + std::to_string(int(fov)));
        return 0;
    }
    void SetCameraResult(uint64_t) override {}
    void SetLight(Praxa::SNode*, uint32_t index) override { Record("light " + std::to_string(index)); }
    void RefreshRenderQueues(bool, bool) override {}
    bool BeginPick(Praxa::SNode*, Praxa::SInputRecord&) override { return Record("beginpick"), pickAllowed; }
    bool PickNode(void* object, Praxa::SInputRecord& input) override {
        Record("pick", object);
        for (uintptr_t hit : hits)
            if (hit == reinterpret_cast<uintptr_t>(object)) return input.m_HitFound = 1, true;
        return false;
    }
    void CloneRenderData(Praxa::CScene&, Praxa::CArray<Praxa::SAsset*>&) override { Record("clone"); }
    int32_t GetRenderPriority(Praxa::CScene&) override { return 0; }
    bool acceptScenes = true;
    void BeginDrawList() override { Record("begin"); }
    void EndDrawList() override { Record("end"); }

private:
    void Record(const std::string& what, void* object = nullptr) {
        calls.push_back(object ? what + " " + std::to_string(reinterpret_cast<uintptr_t>(object)) : what);
    }
};

}  // namespace PraxaTest
