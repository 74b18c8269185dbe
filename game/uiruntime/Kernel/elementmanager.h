// uiruntime/Kernel/elementmanager.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/callbackregistry.h"
#include "uiruntime/Kernel/element.h"

namespace Praxa {

class CPresentation;

// Called after an attribute of a watched element changed: (attribute, old value, new value, user data).
using TAttributeChangeCallback = void (*)(SAttribute* attribute, uint64_t oldValue, uint64_t newValue, void* userData);

// The element pool of one presentation and every read and write of its elements, attributes and flags.
class CElementManager {
public:
    explicit CElementManager(CPresentation& presentation);
    CElementManager(const CElementManager&) = delete;
    CElementManager& operator=(const CElementManager&) = delete;
    virtual ~CElementManager();

    bool GetGlobalActive(const SElement* element) const { return element->m_Flags & ELEMENTFLAG_GLOBALACTIVE; }
    uint32_t GetAttributeCount(const SElement* element) const { return element->m_AttributeCount; }
    // False for an index at or past the count.
    bool GetAttributeByIndex(const SElement* element, uint32_t index, uint32_t& keyHash, UAttributeValue& value) const;
    static const char* GetStringText(const CString* string) { return string ? string->GetCString() : ""; }
    uint64_t GetAssociation(const SElement* element) const { return element->m_Association; }
    void SetAssociation(SElement* element, uint64_t value) { element->m_Association = value; }
    // Depth-first from the root; null when no element carries the value.
    SElement* GetElementByAssociation(uint64_t association) const;
    int32_t GetScriptIndex(const SElement* element) const { return element->m_ScriptIndex; }
    void SetScriptIndex(SElement* element, int32_t index) { element->m_ScriptIndex = index; }
    uint8_t GetType(const SElement* element) const { return element->m_Type; }
    void SetType(SElement* element, uint8_t type);
    // Swaps each element's association index with the list's entry (the list then names the
    // elements). An index at or past the list's end is reported and left as it is.
    void Associate(CArray<uint64_t>& associationList);

    [[nodiscard]] bool RegisterChangeCallback(SElement* element, TAttributeChangeCallback callback, void* userData);
    bool UnregisterChangeCallback(SElement* element, TAttributeChangeCallback callback, void* userData);

    SElement* GetRoot() const { return m_Root; }
    // On success the caller's key becomes the stored key (type and flag bits included).
    bool QueryAttribute(const SElement* element, SAttributeKey& key, UAttributeValue& value) const;
    bool GetAttribute(const SElement* element, uint32_t keyHash, UAttributeValue& value) const;
    // Stores the value; an unchanged value (all 64 bits, strings excepted) marks nothing and calls
    // nobody. A missing attribute is reported and changes nothing.
    void SetAttribute(SElement* element, uint32_t keyHash, UAttributeValue value);
    bool GetFlag(const SElement* element, uint16_t mask) const { return element->m_Flags & mask; }
    void SetFlag(SElement* element, uint16_t mask, bool on);
    // Depth-first successor; null at the end.
    static SElement* GetNext(const SElement* element);
    static SElement* GetNextElement(const SElement* element) { return GetNext(element); }
    // A direct child of parent by name hash; with no parent the root itself or one of its children.
    SElement* FindChild(uint32_t nameHash, const SElement* parent) const;
    static SElement* GetParent(const SElement* element) { return element->m_Parent; }
    void GetChildren(const SElement* parent, CArray<SElement*>& children, bool includeInactive) const;
    static bool IsAncestor(const SElement* ancestor, const SElement* element);
    static int32_t GetLocalTime(const SElement* element) { return element->m_LocalTime; }

    // The frame's time-window test; updates the element's local time.
    bool IsWithinTime(SElement* element, int32_t time);
    void Deactivate(SElement* element);
    void Traverse(SElement* element, int32_t time);
    // Runs the activity walk from the root when the root is active.
    void UpdateActivity(int32_t time);
    // Clears the dirty marks of every element in the list (the list itself stays).
    static void ClearDirty(CArray<SElement*>& dirtyList);

    uint32_t GetElementCount() const { return m_ElementCount; }
    uint32_t GetComponentCount() const { return m_ComponentCount; }
    uint32_t GetTotalAttributeCount() const { return m_AttributeCount; }
    CPresentation& GetPresentation() const { return m_Presentation; }

protected:
    void FireChangeCallbacks(SElement* element, SAttribute* attribute, uint64_t oldValue, uint64_t newValue);
    void MarkDirty(SElement* element, const char* lockMessage);

    CPresentation& m_Presentation;
    SElement* m_Root = nullptr;      // the pool's start
    uint8_t* m_ElementPool = nullptr;
    uint64_t m_PoolSize = 0;
    uint32_t m_ElementCount = 0;
    uint32_t m_ComponentCount = 0;
    uint32_t m_AttributeCount = 0;
    CCallbackRegistry<const SElement*, TAttributeChangeCallback> m_ChangeCallbacks{"AttributeChangeList",
                                                                                   "AttributeCallbackList"};
    // Blocks made by cloning, each {next, size, record...}; freed with the manager.
    struct SCloneBlock {
        SCloneBlock* m_Next;
        uint64_t m_Size;
    };
    SCloneBlock* m_CloneHead = nullptr;
    SCloneBlock* m_CloneTail = nullptr;
};

}  // namespace Praxa
