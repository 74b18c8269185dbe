// uiruntime/Kernel/slideclones.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/slidemanager.h"

namespace Praxa {

// A copy of one packed element record of a slide, retargeted to a clone; its animation action
// indices are relative to the target's first track.
struct SSlideRecordCopy {
    SSlideRecordCopy* m_Next;
    uint64_t m_Size;  // of the whole block
    const uint8_t* Record() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// The slide records a clone brings to one slide: an owned clone (of a cloned component) with
// its own copy of the slide, or an ownerless one that adds records for cloned elements to a
// slide that stays the source's.
struct SSlideClone {
    SSlideClone* m_Next;  // overflow chain only
    uint64_t m_Size;      // sizeof(SSlideClone), plus sizeof(SSlideEntry) with its own slide copy
    uint32_t m_SlideIndex;
    SElement* m_Owner;    // the cloned component, or null
    const SSlideEntry* m_Slide;
    SSlideRecordCopy* m_FirstCopy;

    bool HasOwnSlide() const { return m_Size == sizeof(SSlideClone) + sizeof(SSlideEntry); }
};

// The clone records of one slide: pages of 100 for the first 3000 owned and 5000 ownerless
// records, then a chain.
class CSlideCloneEntry {
public:
    static constexpr uint32_t PAGE_SIZE = 100;
    static constexpr uint32_t MAX_CLONES = 3000;
    static constexpr uint32_t MAX_OWNERLESS_CLONES = 5000;

    CSlideCloneEntry() = default;
    CSlideCloneEntry(const CSlideCloneEntry&) = delete;
    CSlideCloneEntry& operator=(const CSlideCloneEntry&) = delete;
    ~CSlideCloneEntry();

    // Takes over the record's copies (and copies its own slide record); false when memory is out.
    [[nodiscard]] bool AddSlideClone(const SSlideClone& clone);
    [[nodiscard]] bool AddOwnerlessSlideClone(const SSlideClone& clone);
    uint32_t GetNumSlideClones() const { return m_Owned.m_Count; }
    uint32_t GetNumOwnerlessSlideClones() const { return m_Ownerless.m_Count; }
    // Null when i is not below the count.
    const SSlideClone* GetSlideClone(uint32_t i) const { return m_Owned.Get(i, MAX_CLONES); }
    const SSlideClone* GetOwnerlessSlideClone(uint32_t i) const { return m_Ownerless.Get(i, MAX_OWNERLESS_CLONES); }

private:
    struct SList {
        SSlideClone* m_Pages[MAX_OWNERLESS_CLONES / PAGE_SIZE] = {};
        SSlideClone* m_OverflowHead = nullptr;
        SSlideClone* m_OverflowTail = nullptr;
        uint32_t m_Count = 0;
        const SSlideClone* Get(uint32_t i, uint32_t max) const;
        bool Add(const SSlideClone& clone, uint32_t max, const char* warning);
        void Release(uint32_t max);
    };
    SList m_Owned;
    SList m_Ownerless;
};

// The clone records of every slide of a presentation, by slide index.
class CSlideClones {
public:
    CSlideClones() = default;
    CSlideClones(const CSlideClones&) = delete;
    CSlideClones& operator=(const CSlideClones&) = delete;
    ~CSlideClones();

    void Reserve(uint32_t slideLimit) { m_SlideLimit = slideLimit; }
    // An index at or past the limit is reported and adds nothing.
    [[nodiscard]] bool AddClone(uint32_t slideIndex, const SSlideClone& clone);
    [[nodiscard]] bool AddOwnerlessClone(uint32_t slideIndex, const SSlideClone& clone);
    uint32_t GetNumSlideClones(uint32_t slideIndex) const;
    uint32_t GetNumOwnerlessSlideClones(uint32_t slideIndex) const;
    const SSlideClone* GetSlideClone(uint32_t slideIndex, uint32_t i) const;
    const SSlideClone* GetOwnerlessSlideClone(uint32_t slideIndex, uint32_t i) const;
    // The owned record of a cloned component for a slide, or null.
    const SSlideClone* FindOwnedClone(uint32_t slideIndex, const SElement* owner) const;

    static void FreeCopies(SSlideRecordCopy* first);

private:
    // Entries are made for a slide when its first clone record arrives.
    CSlideCloneEntry* Entry(uint32_t slideIndex, bool create);

    CArray<CSlideCloneEntry*> m_Entries{"Mgr:CSlideClones::SlideEntries"};
    uint32_t m_SlideLimit = 0;
};

}  // namespace Praxa
