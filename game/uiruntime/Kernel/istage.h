// uiruntime/Kernel/istage.h
#pragma once

namespace Praxa {

class CPresentation;
class CTimer;
class CInputEngine;
class CSceneManager;

// What a presentation and its scripts ask of the runtime root that loaded it.
class IStage {
public:
    virtual ~IStage() = default;
    // Around each presentation's per-frame update; the host's root hooks in here.
    virtual void OnPresentationUpdateBegin() {}
    virtual void OnPresentationUpdateEnd(CPresentation& /*presentation*/) {}
    virtual CTimer& GetTimer() = 0;
    virtual CInputEngine* GetInputEngine() = 0;
    virtual CSceneManager* GetSceneManager() = 0;
};

// An object a host attaches to each presentation it loads: told when the scene is built and
// released when the presentation is unloaded.
class IPresentationExtension {
public:
    virtual ~IPresentationExtension() = default;
    virtual void OnSceneBuilt(CPresentation& presentation) = 0;
    virtual void Release() = 0;
};

}  // namespace Praxa
