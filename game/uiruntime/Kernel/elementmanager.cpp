#include "uiruntime/Kernel/elementmanager.h"

#include <cstdio>

#include "uiruntime/Kernel/componentmanager.h"
#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

CElementManager::CElementManager(CPresentation& presentation) : m_Presentation(presentation) {}

CElementManager::~CElementManager() {
    AK_FREE(m_ElementPool, m_PoolSize);
    for (SCloneBlock* block = m_CloneHead; block;) {
        SCloneBlock* next = block->m_Next;
        AK_FREE(block, block->m_Size);
        block = next;
    }
    m_ChangeCallbacks.Clear();
}

bool CElementManager::GetAttributeByIndex(const SElement* element, uint32_t index, uint32_t& keyHash,
                                          UAttributeValue& value) const {
    if (index >= element->m_AttributeCount) return false;
    const SAttribute* attribute = element->FetchAttribute(index);
    keyHash = uint32_t(attribute->m_Key.m_Hash);
    value = attribute->m_Value;
    return true;
}

SElement* CElementManager::GetElementByAssociation(uint64_t association) const {
    for (SElement* element = m_Root; element; element = GetNext(element))
        if (element->m_Association == association) return element;
    return nullptr;
}

void CElementManager::SetType(SElement* element, uint8_t type) {
    if (!AK_CHECK(type < ELEMENTTYPECOUNT, "")) return;
    element->m_Type = type;
}

void CElementManager::Associate(CArray<uint64_t>& associationList) {
    uint64_t remaining = uint64_t(m_ElementCount) + m_ComponentCount;
    for (SElement* element = m_Root; element && remaining > 0; element = GetNext(element), --remaining) {
        const uint64_t index = element->m_Association;
        if (index == 0) continue;
        if (!AK_CHECK(index < associationList.GetCount(), "")) continue;
        element->m_Association = associationList[index];
        associationList[index] = uint64_t(reinterpret_cast<uintptr_t>(element));
    }
}

bool CElementManager::RegisterChangeCallback(SElement* element, TAttributeChangeCallback callback, void* userData) {
    if (!m_ChangeCallbacks.Register(element, callback, userData)) return false;
    element->m_Flags |= ELEMENTFLAG_CHANGECALLBACKS;
    return true;
}

bool CElementManager::UnregisterChangeCallback(SElement* element, TAttributeChangeCallback callback, void* userData) {
    bool lastRemoved = false;
    const bool removed = m_ChangeCallbacks.Unregister(element, callback, userData, lastRemoved);
    if (lastRemoved) element->m_Flags &= uint16_t(~ELEMENTFLAG_CHANGECALLBACKS);
    return removed;
}

bool CElementManager::QueryAttribute(const SElement* element, SAttributeKey& key, UAttributeValue& value) const {
    const SAttribute* attribute = element->FindAttribute(uint32_t(key.m_Hash));
    if (!attribute) return false;
    key = attribute->m_Key;
    value = attribute->m_Value;
    return true;
}

bool CElementManager::GetAttribute(const SElement* element, uint32_t keyHash, UAttributeValue& value) const {
    const SAttribute* attribute = element->FindAttribute(keyHash);
    if (!attribute) return false;
    value = attribute->m_Value;
    return true;
}

void CElementManager::MarkDirty(SElement* element, const char* lockMessage) {
    AK_CHECK(!m_Presentation.GetUpdateLock(), lockMessage);
    if (!m_Presentation.GetFrameLists().m_Dirty.Push(element)) return;
    element->m_Flags |= ELEMENTFLAG_DIRTY;
}

void CElementManager::SetAttribute(SElement* element, uint32_t keyHash, UAttributeValue value) {
    SAttribute* attribute = element->FindNonConstAttribute(keyHash);
    if (!attribute) {
        static uint32_t placeEpoch = 0;
        char message[256];
        std::snprintf(message, sizeof message,
                      "Failed to retrieve attribute in presentation '%s' - element (Hash)'%u'. Common mistake being it "
                      "was forgotten to add a reference to the custom parameters.",
                      m_Presentation.GetName(), element->m_NameHash);
        ReportCheck(placeEpoch, "theAttribute", __FILE__, __LINE__, "SetAttribute", message);
        return;
    }
    // Strings are rewritten in place by their owners, so the same pointer still means a change.
    if (attribute->m_Key.m_Type != ATTRIBUTETYPE_STRING && attribute->m_Value.m_Raw == value.m_Raw) return;
    if (!(element->m_Flags & ELEMENTFLAG_DIRTY)) MarkDirty(element, "Trying to set an attribute on a locked presentation");
    const uint64_t oldValue = attribute->m_Value.m_Raw;
    attribute->m_Key.m_Dirty = 1;
    attribute->m_Value = value;
    if (element->m_Flags & ELEMENTFLAG_CHANGECALLBACKS) FireChangeCallbacks(element, attribute, oldValue, value.m_Raw);
}

void CElementManager::FireChangeCallbacks(SElement* element, SAttribute* attribute, uint64_t oldValue,
                                          uint64_t newValue) {
    const bool found = m_ChangeCallbacks.Fire(element, [&](TAttributeChangeCallback callback, void* userData) {
        callback(attribute, oldValue, newValue, userData);
    });
    AK_CHECK(found, "theCallbackList");
}

void CElementManager::SetFlag(SElement* element, uint16_t mask, bool on) {
    if ((mask & ELEMENTFLAG_GLOBALACTIVE) && !(element->m_Flags & ELEMENTFLAG_DIRTY) &&
        bool(element->m_Flags & ELEMENTFLAG_GLOBALACTIVE) != on)
        MarkDirty(element, "Trying to set a flag on a locked presentation");
    element->m_Flags = on ? uint16_t(element->m_Flags | mask) : uint16_t(element->m_Flags & ~mask);
}

SElement* CElementManager::GetNext(const SElement* element) {
    if (!element) return nullptr;
    if (element->m_Child) return element->m_Child;
    for (const SElement* e = element; e; e = e->m_Parent)
        if (e->m_Sibling) return e->m_Sibling;
    return nullptr;
}

SElement* CElementManager::FindChild(uint32_t nameHash, const SElement* parent) const {
    if (!parent) {
        if (!m_Root) return nullptr;
        if (m_Root->m_NameHash == nameHash) return m_Root;
        parent = m_Root;
    }
    for (SElement* child = parent->m_Child; child; child = child->m_Sibling)
        if (child->m_NameHash == nameHash) return child;
    return nullptr;
}

void CElementManager::GetChildren(const SElement* parent, CArray<SElement*>& children, bool includeInactive) const {
    if (!AK_CHECK(parent, "")) return;
    for (SElement* child = parent->m_Child; child; child = child->m_Sibling)
        if (includeInactive || (child->m_Flags & ELEMENTFLAG_GLOBALACTIVE)) (void)children.Push(child);
}

bool CElementManager::IsAncestor(const SElement* ancestor, const SElement* element) {
    if (!element) return false;
    for (const SElement* e = element->m_Parent; e; e = e->m_Parent)
        if (e == ancestor) return true;
    return false;
}

bool CElementManager::IsWithinTime(SElement* element, int32_t time) {
    if (element->m_Flags & ELEMENTFLAG_ENDED) {
        if (element->m_LocalTime <= time) {
            element->m_LocalTime = time;
            return false;
        }
        element->m_Flags &= uint16_t(~ELEMENTFLAG_ENDED);
    }
    element->m_LocalTime = time;
    if (!(element->m_Flags & ELEMENTFLAG_TIMEWINDOW)) return true;
    UAttributeValue value;
    if ((element->m_Flags & ELEMENTFLAG_HASSTARTTIME) && GetAttribute(element, AttributeHash::TimeOffset, value) &&
        value.m_Int32 > time)
        return false;
    if ((element->m_Flags & ELEMENTFLAG_LATEEND) && time <= 10000) return true;
    if (GetAttribute(element, AttributeHash::EndTime, value) && value.m_Int32 < time) {
        element->m_Flags |= ELEMENTFLAG_ENDED;
        return false;
    }
    return true;
}

void CElementManager::Deactivate(SElement* top) {
    // Iterative: a deep tree from a file must not exhaust the stack.
    auto& list = m_Presentation.GetFrameLists().m_Deactivation;
    SElement* element = top;
    while (element) {
        SetFlag(element, ELEMENTFLAG_GLOBALACTIVE, false);
        (void)list.Push(element);
        SElement* next = element->m_Child;
        while (next && !(next->m_Flags & ELEMENTFLAG_GLOBALACTIVE)) next = next->m_Sibling;
        if (next) {
            element = next;
            continue;
        }
        // Up to the next active sibling of this element or of an ancestor inside the subtree.
        for (;;) {
            if (element == top) return;
            next = element->m_Sibling;
            while (next && !(next->m_Flags & ELEMENTFLAG_GLOBALACTIVE)) next = next->m_Sibling;
            if (next) break;
            element = element->m_Parent;
        }
        element = next;
    }
}

void CElementManager::Traverse(SElement* top, int32_t time) {
    CPresentation::SFrameLists& lists = m_Presentation.GetFrameLists();
    CComponentManager& components = m_Presentation.GetComponentManager();
    SElement* element = top;
    while (element) {
        const bool wasActive = element->m_Flags & ELEMENTFLAG_GLOBALACTIVE;
        if (IsWithinTime(element, time) && (element->m_Flags & ELEMENTFLAG_ACTIVE)) {
            SetFlag(element, ELEMENTFLAG_GLOBALACTIVE, true);
            (void)lists.m_Traversal.Push(element);
            if (!wasActive) {
                (void)lists.m_Activation.Push(element);
                if (element->IsComponent()) components.GotoSlide(element, 1, false);
            }
            // A component's clock runs whether or not it has children yet (scripts read its time).
            if (element->IsComponent()) {
                const int32_t componentTime = components.UpdateTime(element, time);
                if (element->m_Child) time = componentTime;
            }
            if (element->m_Child) {
                element = element->m_Child;
                continue;
            }
        } else if (wasActive) {
            Deactivate(element);
        }
        for (;;) {
            if (element == top) return;
            if (element->m_Sibling) break;
            element = element->m_Parent;
        }
        // Siblings share the time context that this element was evaluated in.
        time = element->m_LocalTime;
        element = element->m_Sibling;
    }
}

void CElementManager::UpdateActivity(int32_t time) {
    if (m_Root && (m_Root->m_Flags & ELEMENTFLAG_ACTIVE)) Traverse(m_Root, time);
}

void CElementManager::ClearDirty(CArray<SElement*>& dirtyList) {
    for (SElement* element : dirtyList) {
        element->m_Flags &= uint16_t(~ELEMENTFLAG_DIRTY);
        SAttribute* attributes = element->GetAttributes();
        for (uint32_t i = 0; i < element->m_AttributeCount; ++i) attributes[i].m_Key.m_Dirty = 0;
    }
}

}  // namespace Praxa
