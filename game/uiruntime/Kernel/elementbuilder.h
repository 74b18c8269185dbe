// uiruntime/Kernel/elementbuilder.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/componentmanager.h"

namespace Praxa {

// The loader's side of the element manager: one pool reserved from the file's counts, then
// elements, components and attributes added in file order. Every addition is checked against
// the reserved limits before it writes.
class CElementBuilder : public CComponentManager {
public:
    using CComponentManager::CComponentManager;

    // Once; false when reserved before, when the sizes overflow or when memory is out.
    [[nodiscard]] bool Reserve(uint32_t elementLimit, uint32_t componentLimit, uint32_t attributeLimit);
    // The new element (the first one is the root); null (reported) past the reserved limits.
    // A type of 9 or more is reported and stored as ELEMENTTYPE_UNKNOWN.
    SElement* AddElement(SElement* parent, uint32_t nameHash, uint32_t association, bool active, uint8_t type);
    SElement* AddComponent(SElement* parent, uint32_t nameHash, uint32_t association, bool active,
                           uint32_t componentValue);
    // To the last added element; false (reported) when locked, past a limit, the element's
    // 256th attribute, or a key that is marked dirty or out of range.
    [[nodiscard]] bool AddAttribute(SAttributeKey key, UAttributeValue value);

    // Copies a whole subtree (sources[0] its top, the rest below it) into run-time blocks and
    // appends the copies, in order, to clones. The top copy goes under parent (or the source's
    // own parent) and takes nameHash when that is not 0. Copies start clean: not dirty, not yet
    // active, no callbacks. False (nothing attached) when the sources are no subtree or memory is out.
    [[nodiscard]] bool CloneElements(const CArray<SElement*>& sources, CArray<SElement*>& clones, uint32_t nameHash,
                                     SElement* parent);

    uint64_t GetPoolSize() const { return m_PoolSize; }
    uint32_t GetElementLimit() const { return m_ElementLimit; }
    uint32_t GetComponentLimit() const { return m_ComponentLimit; }
    uint32_t GetAttributeLimit() const { return m_AttributeLimit; }
    SElement* GetCurrentEntry() const { return m_CurrentEntry; }

private:
    SElement* AddRecord(SElement* parent, uint32_t nameHash, uint32_t association, bool active, uint64_t recordSize);
    void AppendChild(SElement* parent, SElement* child);

    SElement* m_CurrentEntry = nullptr;
    uint8_t* m_PoolCursor = nullptr;
    uint32_t m_ElementLimit = 0;
    uint32_t m_ComponentLimit = 0;
    uint32_t m_AttributeLimit = 0;
    // Pool records in ascending address order with the last child added to each, so appending
    // a child costs a binary search instead of a walk along a long sibling list.
    CArray<SElement*> m_Records{"Mgr:ElementRecords"};
    CArray<SElement*> m_LastChild{"Mgr:ElementLastChild"};
    SElement* m_LastParent = nullptr;
    SElement** m_LastParentSlot = nullptr;
};

}  // namespace Praxa
