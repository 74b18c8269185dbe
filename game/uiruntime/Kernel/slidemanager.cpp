#include "uiruntime/Kernel/slidemanager.h"

#include <algorithm>
#include <cstring>

#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

namespace {
constexpr uint32_t kMaxUint16 = 0xFFFF;
constexpr uint64_t kAttributeBytes = 16;
constexpr uint64_t kActionBytes = 2;

}  // namespace

CSlideManager::~CSlideManager() { AK_FREE(m_Pool, m_PoolSize); }

const SSlideEntry* CSlideManager::GetSlideEntry(uint32_t firstSlide, uint32_t index) const {
    const uint64_t slide = uint64_t(firstSlide) + index;
    if (!AK_CHECK(slide < m_SlideCount, "inIndex < m_SlideCount")) return nullptr;
    return reinterpret_cast<const SSlideEntry*>(m_Pool) + slide;
}

uint32_t CSlideManager::InitializeDynamicKeys(uint32_t slideIndex) {
    const SSlideEntry* slide = GetSlideEntry(slideIndex, 0);
    if (!slide) return 0;
    CAnimationManager& animation = m_Presentation.GetAnimationManager();
    VisitRecords(*slide, [&](const SSlideElementHeader& header, const uint8_t* body) {
        const uint32_t attributes = header.m_AttributeCount & SSlideElementHeader::COUNT_MASK;
        const uint32_t actions = header.m_ActionCount & SSlideElementHeader::COUNT_MASK;
        for (uint32_t a = 0; a < actions; ++a) {
            uint16_t action;
            std::memcpy(&action, body + kAttributeBytes * attributes + kActionBytes * a, sizeof action);
            if ((action & (ACTION_ON | ACTION_ANIMATION)) == (ACTION_ON | ACTION_ANIMATION))
                animation.UpdateDynamicKey(action >> 2);
        }
    });
    return slide->GetRecordCount();
}

void CSlideManager::ExecuteSlide(SElement* element, uint32_t slideIndex) {
    const SSlideEntry* slide = GetSlideEntry(slideIndex, 0);
    if (!slide) return;
    // Clones run only their own copies of the slides, which this presentation does not make.
    if (element->m_Flags & ELEMENTFLAG_CLONE) return;
    CComponentManager& components = m_Presentation.GetComponentManager();
    const int64_t duration = int64_t(slide->m_EndTime) - slide->m_StartTime;
    components.SetTimePolicy(element, int32_t(std::clamp<int64_t>(duration, 0, INT32_MAX)),
                             int32_t(slide->m_Flags & SSlideEntry::FLAG_REPETITIONS),
                             slide->m_Flags & SSlideEntry::FLAG_PINGPONG, slide->m_Flags & SSlideEntry::FLAG_PLAYTHROUGH);
    components.SetPaused(element, slide->m_Flags & SSlideEntry::FLAG_STARTPAUSED);

    CAnimationManager& animation = m_Presentation.GetAnimationManager();
    CLogicManager& logic = m_Presentation.GetLogicManager();
    VisitRecords(*slide, [&](const SSlideElementHeader& header, const uint8_t* body) {
        SElement* target = header.m_Element;
        components.SetFlag(target, ELEMENTFLAG_ACTIVE, header.m_ActionCount & SSlideElementHeader::ACTIVE_BIT);
        const uint32_t attributes = header.m_AttributeCount & SSlideElementHeader::COUNT_MASK;
        for (uint32_t a = 0; a < attributes; ++a) {
            SAttribute attribute;
            std::memcpy(&attribute, body + kAttributeBytes * a, sizeof attribute);
            components.SetAttribute(target, uint32_t(attribute.m_Key.m_Hash), attribute.m_Value);
        }
        const uint32_t actions = header.m_ActionCount & SSlideElementHeader::COUNT_MASK;
        for (uint32_t a = 0; a < actions; ++a) {
            uint16_t action;
            std::memcpy(&action, body + kAttributeBytes * attributes + kActionBytes * a, sizeof action);
            if (action & ACTION_ANIMATION)
                animation.SetActive(target, action >> 2, action & ACTION_ON);
            else
                logic.SetActive(target, action >> 2, action & ACTION_ON);
        }
    });
}

uint32_t CSlideManager::FindSlide(uint32_t nameHash, uint32_t firstSlide, uint32_t slideCount) const {
    for (uint32_t i = 0; i < slideCount && uint64_t(firstSlide) + i < m_SlideCount; ++i) {
        const SSlideEntry& slide = reinterpret_cast<const SSlideEntry*>(m_Pool)[firstSlide + i];
        char name[sizeof slide.m_Name + 1] = {};
        std::memcpy(name, slide.m_Name, sizeof slide.m_Name);
        if (HashName(name) == nameHash) return i;
    }
    return slideCount;
}

bool CSlideBuilder::Reserve(uint32_t slideLimit, uint32_t elementLimit, uint32_t attributeLimit, uint32_t actionLimit,
                            uint32_t paddingLimit) {
    if (!AK_CHECK(slideLimit < kMaxUint16 && attributeLimit < kMaxUint16 && actionLimit < kMaxUint16 &&
                      paddingLimit < kMaxUint16,
                  "inSlideLimit < AKMAX_UINT16 && inAttributeLimit < AKMAX_UINT16 && inAnimActionLimit < AKMAX_UINT16 && "
                  "inPadding < AKMAX_UINT16"))
        return false;
    if (!AK_CHECK(!m_Pool, "!m_Slides")) return false;
    const uint64_t size = uint64_t(slideLimit) * sizeof(SSlideEntry) + 16 * uint64_t(elementLimit) +
                          kAttributeBytes * attributeLimit + kActionBytes * actionLimit + kActionBytes * paddingLimit;
    if (size == 0) return true;
    if (size > SIZE_MAX) return false;
    m_Pool = static_cast<uint8_t*>(AK_ALLOC(size_t(size), "Mgr:Slides"));
    if (!m_Pool) return false;
    std::memset(m_Pool, 0, size_t(size));
    m_PoolSize = size;
    m_Cursor = m_Pool + uint64_t(slideLimit) * sizeof(SSlideEntry);
    m_SlideLimit = slideLimit;
    m_ElementLimit = elementLimit;
    m_AttributeLimit = attributeLimit;
    m_ActionLimit = actionLimit;
    m_PaddingLimit = paddingLimit;
    return true;
}

SSlideElementHeader CSlideBuilder::LoadCurrent() const {
    SSlideElementHeader header;
    std::memcpy(&header, m_CurrentElement, sizeof header);
    return header;
}

void CSlideBuilder::StoreCurrent(const SSlideElementHeader& header) { std::memcpy(m_CurrentElement, &header, sizeof header); }

bool CSlideBuilder::AddPadding() {
    if (!m_CurrentElement || !(LoadCurrent().m_ActionCount & 1)) return true;
    if (!AK_CHECK(m_PaddingUsed < m_PaddingLimit, "m_Padding > 0")) return false;
    if (!AK_CHECK(HasRoom(kActionBytes), "slide pool full")) return false;
    ++m_PaddingUsed;
    m_Cursor += kActionBytes;
    return true;
}

bool CSlideBuilder::AddSlide(SElement* element, const char* name, uint32_t flags, int32_t startTime, int32_t endTime) {
    if (!AK_CHECK(m_SlideCount < m_SlideLimit, "m_SlideCount < m_SlideLimit")) return false;
    SComponentPart* component = m_Presentation.GetComponentManager().GetComponent(element);
    if (!component) return false;
    // A component's slides are addressed as first + index, so they must follow each other.
    if (!AK_CHECK(component->m_SlideCount == 0 || uint32_t(component->m_FirstSlide) + component->m_SlideCount == m_SlideCount,
                  "the slides of a component must follow each other"))
        return false;
    if (!AK_CHECK(component->m_SlideCount < 0xFF, "a component holds at most 255 slides")) return false;
    if (!AddPadding()) return false;
    if (component->m_SlideCount == 0) component->m_FirstSlide = uint16_t(m_SlideCount);
    ++component->m_SlideCount;
    m_CurrentElement = nullptr;
    SSlideEntry& slide = reinterpret_cast<SSlideEntry*>(m_Pool)[m_SlideCount++];
    std::memset(&slide, 0, sizeof slide);
    if (name) std::memcpy(slide.m_Name, name, strnlen(name, sizeof slide.m_Name));  // 16 characters, not terminated
    slide.m_Flags = flags & 0x1F;
    slide.m_StartTime = startTime;
    slide.m_EndTime = endTime;
    slide.m_FirstElement = m_Cursor;
    return true;
}

bool CSlideBuilder::AddSlideElement(SElement* element, bool active) {
    if (!AK_CHECK(m_ElementCount < m_ElementLimit, "m_ElementCount < m_ElementLimit")) return false;
    if (!AK_CHECK(m_SlideCount > 0, "m_SlideCount > 0")) return false;
    if (!AK_CHECK(element, "a slide element record needs its element")) return false;
    if (!AddPadding()) return false;
    if (!AK_CHECK(HasRoom(sizeof(SSlideElementHeader)), "slide pool full")) return false;
    SSlideEntry& slide = reinterpret_cast<SSlideEntry*>(m_Pool)[m_SlideCount - 1];
    slide.m_Flags += 1u << SSlideEntry::RECORDCOUNT_SHIFT;
    m_CurrentElement = m_Cursor;
    StoreCurrent(SSlideElementHeader{element, 0, uint16_t(active ? SSlideElementHeader::ACTIVE_BIT : 0), 0});
    m_Cursor += sizeof(SSlideElementHeader);
    ++m_ElementCount;
    return true;
}

bool CSlideBuilder::AddSlideAttribute(SAttributeKey key, UAttributeValue value) {
    if (!AK_CHECK(key.m_Hash < ak_maxbits(AK_ATTRIBUTEKEYBITS, true), "inKey.m_Hash < ak_maxbits( AK_ATTRIBUTEKEYBITS, true )"))
        return false;
    if (!AK_CHECK(key.m_Dirty == 0, "inKey.m_Dirty == false")) return false;
    if (!AK_CHECK(m_AttributeCount < m_AttributeLimit, "m_AttributeCount < m_AttributeLimit")) return false;
    if (!AK_CHECK(m_CurrentElement, "m_CurrentElement")) return false;
    SSlideElementHeader header = LoadCurrent();
    if (!AK_CHECK((header.m_ActionCount & SSlideElementHeader::COUNT_MASK) == 0, "m_CurrentElement->m_AnimActionCount == 0"))
        return false;
    if (!AK_CHECK(header.m_AttributeCount < SSlideElementHeader::COUNT_MASK, "attribute count field full")) return false;
    if (!AK_CHECK((reinterpret_cast<uintptr_t>(m_Cursor) & 3) == 0, "( reinterpret_cast<uintptr_t>( m_PoolCursor ) & 3 ) == 0"))
        return false;
    if (!AK_CHECK(HasRoom(kAttributeBytes), "slide pool full")) return false;
    const SAttribute attribute{key, value};
    std::memcpy(m_Cursor, &attribute, sizeof attribute);
    m_Cursor += kAttributeBytes;
    ++header.m_AttributeCount;
    StoreCurrent(header);
    ++m_AttributeCount;
    return true;
}

bool CSlideBuilder::AddSlideAnimAction(bool isAnimation, uint32_t index, bool switchOn) {
    if (!AK_CHECK(m_ActionCount < m_ActionLimit, "m_AnimActionCount < m_AnimActionLimit")) return false;
    if (!AK_CHECK(m_CurrentElement, "m_CurrentElement")) return false;
    if (!AK_CHECK(index < (1u << 14), "an action index has 14 bits")) return false;
    SSlideElementHeader header = LoadCurrent();
    if (!AK_CHECK((header.m_ActionCount & SSlideElementHeader::COUNT_MASK) < SSlideElementHeader::COUNT_MASK,
                  "action count field full"))
        return false;
    if (!AK_CHECK(HasRoom(kActionBytes), "slide pool full")) return false;
    const uint16_t action = uint16_t((switchOn ? ACTION_ON : 0) | (isAnimation ? ACTION_ANIMATION : 0) | (index << 2));
    std::memcpy(m_Cursor, &action, sizeof action);
    m_Cursor += kActionBytes;
    ++header.m_ActionCount;
    StoreCurrent(header);
    ++m_ActionCount;
    return true;
}

}  // namespace Praxa
