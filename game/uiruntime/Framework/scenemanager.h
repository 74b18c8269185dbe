// uiruntime/Framework/scenemanager.h
#pragma once
#include <cstdint>

#include "uiruntime/Framework/scene.h"
#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/kernel.h"

namespace Praxa {

class CPresentation;
class CRenderEngine;

// Makes the scene of a presentation; the host replaces it with its own scene class.
using TSceneFactory = CScene* (*)(CPresentation& presentation, CRenderEngine& renderEngine);

// Owns every scene, creates and destroys them with their presentations, drives their update and
// render, and keeps the input record that carries the pick result from frame to frame.
class CSceneManager {
public:
    explicit CSceneManager(CRenderEngine& renderEngine, TSceneFactory factory = nullptr);
    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;
    virtual ~CSceneManager();

    // The presentation's scene, loaded; null (logged) when it cannot be made or loaded.
    virtual CScene* LoadScene(CPresentation* presentation);
    virtual void UnloadScene(CPresentation* presentation);
    virtual void UpdateScenes();
    virtual void Render();
    virtual void SetScreenSize(int32_t width, int32_t height);
    virtual void GetScreenSize(int32_t& width, int32_t& height) const;
    // The record as it stands (with last frame's pick); the new pointer state goes in and the
    // hit is cleared for this frame's pick.
    virtual SInputRecord ExchangeInputState(const SInputRecord& state);
    // Fires the event on the element of every contract of every scene's presentation.
    virtual void FireContractEvent(uint32_t eventHash, const uint64_t* value1, const uint64_t* value2);

    uint32_t GetSceneCount() const { return uint32_t(m_Scenes.GetCount()); }
    CScene* GetScene(uint32_t index) { return index < m_Scenes.GetCount() ? m_Scenes[index] : nullptr; }
    SInputRecord& GetInputRecord() { return m_Input; }

private:
    static CScene* MakeScene(CPresentation& presentation, CRenderEngine& renderEngine);
    static void DestroyScene(CScene* scene);

    CArray<CScene*> m_Scenes{"SceneList"};
    CRenderEngine& m_RenderEngine;
    TSceneFactory m_Factory;
    SInputRecord m_Input{};
};

}  // namespace Praxa
