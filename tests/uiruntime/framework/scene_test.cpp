#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hookcapture.h"
#include "testrenderengine.h"
#include "uiruntime/Framework/bgfdeserializer.h"
#include "uiruntime/Framework/renderassociationlist.h"
#include "uiruntime/Framework/scenemanager.h"
#include "uiruntime/Kernel/presentation.h"

using namespace Praxa;
using PraxaTest::HookCapture;
using PraxaTest::TestRenderEngine;

namespace {
std::string HudPath() { return std::string(VESK_SOURCE_DIR) + "/content/ui/presentations/hud.bgf"; }

std::vector<std::string> Draws(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.rfind("draw", 0) == 0) out.push_back(c);
    return out;
}

// The HUD loaded with its scene, associated and run for one frame.
struct Hud {
    CPresentation presentation{"hud", 1};
    TestRenderEngine engine;
    CSceneManager scenes{engine};
    CScene* scene = nullptr;
    int32_t clock = 0;

    Hud() {
        presentation.SetFilePath(HudPath().c_str());
        CBGFDeserializer reader;
        EXPECT_TRUE(reader.Import(HudPath().c_str(), presentation));
        scene = scenes.LoadScene(&presentation);
        EXPECT_NE(scene, nullptr);
        if (scene) scene->BuildAssociations(presentation.GetExtensionParameter());
    }
    std::vector<std::string> Frame() {
        presentation.Update(clock += 16);
        engine.calls.clear();
        scenes.UpdateScenes();
        scenes.Render();
        return Draws(engine.calls);
    }
};
}  // namespace

TEST(Scene, TheHudDrawsItsActiveNodesThroughTheirRenderObjects) {
    Hud hud;
    ASSERT_NE(hud.scene, nullptr);
    EXPECT_EQ(hud.presentation.GetScene(), hud.scene);
    // The marker's element starts inactive: only the speed readout (association 1) is drawn.
    EXPECT_EQ(hud.Frame(), std::vector<std::string>{"draw 100"});

    hud.presentation.SetHidden(true);
    EXPECT_TRUE(hud.Frame().empty());
    hud.presentation.SetHidden(false);

    // Showing the target marker activates its element; the scene picks it up. Its file z of 10
    // is mirrored to -10 (no orientation flag), so it sorts before the readout.
    SElement* contract = hud.presentation.GetContractManager().GetContractByIndex(0, nullptr);
    ASSERT_NE(contract, nullptr);
    hud.presentation.FireEvent(HashEventName("onTarget"), contract);
    hud.Frame();
    EXPECT_EQ(hud.Frame(), (std::vector<std::string>{"draw 200", "draw 100"}));
}

TEST(Scene, ElementsAndRecordsTieOnlyThroughResolvedIndices) {
    Hud hud;
    ASSERT_NE(hud.scene, nullptr);
    CAssetManager& assets = hud.scene->GetAssetManager();
    for (uint32_t n = 0; n < assets.GetNodeCount(); ++n) {
        const SAsset& record = assets.GetNode(n)->m_Asset;
        // Records without an element (the layer and the camera) stay without one.
        if (record.m_Element) {
            EXPECT_EQ(CScene::GetRecord(record.m_Element), &record) << n;
        }
    }
    EXPECT_EQ(assets.GetNode(0)->m_Asset.m_Element, nullptr);
    // Every element's record is one of the scene's, or none.
    CElementManager& elements = hud.presentation.GetElementManager();
    for (SElement* e = elements.GetRoot(); e; e = CElementManager::GetNext(e)) {
        const SAsset* record = CScene::GetRecord(e);
        EXPECT_TRUE(!record || assets.Holds(record));
    }
}

TEST(Scene, MissingSceneGraphsAndRefusedScenesFailTheLoad) {
    HookCapture hooks;
    CPresentation presentation{"nowhere", 1};
    presentation.SetFilePath("/nonexistent/nowhere.bgf");
    TestRenderEngine engine;
    CSceneManager scenes{engine};
    EXPECT_EQ(scenes.LoadScene(&presentation), nullptr);
    EXPECT_EQ(hooks.CountLogs("Failed loading scene - check BSG file path"), 1);

    CPresentation hud{"hud", 2};
    hud.SetFilePath(HudPath().c_str());
    engine.acceptScenes = false;
    EXPECT_EQ(scenes.LoadScene(&hud), nullptr);
    EXPECT_EQ(scenes.GetSceneCount(), 0u);
    EXPECT_EQ(hud.GetScene(), nullptr);
}

TEST(Scene, OpacityMultipliesDownTheTree) {
    CPresentation presentation{"p", 1};
    TestRenderEngine engine;
    struct OpenScene : CScene {
        using CScene::CScene;
        void Build(CAssetManager*& assets, SNode*& root) {
            assets = &m_Assets;
            EXPECT_TRUE(m_Assets.Reserve(0, 2));
            m_Root = m_Assets.AddNode();
            root = m_Root;
        }
    } scene(presentation, engine);
    CAssetManager* assets = nullptr;
    SNode* root = nullptr;
    scene.Build(assets, root);
    SNode* child = assets->AddNode(root);
    root->m_Asset.m_Active = child->m_Asset.m_Active = 1;
    root->m_LocalOpacity = 0.5f;
    child->m_LocalOpacity = 0.5f;
    child->m_Position.Set(1, 2, 3);
    child->m_Scale.Set(1, 1, 1);
    root->m_Scale.Set(2, 2, 2);
    root->m_Position.Set(10, 0, 0);
    root->m_Orientation = child->m_Orientation = 1;
    root->m_Flags |= NODEFLAG_OPACITYCHANGED;
    scene.UpdateScene();
    EXPECT_FLOAT_EQ(child->m_Opacity, 0.25f);
    // The parent's opacity change reaches the child, which changed nothing itself.
    EXPECT_TRUE(child->m_Flags & NODEFLAG_EFFECTIVEOPACITYCHANGED);
    // The child's world position is its local one scaled and moved by its parent.
    CVector3 origin;
    origin.Transform(child->m_WorldMatrix);
    EXPECT_TRUE(origin == CVector3(12, 4, -6)) << origin.x << " " << origin.y << " " << origin.z;
}

TEST(RenderAssociationList, KeepsFourObjectsPerIndex) {
    HookCapture hooks;
    CRenderAssociationList list(2);
    for (uintptr_t object = 1; object <= 5; ++object) list.Add(1, reinterpret_cast<void*>(object));
    EXPECT_EQ(list.Get(1), reinterpret_cast<void*>(1));
    EXPECT_TRUE(list.HasExtra(1));
    EXPECT_FALSE(list.HasExtra(0));
    EXPECT_EQ(list.GetExtra(1, 2), reinterpret_cast<void*>(4));
    list.Add(2, reinterpret_cast<void*>(9));
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_EQ(list.GetExtra(1, 3), nullptr);
    EXPECT_EQ(hooks.CountChecks("inIndex < m_Count"), 2);
    EXPECT_EQ(hooks.CountChecks("inExtraIndex"), 1);
}

TEST(Scene, ClonedElementsGetCopiesOfTheirRecordsAndSyncNextFrame) {
    HookCapture capture;
    Hud hud;
    ASSERT_NE(hud.scene, nullptr);
    hud.Frame();
    CAssetManager& assets = hud.scene->GetAssetManager();
    SElement* speed = nullptr;
    for (uint32_t n = 0; n < assets.GetNodeCount() && !speed; ++n)
        speed = assets.GetNode(n)->m_Asset.m_Element;  // the first node with an element
    ASSERT_NE(speed, nullptr);
    CArray<SElement*> sources, clones;
    ASSERT_TRUE(sources.Push(speed));
    ASSERT_TRUE(hud.presentation.GetElementBuilder().CloneElements(sources, clones, HashName("speed2"), nullptr));
    hud.engine.calls.clear();
    ASSERT_TRUE(hud.scene->Clone(sources, clones, nullptr));
    EXPECT_EQ(hud.engine.calls, std::vector<std::string>{"clone"});
    SAsset* copy = CScene::GetRecord(clones[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, CScene::GetRecord(speed));
    EXPECT_EQ(copy->m_Element, clones[0]);
    EXPECT_EQ(CScene::GetRecord(speed)->m_Element, speed);
    EXPECT_FALSE(clones[0]->m_Flags & ELEMENTFLAG_DIRTY) << "clones start clean";

    // A first source without a node record is refused before anything is copied.
    CArray<SElement*> bare, bareClones;
    ASSERT_TRUE(bare.Push(hud.presentation.GetContractManager().GetContractByIndex(0, nullptr)));
    ASSERT_TRUE(bareClones.Push(clones[0]));
    EXPECT_FALSE(hud.scene->Clone(bare, bareClones, nullptr));
    EXPECT_EQ(capture.CountChecks("theAssets[0]->m_NodeFlag"), 1);
}
