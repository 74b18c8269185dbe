#include "uiruntime/Kernel/elementbuilder.h"

#include <algorithm>
#include <cstring>

#include "uiruntime/Kernel/elementremap.h"
#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

bool CElementBuilder::Reserve(uint32_t elementLimit, uint32_t componentLimit, uint32_t attributeLimit) {
    if (!AK_CHECK(!m_ElementPool, "")) return false;
    // At most 2^32 records of at most 88 bytes each: the sum cannot overflow 64 bits.
    const uint64_t size = uint64_t(elementLimit) * kElementRecordSize + uint64_t(componentLimit) * kComponentRecordSize +
                          uint64_t(attributeLimit) * kAttributeRecordSize;
    if (size == 0 || size > SIZE_MAX) return false;
    auto* pool = static_cast<uint8_t*>(AK_ALLOC(size_t(size), "Mgr:Elements"));
    if (!pool) return false;
    const uint64_t records = uint64_t(elementLimit) + componentLimit;
    if (!m_Records.Reserve(records) || !m_LastChild.Reserve(records)) {
        AK_FREE(pool, size_t(size));
        return false;
    }
    m_ElementPool = m_PoolCursor = pool;
    m_PoolSize = size;
    m_Root = reinterpret_cast<SElement*>(pool);
    m_ElementLimit = elementLimit;
    m_ComponentLimit = componentLimit;
    m_AttributeLimit = attributeLimit;
    return true;
}

void CElementBuilder::AppendChild(SElement* parent, SElement* child) {
    child->m_Parent = parent;
    // Siblings usually follow each other in a file: the last parent's slot is tried first.
    SElement** last = nullptr;
    if (parent == m_LastParent) {
        last = m_LastParentSlot;
    } else {
        auto it = std::lower_bound(m_Records.begin(), m_Records.end(), parent);
        if (it != m_Records.end() && *it == parent) last = &m_LastChild[size_t(it - m_Records.begin())];
        m_LastParent = parent;
        m_LastParentSlot = last;
    }
    SElement* tail = last ? *last : nullptr;
    if (!tail) {
        // A parent made outside this pool (a clone): walk its list.
        for (tail = parent->m_Child; tail && tail->m_Sibling; tail = tail->m_Sibling) {}
    }
    if (tail)
        tail->m_Sibling = child;
    else
        parent->m_Child = child;
    if (last) *last = child;
}

SElement* CElementBuilder::AddRecord(SElement* parent, uint32_t nameHash, uint32_t association, bool active,
                                     uint64_t recordSize) {
    if (!AK_CHECK(m_ElementPool, "Reserve comes first")) return nullptr;
    if (!AK_CHECK(uint64_t(m_ElementPool + m_PoolSize - m_PoolCursor) >= recordSize,
                  "m_PoolCursor <= m_ElementPool + GetPoolSize( )"))
        return nullptr;
    auto* element = reinterpret_cast<SElement*>(m_PoolCursor);
    std::memset(static_cast<void*>(element), 0, size_t(recordSize));
    m_PoolCursor += recordSize;
    element->m_NameHash = nameHash;
    element->m_Association = association;
    if (parent) AppendChild(parent, element);
    if (!m_Records.Push(element) || !m_LastChild.Push(nullptr)) return nullptr;  // reserved above: cannot fail
    SetFlag(element, ELEMENTFLAG_ACTIVE, active);
    if (m_CurrentEntry) m_CurrentEntry->m_Flags |= ELEMENTFLAG_ATTRIBUTELOCK;
    m_CurrentEntry = element;
    return element;
}

SElement* CElementBuilder::AddElement(SElement* parent, uint32_t nameHash, uint32_t association, bool active,
                                      uint8_t type) {
    if (!AK_CHECK(m_ElementCount < m_ElementLimit, "m_ElementCount <= m_ElementLimit")) return nullptr;
    SElement* element = AddRecord(parent, nameHash, association, active, kElementRecordSize);
    if (!element) return nullptr;
    element->m_Type = AK_CHECK(type < ELEMENTTYPECOUNT, "inElementType < ELEMENTTYPECOUNT") ? type : uint8_t(ELEMENTTYPE_UNKNOWN);
    ++m_ElementCount;
    return element;
}

SElement* CElementBuilder::AddComponent(SElement* parent, uint32_t nameHash, uint32_t association, bool active,
                                        uint32_t componentValue) {
    if (!AK_CHECK(m_ComponentCount < m_ComponentLimit, "m_ComponentCount <= m_ComponentLimit")) return nullptr;
    SElement* element = AddRecord(parent, nameHash, association, active, kComponentRecordSize);
    if (!element) return nullptr;
    element->m_Type = ELEMENTTYPE_COMPONENT;
    SetFlag(element, ELEMENTFLAG_COMPONENT, true);
    element->GetComponentPart()->m_ComponentValue = componentValue;
    element->GetComponentPart()->m_TimePolicy.Initialize(0, 1, 0);
    ++m_ComponentCount;
    return element;
}

bool CElementBuilder::AddAttribute(SAttributeKey key, UAttributeValue value) {
    SElement* element = m_CurrentEntry;
    if (!AK_CHECK(element && !GetFlag(element, ELEMENTFLAG_ATTRIBUTELOCK),
                  "m_CurrentEntry && !GetFlag( m_CurrentEntry, ELEMENTFLAG_ATTRIBUTELOCK )"))
        return false;
    if (!AK_CHECK(key.m_Hash < (1u << AK_ATTRIBUTEKEYBITS) - 1, "inKey.m_Hash < ak_maxbits( AK_ATTRIBUTEKEYBITS, true )"))
        return false;
    if (!AK_CHECK(key.m_Dirty == 0, "inKey.m_Dirty == false")) return false;
    // The count is a byte: a 256th attribute would wrap it to 0 and lose the element's run.
    if (!AK_CHECK(element->m_AttributeCount < 255, "an element holds at most 255 attributes")) return false;
    if (!AK_CHECK(m_AttributeCount < m_AttributeLimit, "m_AttributeCount <= m_AttributeLimit")) return false;
    if (!AK_CHECK(uint64_t(m_ElementPool + m_PoolSize - m_PoolCursor) >= kAttributeRecordSize,
                  "m_PoolCursor <= m_ElementPool + GetPoolSize( )"))
        return false;
    key.m_Unused = 0;
    SAttribute* attributes = element->GetAttributes();
    const uint32_t count = element->m_AttributeCount;
    // Exported files list an element's attributes in key order: appending is the common case.
    uint32_t position = count;
    if (count > 0 && attributes[count - 1].m_Key.m_Hash >= key.m_Hash)
        position = uint32_t(std::lower_bound(attributes, attributes + count, uint32_t(key.m_Hash),
                                             [](const SAttribute& a, uint32_t hash) { return a.m_Key.m_Hash < hash; }) -
                            attributes);
    if (position < count)
        std::memmove(static_cast<void*>(attributes + position + 1), attributes + position,
                     size_t(count - position) * sizeof(SAttribute));
    attributes[position] = SAttribute{key, value};
    ++element->m_AttributeCount;
    ++m_AttributeCount;
    m_PoolCursor += kAttributeRecordSize;

    const uint32_t hash = uint32_t(key.m_Hash);
    if (hash == AttributeHash::TimeOffset) {
        element->m_Flags |= ELEMENTFLAG_TIMEWINDOW;
        if (value.m_Int32 >= 1) element->m_Flags |= ELEMENTFLAG_HASSTARTTIME;
    } else if (hash == AttributeHash::EndTime) {
        element->m_Flags |= ELEMENTFLAG_TIMEWINDOW;
        if (value.m_Int32 > 9999) element->m_Flags |= ELEMENTFLAG_LATEEND;
    } else if (hash == AttributeHash::IgnoreForRenderSorting && value.m_Int32 == 1) {
        element->m_Flags |= ELEMENTFLAG_IGNORERENDERSORTING;
    }
    return true;
}

bool CElementBuilder::CloneElements(const CArray<SElement*>& sources, CArray<SElement*>& clones, uint32_t nameHash,
                                    SElement* parent) {
    const size_t count = sources.GetCount();
    if (count == 0) return false;
    SElement* top = sources[0];
    // The sources must be the top's whole subtree: a copy linking to an element that was not
    // copied would join the copy to the original tree.
    {
        CElementRemap listed;
        if (!listed.Build(sources, sources)) return false;
        for (size_t i = 0; i < count; ++i) {
            const SElement* source = sources[i];
            const bool inside = i == 0 || (source && IsAncestor(top, source));
            const bool closed = inside && (!source->m_Child || listed.IndexOf(source->m_Child) >= 0) &&
                                (i == 0 || !source->m_Sibling || listed.IndexOf(source->m_Sibling) >= 0);
            if (!AK_CHECK(closed, "clone sources must form one whole subtree")) return false;
        }
    }
    if (!parent) parent = top->m_Parent;
    if (!AK_CHECK(parent, "a clone needs a parent")) return false;

    // Make every copy first; nothing is attached until all blocks exist.
    SCloneBlock* head = nullptr;
    SCloneBlock* tail = nullptr;
    const size_t firstClone = clones.GetCount();
    bool ok = clones.Reserve(firstClone + count);
    CStringManager& strings = m_Presentation.GetStringManager();
    for (size_t i = 0; ok && i < count; ++i) {
        const SElement* source = sources[i];
        const uint64_t recordSize = source->GetRecordSize();
        const uint64_t blockSize = sizeof(SCloneBlock) + recordSize;
        auto* block = static_cast<SCloneBlock*>(AK_ALLOC(size_t(blockSize), "UINT8[]"));
        if (!block) {
            ok = false;
            break;
        }
        block->m_Next = nullptr;
        block->m_Size = blockSize;
        (tail ? tail->m_Next : head) = block;
        tail = block;
        auto* copy = reinterpret_cast<SElement*>(block + 1);
        std::memcpy(static_cast<void*>(copy), source, size_t(recordSize));
        constexpr uint16_t kFreshFlags = ELEMENTFLAG_DIRTY | ELEMENTFLAG_GLOBALACTIVE | ELEMENTFLAG_ENDED |
                                         ELEMENTFLAG_CHANGECALLBACKS | ELEMENTFLAG_EVENTCALLBACKS |
                                         ELEMENTFLAG_SCRIPTLOADED | ELEMENTFLAG_SCRIPTINITIALIZE;
        copy->m_Flags = uint16_t((copy->m_Flags & ~kFreshFlags) | ELEMENTFLAG_CLONE);
        copy->m_ScriptIndex = 0;
        if (copy->m_Type >= ELEMENTTYPECOUNT) copy->m_Type = ELEMENTTYPE_UNKNOWN;
        SAttribute* attributes = copy->GetAttributes();
        for (uint32_t a = 0; a < copy->m_AttributeCount; ++a) {
            attributes[a].m_Key.m_Dirty = 0;
            if (attributes[a].m_Key.m_Type != ATTRIBUTETYPE_STRING) continue;
            // A copy edits its own text: the source's string must not change with it.
            const CString* text = attributes[a].m_Value.m_String;
            CString* own = strings.CloneString(text ? *text : CString());
            if (!own) {
                ok = false;
                break;
            }
            attributes[a].m_Value.m_String = own;
        }
        (void)clones.Push(copy);  // reserved above
    }
    if (!ok) {
        for (SCloneBlock* block = head; block;) {
            SCloneBlock* next = block->m_Next;
            AK_FREE(block, block->m_Size);
            block = next;
        }
        while (clones.GetCount() > firstClone) clones.Remove(clones.GetCount() - 1);
        return false;
    }

    CArray<SElement*> copies("CloneCopies");
    CElementRemap remap;
    if (!copies.Reserve(count)) return false;
    for (size_t i = 0; i < count; ++i) (void)copies.Push(clones[firstClone + i]);
    if (!remap.Build(sources, copies)) return false;
    for (size_t i = 0; i < count; ++i) {
        SElement* copy = copies[i];
        copy->m_Parent = remap.Map(copy->m_Parent);
        copy->m_Child = remap.Map(copy->m_Child);
        copy->m_Sibling = remap.Map(copy->m_Sibling);
    }
    SElement* topCopy = copies[0];
    topCopy->m_Sibling = nullptr;
    topCopy->m_Parent = nullptr;
    if (nameHash != 0) topCopy->m_NameHash = nameHash;
    AppendChild(parent, topCopy);
    (m_CloneTail ? m_CloneTail->m_Next : m_CloneHead) = head;
    m_CloneTail = tail;
    return true;
}

}  // namespace Praxa
