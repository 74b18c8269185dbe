// uiruntime/Framework/scenemanager.cpp
#include "uiruntime/Framework/scenemanager.h"

#include "uiruntime/Framework/renderengine.h"
#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

CSceneManager::CSceneManager(CRenderEngine& renderEngine, TSceneFactory factory)
    : m_RenderEngine(renderEngine), m_Factory(factory ? factory : &MakeScene) {}

CSceneManager::~CSceneManager() {
    for (CScene* scene : m_Scenes) DestroyScene(scene);
    m_Scenes.Clear(true);
}

CScene* CSceneManager::MakeScene(CPresentation& presentation, CRenderEngine& renderEngine) {
    return AK_NEW(CScene, presentation, renderEngine);
}

void CSceneManager::DestroyScene(CScene* scene) {
    if (!scene) return;
    if (scene->GetPresentation().GetScene() == scene) scene->GetPresentation().SetScene(nullptr);
    AkDelete(scene);
}

CScene* CSceneManager::LoadScene(CPresentation* presentation) {
    if (!AK_CHECK(presentation, "inPresentation")) return nullptr;
    CScene* scene = m_Factory(*presentation, m_RenderEngine);
    if (!scene) {
        Log(LOGLEVEL_ERROR, "Failed creating scene");
        return nullptr;
    }
    if (!scene->LoadSceneGraph() || !m_Scenes.Push(scene)) {
        DestroyScene(scene);
        Log(LOGLEVEL_ERROR, "Failed loading scene - check BSG file path");
        return nullptr;
    }
    presentation->SetScene(scene);
    return scene;
}

void CSceneManager::UnloadScene(CPresentation* presentation) {
    for (size_t i = 0; i < m_Scenes.GetCount(); ++i) {
        if (&m_Scenes[i]->GetPresentation() != presentation) continue;
        CScene* scene = m_Scenes[i];
        m_Scenes.Remove(i);
        DestroyScene(scene);
        return;
    }
}

void CSceneManager::UpdateScenes() {
    for (CScene* scene : m_Scenes) scene->UpdateScene();
}

void CSceneManager::Render() {
    for (CScene* scene : m_Scenes) scene->Render(m_Input);
}

void CSceneManager::SetScreenSize(int32_t width, int32_t height) {
    for (CScene* scene : m_Scenes) scene->SetScreenSize(width, height);
}

void CSceneManager::GetScreenSize(int32_t& width, int32_t& height) const { m_RenderEngine.GetScreenSize(width, height); }

SInputRecord CSceneManager::ExchangeInputState(const SInputRecord& state) {
    const SInputRecord previous = m_Input;
    CPresentation* const hitPresentation = m_Input.m_HitPresentation;
    m_Input = state;
    m_Input.m_HitPresentation = hitPresentation;
    m_Input.m_HitElement = nullptr;
    m_Input.m_HitFound = 0;
    return previous;
}

void CSceneManager::FireContractEvent(uint32_t eventHash, const uint64_t* value1, const uint64_t* value2) {
    for (CScene* scene : m_Scenes) {
        CPresentation& presentation = scene->GetPresentation();
        CContractManager& contracts = presentation.GetContractManager();
        for (uint32_t c = 0; c < contracts.GetContractCount(); ++c) {
            if (SElement* element = contracts.GetContractByIndex(c, nullptr))
                presentation.FireEvent(eventHash, element, value1, value2, ATTRIBUTETYPE_INT32_A, ATTRIBUTETYPE_INT32_A);
        }
    }
}

}  // namespace Praxa
