// uiruntime/Kernel/slidemanager.h
#pragma once
#include <cstdint>
#include <cstring>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/element.h"

namespace Praxa {

class CPresentation;
class CSlideClones;

// One slide of a component: its name, timing and the first of its packed element records.
struct SSlideEntry {
    static constexpr uint32_t FLAG_REPETITIONS = 0x03;
    static constexpr uint32_t FLAG_STARTPAUSED = 0x04;
    static constexpr uint32_t FLAG_PINGPONG = 0x08;
    static constexpr uint32_t FLAG_PLAYTHROUGH = 0x10;
    static constexpr uint32_t RECORDCOUNT_SHIFT = 5;

    char m_Name[16];
    uint32_t m_Flags;  // bits 0-4 as above, bits 5-31 the number of element records
    int32_t m_StartTime;
    int32_t m_EndTime;
    uint8_t* m_FirstElement;

    uint32_t GetRecordCount() const { return m_Flags >> RECORDCOUNT_SHIFT; }
};

// The 16-byte head of a packed element record; attributes (16 bytes each) and actions (2 bytes
// each, padded to an even count) follow it.
struct SSlideElementHeader {
    static constexpr uint16_t ACTIVE_BIT = 0x8000;
    static constexpr uint16_t COUNT_MASK = 0x7FFF;

    SElement* m_Element;
    uint16_t m_AttributeCount;
    uint16_t m_ActionCount;  // bit 15: active on this slide
    uint32_t m_Unused;

    uint64_t RecordBytes() const {
        const uint64_t actions = m_ActionCount & COUNT_MASK;
        return sizeof(SSlideElementHeader) + 16 * uint64_t(m_AttributeCount & COUNT_MASK) + 2 * ((actions + 1) & ~uint64_t(1));
    }
};
static_assert(sizeof(SSlideElementHeader) == 16);

// All slides of a presentation in one pool, and their execution on component changes.
class CSlideManager {
public:
    explicit CSlideManager(CPresentation& presentation);
    CSlideManager(const CSlideManager&) = delete;
    CSlideManager& operator=(const CSlideManager&) = delete;
    virtual ~CSlideManager();

    // Refreshes the dynamic start keys of the tracks the slide switches on; the slide's record count.
    uint32_t InitializeDynamicKeys(uint32_t slideIndex);
    // Sets the component's timing from the slide and applies its element records.
    void ExecuteSlide(SElement* element, uint32_t slideIndex);
    // The slide's index relative to firstSlide, or slideCount when no slide has that name.
    uint32_t FindSlide(uint32_t nameHash, uint32_t firstSlide, uint32_t slideCount) const;
    // Null (reported) outside the slides.
    const SSlideEntry* GetSlideEntry(uint32_t firstSlide, uint32_t index) const;
    uint32_t GetSlideCount() const { return m_SlideCount; }
    uint32_t GetRecordCount() const { return m_ElementCount; }
    const CSlideClones& GetSlideClones() const { return *m_Clones; }

    // Calls visit(header, body) for each element record of a slide, never past the pool; the body
    // (attributes, then actions) is only 4-byte aligned, so read it with memcpy.
    template <class TVisit>
    void VisitRecords(const SSlideEntry& slide, TVisit&& visit) const;
    static constexpr uint16_t ACTION_ON = 0x1;
    static constexpr uint16_t ACTION_ANIMATION = 0x2;

protected:
    // Applies one element record; animation actions of a record copy are relative to the
    // target's first track.
    void ApplyRecord(const SSlideElementHeader& header, const uint8_t* body);

    CPresentation& m_Presentation;
    CSlideClones* m_Clones;
    uint8_t* m_Pool = nullptr;
    uint64_t m_PoolSize = 0;
    uint32_t m_SlideCount = 0;
    uint32_t m_ElementCount = 0;
    uint32_t m_AttributeCount = 0;
    uint32_t m_ActionCount = 0;
};

// The loader's side: one pool reserved from the file's limits, then slides and their records in order.
class CSlideBuilder : public CSlideManager {
public:
    using CSlideManager::CSlideManager;

    // Once; each limit but the element limit must stay below 65535. False when refused.
    [[nodiscard]] bool Reserve(uint32_t slideLimit, uint32_t elementLimit, uint32_t attributeLimit, uint32_t actionLimit,
                               uint32_t paddingLimit);
    // A slide of the component; its slides must follow each other. False (reported) when refused.
    [[nodiscard]] bool AddSlide(SElement* component, const char* name, uint32_t flags, int32_t startTime, int32_t endTime);
    [[nodiscard]] bool AddSlideElement(SElement* element, bool active);
    [[nodiscard]] bool AddSlideAttribute(SAttributeKey key, UAttributeValue value);
    // index: a track index (isAnimation) or a logic action index, below 2^14.
    [[nodiscard]] bool AddSlideAnimAction(bool isAnimation, uint32_t index, bool switchOn);
    // Lets the slides reach the clones: a cloned component gets its own copy of each of its
    // slides, and the other slides that mention a source get records for its copy. clones[i]
    // is the copy of sources[i]. False when memory is out.
    [[nodiscard]] bool CloneSlides(const CArray<SElement*>& sources, const CArray<SElement*>& clones);

    uint32_t GetSlideLimit() const { return m_SlideLimit; }
    uint32_t GetRemainingPadding() const { return m_PaddingLimit - m_PaddingUsed; }

private:
    bool HasRoom(uint64_t bytes) const { return m_Pool && uint64_t(m_Pool + m_PoolSize - m_Cursor) >= bytes; }
    bool AddPadding();
    // Element records are only 4-byte aligned: their heads are copied in and out.
    SSlideElementHeader LoadCurrent() const;
    void StoreCurrent(const SSlideElementHeader& header);

    uint8_t* m_CurrentElement = nullptr;
    uint8_t* m_Cursor = nullptr;
    uint32_t m_SlideLimit = 0;
    uint32_t m_ElementLimit = 0;
    uint32_t m_AttributeLimit = 0;
    uint32_t m_ActionLimit = 0;
    uint32_t m_PaddingLimit = 0;
    uint32_t m_PaddingUsed = 0;
};

template <class TVisit>
void CSlideManager::VisitRecords(const SSlideEntry& slide, TVisit&& visit) const {
    const uint8_t* end = m_Pool + m_PoolSize;
    const uint8_t* record = slide.m_FirstElement;
    for (uint32_t r = 0; r < slide.GetRecordCount(); ++r) {
        if (!record || uint64_t(end - record) < sizeof(SSlideElementHeader)) return;
        SSlideElementHeader header;
        std::memcpy(&header, record, sizeof header);
        if (uint64_t(end - record) < header.RecordBytes()) return;
        visit(header, record + sizeof header);
        record += header.RecordBytes();
    }
}

}  // namespace Praxa
