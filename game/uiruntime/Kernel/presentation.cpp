#include "uiruntime/Kernel/presentation.h"

#include "uiruntime/Kernel/scriptbridge.h"

namespace Praxa {

uint32_t HashEventName(const char* name) { return HashName(name) & 0x7FFFFFFFu; }

const uint32_t CommandHash::SetProperty = HashEventName("COMMAND_SETPROPERTY");
const uint32_t CommandHash::FireEvent = HashEventName("COMMAND_FIREEVENT");
const uint32_t CommandHash::Play = HashEventName("COMMAND_PLAY");
const uint32_t CommandHash::Pause = HashEventName("COMMAND_PAUSE");
const uint32_t CommandHash::GotoTime = HashEventName("COMMAND_GOTOTIME");
const uint32_t CommandHash::GotoSlide = HashEventName("COMMAND_GOTOSLIDE");
const uint32_t CommandHash::GotoSlideName = HashEventName("COMMAND_GOTOSLIDENAME");
const uint32_t CommandHash::GotoNextSlide = HashEventName("COMMAND_GOTONEXTSLIDE");
const uint32_t CommandHash::GotoPreviousSlide = HashEventName("COMMAND_GOTOPREVIOUSSLIDE");
const uint32_t CommandHash::BackSlide = HashEventName("COMMAND_BACKSLIDE");
const uint32_t CommandHash::CustomAction = HashEventName("COMMAND_CUSTOMACTION");
const uint32_t EventHash::Unlock = HashEventName("onUnlock");
const uint32_t EventHash::MouseOver = HashEventName("onMouseOver");
const uint32_t EventHash::MouseOut = HashEventName("onMouseOut");
const uint32_t EventHash::GroupedMouseOver = HashEventName("onGroupedMouseOver");
const uint32_t EventHash::GroupedMouseOut = HashEventName("onGroupedMouseOut");

namespace {
CString* StringOf(uint64_t value) { return reinterpret_cast<CString*>(uintptr_t(value)); }
uint64_t ValueOf(const SElement* element) { return uint64_t(reinterpret_cast<uintptr_t>(element)); }
SElement* ElementOf(uint64_t value) { return reinterpret_cast<SElement*>(uintptr_t(value)); }

// A fresh copy of a string value, or 0 when memory is out.
uint64_t CopyString(uint64_t value) {
    const CString* source = StringOf(value);
    CString* copy = AK_NEW(CString, source ? *source : CString());
    return uint64_t(reinterpret_cast<uintptr_t>(copy));
}
}  // namespace

void CPresentation::SFrameLists::Empty() {
    for (auto* list : {&m_Dirty, &m_Traversal, &m_Activation, &m_Deactivation, &m_SlideExit, &m_SlideEnter}) list->Clear();
}

CPresentation::CPresentation(const char* name, uint32_t id) : m_Name(name), m_Id(id) {
    if (!m_Queue.Initialize(QUEUE_CAPACITY, "EventCommandQueue"))
        Log(LOGLEVEL_ERROR, "CPresentation::CPresentation(): no memory for the event queue of '%s'", GetName());
    m_TimePolicy.Initialize(0, 1, 1);
}

CPresentation::~CPresentation() {
    ClearEventCommandQueue();
    SetScriptBridge(nullptr);
}

void CPresentation::SetScriptBridge(IScriptBridge* bridge) {
    if (m_ScriptBridge == bridge) return;
    if (m_ScriptBridge) m_ScriptBridge->Release();
    m_ScriptBridge = bridge;
}

void CPresentation::Update(int32_t clock) {
    if (m_UpdateLock) return;
    if (m_Stage) m_Stage->OnPresentationUpdateBegin();
    m_TimePolicy.Advance(clock);
    CElementManager::ClearDirty(m_FrameLists.m_Dirty);
    m_FrameLists.Empty();
    ProcessEventCommandQueue();
    m_Elements.UpdateActivity(m_TimePolicy.GetTime());
    if (!m_TimePolicy.IsPaused()) m_Animation.ExecuteTracks();
    if (m_ScriptBridge && !m_TimePolicy.IsPaused()) m_ScriptBridge->Update();
    if (m_Stage) m_Stage->OnPresentationUpdateEnd(*this);
}

void CPresentation::ReleaseValues(SEventCommand& entry) {
    if (entry.m_Type1 == ATTRIBUTETYPE_STRING) AkDelete(StringOf(entry.m_Value1));
    if (entry.m_Type2 == ATTRIBUTETYPE_STRING) AkDelete(StringOf(entry.m_Value2));
    entry.m_Value1 = entry.m_Value2 = 0;
    entry.m_Type1 = entry.m_Type2 = ATTRIBUTETYPE_NONE;
}

bool CPresentation::Append(const SEventCommand& entry, bool atFront) {
    SEventCommand* slot = atFront ? m_Queue.NewFrontEntry() : m_Queue.NewEntry();
    if (!slot) return false;
    *slot = entry;
    return true;
}

void CPresentation::FireEvent(uint32_t eventHash, SElement* element, const uint64_t* value1, const uint64_t* value2,
                              uint8_t type1, uint8_t type2) {
    SEventCommand entry{value1 ? *value1 : 0, value2 ? *value2 : 0, element, eventHash, type1, type2,
                        SEventCommand::FLAG_EVENT | SEventCommand::FLAG_BUBBLES};
    if (m_UpdateLock || !AK_CHECK(element, "an event needs an element") || !Append(entry, false)) ReleaseValues(entry);
}

void CPresentation::FireCommand(uint32_t commandHash, SElement* element, const uint64_t* value1, const uint64_t* value2,
                                uint8_t type1, uint8_t type2) {
    AK_CHECK(type1 == ATTRIBUTETYPE_NONE, "Retrieved a command with a specified attribute type. Add support/handling.");
    AK_CHECK(type2 == ATTRIBUTETYPE_NONE, "Retrieved a command with a specified attribute type. Add support/handling.");
    if (m_UpdateLock || !AK_CHECK(element, "a command needs an element")) return;
    // Commands carry raw values only: a string handed over here would never be released.
    (void)Append(SEventCommand{value1 ? *value1 : 0, value2 ? *value2 : 0, element, commandHash, ATTRIBUTETYPE_NONE,
                               ATTRIBUTETYPE_NONE, 0},
                 false);
}

void CPresentation::QueueEvent(const SEventCommand& source, bool atFront) {
    if (m_UpdateLock) return;
    SEventCommand entry = source;
    entry.m_Flags |= SEventCommand::FLAG_EVENT;
    if (entry.m_Type1 == ATTRIBUTETYPE_STRING) entry.m_Value1 = CopyString(source.m_Value1);
    if (entry.m_Type2 == ATTRIBUTETYPE_STRING) entry.m_Value2 = CopyString(source.m_Value2);
    if (!Append(entry, atFront)) ReleaseValues(entry);
}

void CPresentation::ProcessEventCommandQueue() {
    uint32_t loops = 0;
    while (SEventCommand* front = m_Queue.Front()) {
        SEventCommand entry = *front;
        (void)m_Queue.PopFront();
        if (entry.m_Flags & SEventCommand::FLAG_EVENT)
            ProcessEvent(entry);
        else
            ExecuteCommand(entry);
        ReleaseValues(entry);
        if (++loops > MAX_QUEUE_LOOPS) {
            Log(LOGLEVEL_ERROR,
                "ProcessEventCommandQueue has exceeded maximum loop count. Remaining Event/Commands will be cleared.");
            ClearEventCommandQueue();
            return;
        }
    }
}

void CPresentation::ClearEventCommandQueue() {
    while (SEventCommand* front = m_Queue.Front()) {
        ReleaseValues(*front);
        (void)m_Queue.PopFront();
    }
}

void CPresentation::ProcessEvent(SEventCommand& entry) {
    SElement* element = entry.m_Element;
    if (!(element->m_Flags & ELEMENTFLAG_ACTIVE)) {
        Log(LOGLEVEL_WARNING, "An event was queued in '%s' for an inactive element (%d). The call will be skipped.",
            GetName(), int32_t(element->m_NameHash));
    } else {
        if (element->m_Flags & ELEMENTFLAG_EVENTCALLBACKS)
            m_EventCallbacks.Fire(SEventKey{element, entry.m_NameHash},
                                  [&](TEventCallback callback, void* userData) { callback(userData, entry); });
        m_Logic.ProcessEvent(entry.m_NameHash, element);
    }

    // Grouped pointer events reach only the elements the pointer really left or entered.
    const bool out = entry.m_NameHash == EventHash::MouseOut;
    if (out || entry.m_NameHash == EventHash::MouseOver) {
        uint64_t& other = out ? entry.m_Value2 : entry.m_Value1;
        const SElement* otherElement = ElementOf(other);
        if (otherElement && (otherElement == element || CElementManager::IsAncestor(element, otherElement))) {
            other = ValueOf(element);
        } else {
            SEventCommand grouped = entry;
            grouped.m_NameHash = out ? EventHash::GroupedMouseOut : EventHash::GroupedMouseOver;
            grouped.m_Flags &= uint8_t(~SEventCommand::FLAG_BUBBLES);
            QueueEvent(grouped, true);
        }
    }
    if ((entry.m_Flags & SEventCommand::FLAG_BUBBLES) && element->m_Parent) {
        SEventCommand bubbled = entry;
        bubbled.m_Element = element->m_Parent;
        QueueEvent(bubbled, true);
    }
}

void CPresentation::ExecuteCommand(SEventCommand& entry) {
    SElement* element = entry.m_Element;
    const uint32_t hash = entry.m_NameHash;
    const uint16_t active = ELEMENTFLAG_ACTIVE | ELEMENTFLAG_GLOBALACTIVE;
    if ((element->m_Flags & active) != active && hash != CommandHash::GotoSlide && hash != CommandHash::GotoSlideName) {
        Log(LOGLEVEL_WARNING, "A command was queued in '%s' for the inactive element %u. The call will be skipped.",
            GetName(), element->m_NameHash);
        return;
    }
    const uint32_t low1 = uint32_t(entry.m_Value1);
    if (hash == CommandHash::SetProperty) {
        UAttributeValue value;
        value.m_Raw = entry.m_Value2;
        m_Elements.SetAttribute(element, low1 & ak_maxbits(AK_ATTRIBUTEKEYBITS, true), value);
    } else if (hash == CommandHash::FireEvent) {
        FireEvent(low1, element);
    } else if (hash == CommandHash::Play) {
        m_Elements.SetPaused(element, false);
    } else if (hash == CommandHash::Pause) {
        m_Elements.SetPaused(element, true);
    } else if (hash == CommandHash::GotoTime) {
        m_Elements.SetTime(element, int32_t(low1));
    } else if (hash == CommandHash::GotoSlide) {
        m_Elements.GotoSlide(element, low1, true);
    } else if (hash == CommandHash::GotoSlideName) {
        m_Elements.GotoSlide(element, low1);
    } else if (hash == CommandHash::GotoNextSlide) {
        m_Elements.NextSlide(element, 1);
    } else if (hash == CommandHash::GotoPreviousSlide) {
        m_Elements.PreviousSlide(element, 1);
    } else if (hash == CommandHash::BackSlide) {
        m_Elements.BackSlide(element);
    } else if (hash == CommandHash::CustomAction) {
        if (m_ScriptBridge) m_ScriptBridge->ProcessCustomActions(entry);
    } else {
        Log(LOGLEVEL_ERROR, "Command not implemented");
    }
}

bool CPresentation::HasEventCallbacks(const SElement* element) const {
    return m_EventCallbacks.AnyKey([element](const SEventKey& key) { return key.m_Element == element; });
}

bool CPresentation::RegisterEventCallback(SElement* element, uint32_t eventHash, TEventCallback callback,
                                          void* userData) {
    if (!m_EventCallbacks.Register(SEventKey{element, eventHash}, callback, userData)) return false;
    element->m_Flags |= ELEMENTFLAG_EVENTCALLBACKS;
    return true;
}

bool CPresentation::UnregisterEventCallback(SElement* element, uint32_t eventHash, TEventCallback callback,
                                            void* userData) {
    bool lastRemoved = false;
    if (!m_EventCallbacks.Unregister(SEventKey{element, eventHash}, callback, userData, lastRemoved)) return false;
    if (lastRemoved && !HasEventCallbacks(element)) element->m_Flags &= uint16_t(~ELEMENTFLAG_EVENTCALLBACKS);
    return true;
}

void CPresentation::SetUpdateLock(bool locked) {
    if (locked || !m_UpdateLock) {
        m_UpdateLock = locked;
        return;
    }
    m_UpdateLock = false;
    ClearEventCommandQueue();
    static const uint32_t kContract = HashName("UIContract");
    if (SElement* contract = m_Elements.FindChild(kContract, m_Elements.GetRoot())) FireEvent(EventHash::Unlock, contract);
}

}  // namespace Praxa
