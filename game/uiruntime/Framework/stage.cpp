// uiruntime/Framework/stage.cpp
#include "uiruntime/Framework/stage.h"

#include <cctype>
#include <cstring>
#include <string>

#include "uiruntime/Framework/bgfdeserializer.h"
#include "uiruntime/Framework/gameplan.h"
#include "uiruntime/Framework/inputengine.h"
#include "uiruntime/Framework/luaengine.h"
#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

namespace {
CSceneManager* MakeSceneManager(CRenderEngine& renderEngine) {
    return AK_NEW(CSceneManager, renderEngine, StageFactories().m_Scene);
}
IScriptBridge* MakeScriptBridge(CPresentation& presentation) { return CLuaEngine::Create(presentation); }

// The text after the last '.', or none.
const char* ExtensionOf(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot ? dot + 1 : nullptr;
}
}  // namespace

SStageFactories& StageFactories() {
    static SStageFactories factories{nullptr, &MakeSceneManager, &MakeScriptBridge, nullptr};
    return factories;
}

CStage::CStage(CInputEngine* inputEngine, CRenderEngine& renderEngine) : m_InputEngine(inputEngine) {
    m_Loader = AK_NEW(CBGFDeserializer);
    const TSceneManagerFactory makeScenes = StageFactories().m_SceneManager ? StageFactories().m_SceneManager : &MakeSceneManager;
    m_SceneManager = makeScenes(renderEngine);
    m_Gameplan = AK_NEW(CGameplan, this, m_DataStore);
    if (m_InputEngine) m_InputEngine->SetStage(this);
}

CStage::~CStage() {
    if (m_InputEngine) m_InputEngine->SetStage(nullptr);
    AkDelete(m_Gameplan);
    m_Gameplan = nullptr;
    for (uint32_t p = 0; p < m_Kernel.GetPresentationCount(); ++p) {
        CPresentation* presentation = m_Kernel.GetPresentation(p);
        if (IPresentationExtension* extension = presentation->GetExtension()) extension->Release();
        presentation->SetExtension(nullptr);
    }
    AkDelete(m_SceneManager);
    m_SceneManager = nullptr;
    AkDelete(m_Loader);
    m_Loader = nullptr;
}

void CStage::Notify(uint32_t kind, CPresentation* presentation) {
    if (m_Callback) m_Callback(kind, presentation, 0, m_CallbackData);
}

void CStage::SetPresentationCallback(TPresentationCallback callback, void* userData) {
    m_Callback = callback;
    m_CallbackData = userData;
}

CPresentation* CStage::Load(const char* path, uint32_t shortName, bool& isPresentation) {
    if (!AK_CHECK(path, "inPath")) return nullptr;
    const char* extension = ExtensionOf(path);
    const std::string kind = extension ? extension : "";
    if (kind == "bgf") {
        if (shortName == 0) Log(LOGLEVEL_ERROR, "Loading a presentation without specifying a valid short name.");
        CPresentation* presentation = LoadPresentation(path, shortName);
        isPresentation = true;
        return presentation;
    }
    if (kind == "bgp") {
        (void)LoadGameplan(path, nullptr);
        isPresentation = false;
    }
    return nullptr;
}

bool CStage::LoadGameplan(const char* path, const char* assetRoot) {
    return m_Gameplan && m_Gameplan->Load(path, assetRoot);
}

void CStage::FireGameplanEvent(const char* name) {
    if (m_Gameplan) m_Gameplan->QueueEvent(name);
}

bool CStage::LoadPresentationFile(const char* path, CPresentation& presentation) {
    // The loader takes its extension in any case when asked directly.
    const char* extension = ExtensionOf(path);
    std::string lower = extension ? extension : "";
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!extension || !m_Loader || !CBGFDeserializer::CanImport(lower.c_str())) {
        Log(LOGLEVEL_ERROR, "CStage::LoadPresentation(): no reader for '%s'", path);
        return false;
    }
    const bool loaded = m_Loader->Import(path, presentation);
    m_Loader->ClearElementRefs();
    return loaded;
}

CPresentation* CStage::LoadPresentation(const char* path, uint32_t shortName) {
    if (!AK_CHECK(path, "inPath")) return nullptr;
    CPresentation* presentation = m_Kernel.CreatePresentation(path, shortName);
    if (!presentation) return nullptr;
    presentation->SetFilePath(path);
    presentation->SetStage(this);
    const TScriptBridgeFactory makeBridge = StageFactories().m_ScriptBridge;
    IScriptBridge* bridge = makeBridge ? makeBridge(*presentation) : nullptr;
    if (!bridge) {
        UnloadPresentation(presentation);
        return nullptr;
    }
    presentation->SetScriptBridge(bridge);
    Notify(PRESENTATION_SCRIPTBRIDGE, presentation);
    if (lua_State* state = bridge->GetLuaState()) {
        m_DataStore.RegisterLua(state);
        if (m_Gameplan) m_Gameplan->RegisterLua(state);
    }
    if (const TPresentationExtensionFactory makeExtension = StageFactories().m_Extension)
        presentation->SetExtension(makeExtension(*presentation));
    if (!LoadPresentationFile(path, *presentation)) {
        UnloadPresentation(presentation);
        return nullptr;
    }
    CScene* scene = GetSceneManager() ? m_SceneManager->LoadScene(presentation) : nullptr;
    if (!scene) {
        UnloadPresentation(presentation);
        Log(LOGLEVEL_ERROR, "Unable to load presentation");
        return nullptr;
    }
    scene->BuildAssociations(presentation->GetExtensionParameter());
    if (IPresentationExtension* extension = presentation->GetExtension()) extension->OnSceneBuilt(*presentation);
    Notify(PRESENTATION_LOADED, presentation);
    return presentation;
}

void CStage::UnloadPresentation(CPresentation* presentation) {
    if (!presentation) return;
    Notify(PRESENTATION_UNLOADING, presentation);
    if (IPresentationExtension* extension = presentation->GetExtension()) extension->Release();
    presentation->SetExtension(nullptr);
    if (m_SceneManager) m_SceneManager->UnloadScene(presentation);
    if (m_Gameplan) m_Gameplan->ForgetPresentation(presentation);
    m_Kernel.DestroyPresentation(presentation);
}

void CStage::Update(bool processInput) {
    if (processInput && m_InputEngine && m_SceneManager) {
        const SInputState& state = *m_InputEngine->GetInputState();
        SInputRecord record{};
        record.m_Buttons = state.m_Buttons;
        record.m_Modifiers = state.m_Modifiers;
        record.m_PointerActive = state.m_PointerActive;
        // The previous exchange's record, which rendering since then completed with its pick.
        m_Kernel.DispatchPointer(m_SceneManager->ExchangeInputState(record));
    }
    if (m_Gameplan) m_Gameplan->Update();
    m_Kernel.UpdatePresentations(m_Timer.GetTimeMilliseconds());
}

void CStage::UpdateScenes() {
    if (AK_CHECK(m_SceneManager, "m_SceneManager")) m_SceneManager->UpdateScenes();
}

void CStage::Render() {
    if (AK_CHECK(m_SceneManager, "m_SceneManager")) m_SceneManager->Render();
}

CSceneManager* CStage::GetSceneManager() {
    AK_CHECK(m_SceneManager, "m_SceneManager");
    return m_SceneManager;
}

}  // namespace Praxa
