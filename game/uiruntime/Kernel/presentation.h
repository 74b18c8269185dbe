// uiruntime/Kernel/presentation.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/animationmanager.h"
#include "uiruntime/Kernel/akstring.h"
#include "uiruntime/Kernel/callbackregistry.h"
#include "uiruntime/Kernel/circulararray.h"
#include "uiruntime/Kernel/contractmanager.h"
#include "uiruntime/Kernel/elementbuilder.h"
#include "uiruntime/Kernel/istage.h"
#include "uiruntime/Kernel/logicmanager.h"
#include "uiruntime/Kernel/parametersmanager.h"
#include "uiruntime/Kernel/slidemanager.h"
#include "uiruntime/Kernel/stringmanager.h"
#include "uiruntime/Kernel/timepolicy.h"

namespace Praxa {

// A queued event or command. String values (type 5) are CStrings owned by the entry.
struct SEventCommand {
    static constexpr uint8_t FLAG_EVENT = 0x01;
    static constexpr uint8_t FLAG_BUBBLES = 0x02;

    uint64_t m_Value1;
    uint64_t m_Value2;
    SElement* m_Element;
    uint32_t m_NameHash;
    uint8_t m_Type1;
    uint8_t m_Type2;
    uint8_t m_Flags;
};

// A name hash masked to the 31 bits of event and command names.
uint32_t HashEventName(const char* name);

struct CommandHash {
    static const uint32_t SetProperty, FireEvent, Play, Pause, GotoTime, GotoSlide, GotoSlideName, GotoNextSlide,
        GotoPreviousSlide, BackSlide, CustomAction;
};
struct EventHash {
    static const uint32_t Unlock, MouseOver, MouseOut, GroupedMouseOver, GroupedMouseOut;
};

// Called when an event reaches an element it was registered for.
using TEventCallback = void (*)(void* userData, const SEventCommand& event);

// One loaded presentation: its managers, its event and command queue, the frame's work lists
// and its own clock. Events and commands only queue; Update works the queue off once a frame.
class CScene;
class IScriptBridge;

class CPresentation {
public:
    static constexpr uint32_t QUEUE_CAPACITY = 16384;
    static constexpr uint32_t MAX_QUEUE_LOOPS = 0x28000;

    struct SFrameLists {
        CArray<SElement*> m_Dirty{"Frame:DirtyList"};
        CArray<SElement*> m_Traversal{"Frame:TraversalList"};
        CArray<SElement*> m_Activation{"Frame:ActivationList"};
        CArray<SElement*> m_Deactivation{"Frame:DeactivationList"};
        CArray<SElement*> m_SlideExit{"Frame:SlideExitList"};
        CArray<SElement*> m_SlideEnter{"Frame:SlideEnterList"};
        void Empty();
    };

    CPresentation(const char* name, uint32_t id);
    CPresentation(const CPresentation&) = delete;
    CPresentation& operator=(const CPresentation&) = delete;
    ~CPresentation();

    // False when the queue block could not be had: the presentation must not be used then.
    bool IsValid() const { return m_Queue.GetCapacity() != 0; }

    // The per-frame step; clock is the runtime timer's time, the same for every presentation.
    void Update(int32_t clock);

    // Queues an event that bubbles to the ancestors. String values are taken over, also when refused.
    void FireEvent(uint32_t eventHash, SElement* element, const uint64_t* value1 = nullptr,
                   const uint64_t* value2 = nullptr, uint8_t type1 = ATTRIBUTETYPE_NONE, uint8_t type2 = ATTRIBUTETYPE_NONE);
    void FireCommand(uint32_t commandHash, SElement* element, const uint64_t* value1 = nullptr,
                     const uint64_t* value2 = nullptr, uint8_t type1 = ATTRIBUTETYPE_NONE, uint8_t type2 = ATTRIBUTETYPE_NONE);
    // Queues a copy of an event (its strings copied); atFront makes it the next entry taken.
    void QueueEvent(const SEventCommand& entry, bool atFront);
    void ProcessEventCommandQueue();
    // Drops every pending entry and its strings.
    void ClearEventCommandQueue();
    uint32_t GetQueuedCount() const { return m_Queue.GetCount(); }

    [[nodiscard]] bool RegisterEventCallback(SElement* element, uint32_t eventHash, TEventCallback callback, void* userData);
    bool UnregisterEventCallback(SElement* element, uint32_t eventHash, TEventCallback callback, void* userData);

    CElementBuilder& GetElementBuilder() { return m_Elements; }
    CElementManager& GetElementManager() { return m_Elements; }
    CComponentManager& GetComponentManager() { return m_Elements; }
    CContractBuilder& GetContractBuilder() { return m_Contracts; }
    CContractManager& GetContractManager() { return m_Contracts; }
    CSlideBuilder& GetSlideBuilder() { return m_Slides; }
    CSlideManager& GetSlideManager() { return m_Slides; }
    CLogicBuilder& GetLogicBuilder() { return m_Logic; }
    CLogicManager& GetLogicManager() { return m_Logic; }
    CAnimationBuilder& GetAnimationBuilder() { return m_Animation; }
    CAnimationManager& GetAnimationManager() { return m_Animation; }
    CParametersBuilder& GetParametersBuilder() { return m_Parameters; }
    CParametersManager& GetParametersManager() { return m_Parameters; }
    CStringManager& GetStringManager() { return m_Strings; }
    SFrameLists& GetFrameLists() { return m_FrameLists; }
    CTimePolicy& GetTimePolicy() { return m_TimePolicy; }

    const char* GetName() const { return m_Name.GetCString(); }
    void SetFilePath(const char* path) { m_FilePath.Set(path); }
    const CString& GetFilePath() const { return m_FilePath; }
    uint32_t GetId() const { return m_Id; }
    // Takes over the bridge (the previous one is released); its Update runs each unpaused frame.
    void SetScriptBridge(IScriptBridge* bridge);
    IScriptBridge* GetScriptBridge() const { return m_ScriptBridge; }
    // The root that loaded the presentation; none for one made on its own.
    void SetStage(IStage* stage) { m_Stage = stage; }
    IStage* GetStage() const { return m_Stage; }
    // The host's object for this presentation; the root releases it before the presentation goes.
    void SetExtension(IPresentationExtension* extension) { m_Extension = extension; }
    IPresentationExtension* GetExtension() const { return m_Extension; }
    // The render side of this presentation, set by the scene manager that loaded it.
    void SetScene(CScene* scene) { m_Scene = scene; }
    CScene* GetScene() const { return m_Scene; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsHidden() const { return m_Hidden; }
    // Unlocking a locked presentation drops its queue and fires "onUnlock" at its "UIContract".
    void SetUpdateLock(bool locked);
    bool GetUpdateLock() const { return m_UpdateLock; }
    void SetPaused(bool paused) { m_TimePolicy.SetPaused(paused); }
    bool IsPaused() const { return m_TimePolicy.IsPaused(); }
    struct SDisplayInfo {
        uint32_t m_Width;
        uint32_t m_Height;
        uint32_t m_Mode;
    };
    void SetDisplayInfo(uint32_t width, uint32_t height, uint32_t mode) { m_DisplayInfo = {width, height, mode}; }
    SDisplayInfo GetDisplayInfo() const { return m_DisplayInfo; }
    void SetExtensionParameter(uint32_t value) { m_ExtensionParameter = value; }
    uint32_t GetExtensionParameter() const { return m_ExtensionParameter; }

private:
    struct SEventKey {
        const SElement* m_Element;
        uint32_t m_EventHash;
        bool operator==(const SEventKey&) const = default;
    };

    bool Append(const SEventCommand& entry, bool atFront);
    static void ReleaseValues(SEventCommand& entry);
    void ProcessEvent(SEventCommand& entry);
    void ExecuteCommand(SEventCommand& entry);
    bool HasEventCallbacks(const SElement* element) const;

    CString m_Name;
    CString m_FilePath;
    SFrameLists m_FrameLists;
    CCircularArray<SEventCommand> m_Queue;
    CCallbackRegistry<SEventKey, TEventCallback> m_EventCallbacks{"EventCallbacksList", "CallbackList"};
    uint32_t m_ExtensionParameter = 0;
    SDisplayInfo m_DisplayInfo{0, 0, 3};
    CElementBuilder m_Elements{*this};
    CContractBuilder m_Contracts;
    CSlideBuilder m_Slides{*this};
    CLogicBuilder m_Logic{*this};
    CAnimationBuilder m_Animation{*this};
    CStringManager m_Strings;
    CParametersBuilder m_Parameters;
    CTimePolicy m_TimePolicy;
    uint32_t m_Id;
    bool m_Hidden = false;
    bool m_UpdateLock = false;
    CScene* m_Scene = nullptr;
    IScriptBridge* m_ScriptBridge = nullptr;
    IStage* m_Stage = nullptr;
    IPresentationExtension* m_Extension = nullptr;
};

}  // namespace Praxa
