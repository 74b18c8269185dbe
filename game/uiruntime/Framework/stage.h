// uiruntime/Framework/stage.h
#pragma once
#include <cstdint>

#include "uiruntime/Framework/datastore.h"
#include "uiruntime/Framework/scenemanager.h"
#include "uiruntime/Framework/timer.h"
#include "uiruntime/Kernel/istage.h"
#include "uiruntime/Kernel/kernel.h"

namespace Praxa {

class CBGFDeserializer;
class CGameplan;
class CInputEngine;
class CRenderEngine;
class IScriptBridge;

using TSceneManagerFactory = CSceneManager* (*)(CRenderEngine& renderEngine);
using TScriptBridgeFactory = IScriptBridge* (*)(CPresentation& presentation);
using TPresentationExtensionFactory = IPresentationExtension* (*)(CPresentation& presentation);

// The process-wide makers of a root's parts; a host replaces them before it creates its root.
struct SStageFactories {
    TSceneFactory m_Scene;
    TSceneManagerFactory m_SceneManager;
    TScriptBridgeFactory m_ScriptBridge;
    TPresentationExtensionFactory m_Extension;  // none by default
};
SStageFactories& StageFactories();

// What the root tells its host about a presentation's life.
enum EPresentationEvent : uint32_t {
    PRESENTATION_LOADED = 0,
    PRESENTATION_UNLOADING = 1,
    PRESENTATION_HIDDEN = 2,
    PRESENTATION_SHOWN = 3,
    PRESENTATION_SCRIPTBRIDGE = 4,
};
using TPresentationCallback = void (*)(uint32_t kind, CPresentation* presentation, uint32_t reserved, void* userData);

// The root of the presentation runtime: owns the loaded presentations, the clock, the
// gameplan, the data store and the scenes, and advances them once a frame for the host.
class CStage : public IStage {
public:
    // The engines stay the host's; the input engine may be null.
    CStage(CInputEngine* inputEngine, CRenderEngine& renderEngine);
    CStage(const CStage&) = delete;
    CStage& operator=(const CStage&) = delete;
    ~CStage() override;

    virtual void SetUserData(void* userData) { m_UserData = userData; }
    virtual void* GetUserData() const { return m_UserData; }
    virtual CDataStore& GetDataStore() { return m_DataStore; }
    // Loads by extension (case-sensitive): "bgf" a presentation (isPresentation true), "bgp" a
    // gameplan (none returned, isPresentation false); anything else none, the flag untouched.
    virtual CPresentation* Load(const char* path, uint32_t shortName, bool& isPresentation);
    virtual bool LoadGameplan(const char* path, const char* assetRoot);
    virtual void FireGameplanEvent(const char* name);
    // A presentation with its script bridge, file and scene, or none; a failed load leaves nothing.
    virtual CPresentation* LoadPresentation(const char* path, uint32_t shortName);
    virtual void UnloadPresentation(CPresentation* presentation);
    virtual void SetPresentationCallback(TPresentationCallback callback, void* userData);
    virtual void CountFrame() { m_Timer.CountFrame(); }
    // Input exchange and pointer dispatch (with the flag), the gameplan, every presentation.
    virtual void Update(bool processInput);
    virtual void UpdateScenes();
    virtual void Render();
    CTimer& GetTimer() override { return m_Timer; }
    CSceneManager* GetSceneManager() override;
    CInputEngine* GetInputEngine() override { return m_InputEngine; }
    virtual void NotifyPresentationHidden(CPresentation* presentation) { Notify(PRESENTATION_HIDDEN, presentation); }
    virtual void NotifyPresentationShown(CPresentation* presentation) { Notify(PRESENTATION_SHOWN, presentation); }

    CKernel& GetKernel() { return m_Kernel; }
    CGameplan* GetGameplan() { return m_Gameplan; }

private:
    void Notify(uint32_t kind, CPresentation* presentation);
    bool LoadPresentationFile(const char* path, CPresentation& presentation);

    CTimer m_Timer;
    CKernel m_Kernel;
    CInputEngine* m_InputEngine;
    CSceneManager* m_SceneManager = nullptr;
    CBGFDeserializer* m_Loader = nullptr;
    CDataStore m_DataStore;
    CGameplan* m_Gameplan = nullptr;
    TPresentationCallback m_Callback = nullptr;
    void* m_CallbackData = nullptr;
    void* m_UserData = nullptr;
};

}  // namespace Praxa
