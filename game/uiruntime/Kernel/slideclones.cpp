// uiruntime/Kernel/slideclones.cpp
#include "uiruntime/Kernel/slideclones.h"

#include <cstring>

namespace Praxa {

void CSlideClones::FreeCopies(SSlideRecordCopy* first) {
    while (first) {
        SSlideRecordCopy* next = first->m_Next;
        AK_FREE(first, first->m_Size);
        first = next;
    }
}

const SSlideClone* CSlideCloneEntry::SList::Get(uint32_t i, uint32_t max) const {
    if (i >= m_Count) return nullptr;
    if (i < max) return &m_Pages[i / PAGE_SIZE][i % PAGE_SIZE];
    const SSlideClone* clone = m_OverflowHead;
    for (uint32_t step = max; clone && step < i; ++step) clone = clone->m_Next;
    AK_CHECK(clone, "clone");
    return clone;
}

bool CSlideCloneEntry::SList::Add(const SSlideClone& clone, uint32_t max, const char* warning) {
    SSlideClone* slot = nullptr;
    if (m_Count < max) {
        SSlideClone*& page = m_Pages[m_Count / PAGE_SIZE];
        if (m_Count % PAGE_SIZE == 0) {
            if (!AK_CHECK(page == nullptr, "m_SlideClones[page] == nullptr")) return false;
            page = static_cast<SSlideClone*>(AK_ALLOC(sizeof(SSlideClone) * PAGE_SIZE, "SSlideClone[]"));
            if (!page) return false;
        }
        slot = &page[m_Count % PAGE_SIZE];
    } else {
        Log(LOGLEVEL_WARNING, "%s", warning);
        slot = AK_NEW(SSlideClone);
        if (!slot) return false;
        (m_OverflowTail ? m_OverflowTail->m_Next : m_OverflowHead) = slot;
        m_OverflowTail = slot;
    }
    SSlideEntry* ownSlide = nullptr;
    if (clone.HasOwnSlide()) {
        ownSlide = AK_NEW(SSlideEntry);
        if (ownSlide && clone.m_Slide) *ownSlide = *clone.m_Slide;
    }
    *slot = clone;
    slot->m_Next = nullptr;
    if (clone.HasOwnSlide()) slot->m_Slide = ownSlide;
    ++m_Count;
    return true;
}

void CSlideCloneEntry::SList::Release(uint32_t max) {
    auto release = [](SSlideClone& clone) {
        if (clone.HasOwnSlide()) AkDelete(const_cast<SSlideEntry*>(clone.m_Slide));
        CSlideClones::FreeCopies(clone.m_FirstCopy);
    };
    for (uint32_t i = 0; i < m_Count && i < max; ++i) release(m_Pages[i / PAGE_SIZE][i % PAGE_SIZE]);
    for (SSlideClone*& page : m_Pages) {
        AK_FREE(page, page ? sizeof(SSlideClone) * PAGE_SIZE : 0);
        page = nullptr;
    }
    while (m_OverflowHead) {
        SSlideClone* next = m_OverflowHead->m_Next;
        release(*m_OverflowHead);
        AkDelete(m_OverflowHead);
        m_OverflowHead = next;
    }
    m_OverflowTail = nullptr;
    m_Count = 0;
}

CSlideCloneEntry::~CSlideCloneEntry() {
    m_Owned.Release(MAX_CLONES);
    m_Ownerless.Release(MAX_OWNERLESS_CLONES);
}

bool CSlideCloneEntry::AddSlideClone(const SSlideClone& clone) {
    if (!AK_CHECK(clone.m_Owner, "clone.m_Owner")) return false;
    return m_Owned.Add(clone, MAX_CLONES, "Too many slide clones. Tune MAX_CLONES.");
}

bool CSlideCloneEntry::AddOwnerlessSlideClone(const SSlideClone& clone) {
    if (!AK_CHECK(!clone.m_Owner, "!clone.m_Owner")) return false;
    return m_Ownerless.Add(clone, MAX_OWNERLESS_CLONES, "Too many slide clones. Tune MAX_OWNERLESS_CLONES.");
}

CSlideClones::~CSlideClones() {
    for (CSlideCloneEntry* entry : m_Entries) AkDelete(entry);
    m_Entries.Clear(true);
}

CSlideCloneEntry* CSlideClones::Entry(uint32_t slideIndex, bool create) {
    if (!AK_CHECK(slideIndex < m_SlideLimit, "index < m_SlideLimit")) return nullptr;
    if (m_Entries.GetCount() <= slideIndex) {
        if (!create) return nullptr;
        if (!m_Entries.Reserve(m_SlideLimit)) return nullptr;
        while (m_Entries.GetCount() <= slideIndex) (void)m_Entries.Push(nullptr);
    }
    CSlideCloneEntry*& entry = m_Entries[slideIndex];
    if (!entry && create) entry = AK_NEW(CSlideCloneEntry);
    return entry;
}

bool CSlideClones::AddClone(uint32_t slideIndex, const SSlideClone& clone) {
    CSlideCloneEntry* entry = Entry(slideIndex, true);
    return entry && entry->AddSlideClone(clone);
}

bool CSlideClones::AddOwnerlessClone(uint32_t slideIndex, const SSlideClone& clone) {
    CSlideCloneEntry* entry = Entry(slideIndex, true);
    return entry && entry->AddOwnerlessSlideClone(clone);
}

uint32_t CSlideClones::GetNumSlideClones(uint32_t slideIndex) const {
    const CSlideCloneEntry* entry = const_cast<CSlideClones*>(this)->Entry(slideIndex, false);
    return entry ? entry->GetNumSlideClones() : 0;
}

uint32_t CSlideClones::GetNumOwnerlessSlideClones(uint32_t slideIndex) const {
    const CSlideCloneEntry* entry = const_cast<CSlideClones*>(this)->Entry(slideIndex, false);
    return entry ? entry->GetNumOwnerlessSlideClones() : 0;
}

const SSlideClone* CSlideClones::GetSlideClone(uint32_t slideIndex, uint32_t i) const {
    const CSlideCloneEntry* entry = const_cast<CSlideClones*>(this)->Entry(slideIndex, false);
    return entry ? entry->GetSlideClone(i) : nullptr;
}

const SSlideClone* CSlideClones::GetOwnerlessSlideClone(uint32_t slideIndex, uint32_t i) const {
    const CSlideCloneEntry* entry = const_cast<CSlideClones*>(this)->Entry(slideIndex, false);
    return entry ? entry->GetOwnerlessSlideClone(i) : nullptr;
}

const SSlideClone* CSlideClones::FindOwnedClone(uint32_t slideIndex, const SElement* owner) const {
    const CSlideCloneEntry* entry = const_cast<CSlideClones*>(this)->Entry(slideIndex, false);
    for (uint32_t i = 0; entry && i < entry->GetNumSlideClones(); ++i)
        if (entry->GetSlideClone(i)->m_Owner == owner) return entry->GetSlideClone(i);
    return nullptr;
}

}  // namespace Praxa
