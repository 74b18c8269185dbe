#include "uiruntime/Kernel/slidemanager.h"

#include <algorithm>
#include <cstring>

#include "uiruntime/Kernel/elementremap.h"
#include "uiruntime/Kernel/presentation.h"
#include "uiruntime/Kernel/slideclones.h"

namespace Praxa {

namespace {
constexpr uint32_t kMaxUint16 = 0xFFFF;
constexpr uint64_t kAttributeBytes = 16;
constexpr uint64_t kActionBytes = 2;

}  // namespace

CSlideManager::CSlideManager(CPresentation& presentation)
    : m_Presentation(presentation), m_Clones(AK_NEW(CSlideClones)) {}

CSlideManager::~CSlideManager() {
    AkDelete(m_Clones);
    AK_FREE(m_Pool, m_PoolSize);
}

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

void CSlideManager::ApplyRecord(const SSlideElementHeader& header, const uint8_t* body) {
    CComponentManager& components = m_Presentation.GetComponentManager();
    CAnimationManager& animation = m_Presentation.GetAnimationManager();
    CLogicManager& logic = m_Presentation.GetLogicManager();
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
}

void CSlideManager::ExecuteSlide(SElement* element, uint32_t slideIndex) {
    const SSlideEntry* slide = GetSlideEntry(slideIndex, 0);
    if (!slide || !element) return;
    // A cloned component runs its own copy of the slide; other clones are driven by the
    // slides of their source's component.
    const SSlideClone* owned = nullptr;
    if (element->m_Flags & ELEMENTFLAG_CLONE) {
        owned = m_Clones ? m_Clones->FindOwnedClone(slideIndex, element) : nullptr;
        if (!owned || !owned->m_Slide) return;
        slide = owned->m_Slide;
    }
    CComponentManager& components = m_Presentation.GetComponentManager();
    const int64_t duration = int64_t(slide->m_EndTime) - slide->m_StartTime;
    components.SetTimePolicy(element, int32_t(std::clamp<int64_t>(duration, 0, INT32_MAX)),
                             int32_t(slide->m_Flags & SSlideEntry::FLAG_REPETITIONS),
                             slide->m_Flags & SSlideEntry::FLAG_PINGPONG, slide->m_Flags & SSlideEntry::FLAG_PLAYTHROUGH);
    components.SetPaused(element, slide->m_Flags & SSlideEntry::FLAG_STARTPAUSED);

    auto applyCopies = [this](const SSlideRecordCopy* copy) {
        for (; copy; copy = copy->m_Next) {
            SSlideElementHeader header;
            std::memcpy(&header, copy->Record(), sizeof header);
            ApplyRecord(header, copy->Record() + sizeof header);
        }
    };
    if (owned) {
        applyCopies(owned->m_FirstCopy);
        return;
    }
    VisitRecords(*slide, [this](const SSlideElementHeader& header, const uint8_t* body) { ApplyRecord(header, body); });
    const uint32_t ownerless = m_Clones ? m_Clones->GetNumOwnerlessSlideClones(slideIndex) : 0;
    for (uint32_t i = 0; i < ownerless; ++i) applyCopies(m_Clones->GetOwnerlessSlideClone(slideIndex, i)->m_FirstCopy);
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
    if (m_Clones) m_Clones->Reserve(slideLimit);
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

namespace {
// Copies one record, retargeted to the clones. Animation actions of a retargeted record become
// relative to its source's first track: a clone's tracks are numbered from 0 in its own block.
SSlideRecordCopy* CopyRecord(const SSlideElementHeader& header, const uint8_t* body, const CElementRemap& remap,
                             const CAnimationManager& animation) {
    const uint64_t bytes = header.RecordBytes();
    const uint64_t size = sizeof(SSlideRecordCopy) + bytes;
    auto* copy = static_cast<SSlideRecordCopy*>(AK_ALLOC(size_t(size), "UINT8[]"));
    if (!copy) return nullptr;
    copy->m_Next = nullptr;
    copy->m_Size = size;
    auto* record = reinterpret_cast<uint8_t*>(copy + 1);
    SSlideElementHeader out = header;
    out.m_Element = remap.Map(header.m_Element);
    std::memcpy(record, &out, sizeof out);
    std::memcpy(record + sizeof out, body, size_t(bytes - sizeof out));
    uint32_t firstTrack = 0;
    const bool rebase = out.m_Element != header.m_Element && !(header.m_Element->m_Flags & ELEMENTFLAG_CLONE) &&
                        animation.FindTrackIndex(firstTrack, header.m_Element);
    const uint32_t attributes = header.m_AttributeCount & SSlideElementHeader::COUNT_MASK;
    const uint32_t actions = header.m_ActionCount & SSlideElementHeader::COUNT_MASK;
    for (uint32_t a = 0; rebase && a < actions; ++a) {
        uint8_t* at = record + sizeof out + kAttributeBytes * attributes + kActionBytes * a;
        uint16_t action;
        std::memcpy(&action, at, sizeof action);
        if (!(action & CSlideManager::ACTION_ANIMATION)) continue;
        action = uint16_t((((action >> 2) - firstTrack) << 2) | (action & 3));
        std::memcpy(at, &action, sizeof action);
    }
    return copy;
}
}  // namespace

bool CSlideBuilder::CloneSlides(const CArray<SElement*>& sources, const CArray<SElement*>& clones) {
    if (!AK_CHECK(sources.GetCount() == clones.GetCount(), "sources and clones pair up") || !m_Clones) return false;
    CElementRemap remap;
    if (!remap.Build(sources, clones)) return false;
    CComponentManager& components = m_Presentation.GetComponentManager();
    const CAnimationManager& animation = m_Presentation.GetAnimationManager();
    const SSlideEntry* slides = reinterpret_cast<const SSlideEntry*>(m_Pool);

    // The slide runs of the cloned components, which get owned clones instead.
    CArray<uint64_t> owners{"UINT8[]"};
    for (size_t i = 0; i < sources.GetCount(); ++i) {
        const SComponentPart* part = sources[i]->IsComponent() ? components.GetComponent(sources[i]) : nullptr;
        if (part && part->m_SlideCount && !owners.Push(i)) return false;
    }
    auto ownedSlide = [&](uint32_t s) {
        for (uint64_t i : owners) {
            const SComponentPart* part = components.GetComponent(sources[size_t(i)]);
            if (s >= part->m_FirstSlide && s < uint32_t(part->m_FirstSlide) + part->m_SlideCount) return true;
        }
        return false;
    };
    bool ok = true;
    // Copies of the slide's records; only those that target a source unless all are wanted.
    auto copyRecords = [&](const SSlideEntry& slide, bool all, SSlideRecordCopy*& first) {
        SSlideRecordCopy* last = nullptr;
        VisitRecords(slide, [&](const SSlideElementHeader& header, const uint8_t* body) {
            if (!ok || (!all && remap.IndexOf(header.m_Element) < 0)) return;
            SSlideRecordCopy* copy = CopyRecord(header, body, remap, animation);
            if (!copy) {
                ok = false;
                return;
            }
            (last ? last->m_Next : first) = copy;
            last = copy;
        });
    };
    for (uint32_t s = 0; ok && s < m_SlideCount; ++s) {
        if (ownedSlide(s)) continue;
        SSlideClone clone{nullptr, sizeof(SSlideClone), s, nullptr, &slides[s], nullptr};
        copyRecords(slides[s], false, clone.m_FirstCopy);
        if (clone.m_FirstCopy && (!ok || !m_Clones->AddOwnerlessClone(s, clone))) {
            CSlideClones::FreeCopies(clone.m_FirstCopy);
            ok = false;
        }
    }
    for (uint64_t i : owners) {
        const SComponentPart* part = components.GetComponent(sources[size_t(i)]);
        for (uint32_t s = part->m_FirstSlide; ok && s < uint32_t(part->m_FirstSlide) + part->m_SlideCount; ++s) {
            SSlideEntry copy = slides[s];
            copy.m_FirstElement = nullptr;
            SSlideClone clone{nullptr, sizeof(SSlideClone) + sizeof(SSlideEntry), s, clones[size_t(i)], &copy, nullptr};
            copyRecords(slides[s], true, clone.m_FirstCopy);
            if (!ok || !m_Clones->AddClone(s, clone)) {
                CSlideClones::FreeCopies(clone.m_FirstCopy);
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace Praxa
