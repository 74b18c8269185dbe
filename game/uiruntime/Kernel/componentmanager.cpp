#include "uiruntime/Kernel/componentmanager.h"

#include <algorithm>

#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

SComponentPart* CComponentManager::GetComponent(SElement* element) const {
    if (!AK_CHECK(element && element->IsComponent(), "inElement->m_Flags & ELEMENTFLAG_COMPONENT")) return nullptr;
    return element->GetComponentPart();
}

bool CComponentManager::GotoSlide(SElement* element, uint32_t slideIndex, bool addToExitList) {
    SComponentPart* component = GetComponent(element);
    if (!component) return false;
    if (slideIndex == 0 || slideIndex >= component->m_SlideCount) {
        Log(LOGLEVEL_ERROR, "GotoSlide: Index out of range");
        return false;
    }
    const uint16_t active = ELEMENTFLAG_ACTIVE | ELEMENTFLAG_GLOBALACTIVE;
    if ((element->m_Flags & active) != active) {
        if (slideIndex != component->m_CurrentSlide)
            Log(LOGLEVEL_WARNING, "A slidechange command was queued in '%s' for the inactive element %u. The call will be skipped.",
                m_Presentation.GetName(), element->m_NameHash);
        return false;
    }
    CPresentation::SFrameLists& lists = m_Presentation.GetFrameLists();
    if (addToExitList) (void)lists.m_SlideExit.Push(element);
    // The master slide first, so a slide holds only its differences to it.
    CSlideManager& slides = m_Presentation.GetSlideManager();
    slides.InitializeDynamicKeys(component->m_FirstSlide + slideIndex);
    slides.ExecuteSlide(element, component->m_FirstSlide);
    slides.ExecuteSlide(element, component->m_FirstSlide + slideIndex);
    component->m_PreviousSlide = component->m_CurrentSlide;
    component->m_CurrentSlide = uint8_t(slideIndex);
    component->m_TimePolicy.SetTime(0);
    (void)lists.m_SlideEnter.Push(element);
    return true;
}

bool CComponentManager::GotoSlide(SElement* element, uint32_t slideNameHash) {
    SComponentPart* component = GetComponent(element);
    if (!component) return false;
    const uint32_t number =
        m_Presentation.GetSlideManager().FindSlide(slideNameHash, component->m_FirstSlide, component->m_SlideCount);
    if (number == 0 || number >= component->m_SlideCount) {
        Log(LOGLEVEL_ERROR, "GotoSlide: Name not found (Slidename: (Hash)%u (presentation: '%s'))", slideNameHash,
            m_Presentation.GetName());
        return false;
    }
    if (GotoSlide(element, number, true)) return true;
    Log(LOGLEVEL_ERROR, "GotoSlide: Failed to perform slide change to slide: (Hash)%u (presentation: '%s')", slideNameHash,
        m_Presentation.GetName());
    return false;
}

void CComponentManager::BackSlide(SElement* element) {
    if (SComponentPart* component = GetComponent(element)) GotoSlide(element, component->m_PreviousSlide, true);
}

namespace {
uint32_t ClampSlide(int64_t target, uint32_t slideCount) {
    return uint32_t(std::clamp<int64_t>(target, 1, std::max<int64_t>(1, int64_t(slideCount) - 1)));
}
}  // namespace

void CComponentManager::NextSlide(SElement* element, int32_t step) {
    SComponentPart* component = GetComponent(element);
    if (!component) return;
    const uint32_t target = ClampSlide(int64_t(component->m_CurrentSlide) + step, component->m_SlideCount);
    if (target != component->m_CurrentSlide) GotoSlide(element, target, true);
}

void CComponentManager::PreviousSlide(SElement* element, int32_t step) {
    SComponentPart* component = GetComponent(element);
    if (!component) return;
    const uint32_t target = ClampSlide(int64_t(component->m_CurrentSlide) - step, component->m_SlideCount);
    if (target != component->m_CurrentSlide) GotoSlide(element, target, true);
}

uint32_t CComponentManager::GetSlideCount(SElement* element) const {
    const SComponentPart* component = GetComponent(element);
    return component ? component->m_SlideCount : 0;
}

uint32_t CComponentManager::GetCurrentSlideIndex(SElement* element) const {
    const SComponentPart* component = GetComponent(element);
    return component ? component->m_CurrentSlide : 0;
}

uint32_t CComponentManager::GetFirstSlideIndex(SElement* element) const {
    const SComponentPart* component = GetComponent(element);
    return component ? component->m_FirstSlide : 0;
}

bool CComponentManager::OwnsSlide(SElement* element, uint32_t slideIndex) const {
    const SComponentPart* component = GetComponent(element);
    return component && slideIndex >= component->m_FirstSlide &&
           slideIndex < uint32_t(component->m_FirstSlide) + component->m_SlideCount;
}

int32_t CComponentManager::UpdateTime(SElement* element, int32_t clock) {
    SComponentPart* component = GetComponent(element);
    if (!component) return clock;
    if (component->m_TimePolicy.Advance(clock) && (element->m_Flags & ELEMENTFLAG_PLAYTHROUGH))
        m_Presentation.FireCommand(CommandHash::GotoNextSlide, element, nullptr, nullptr, ATTRIBUTETYPE_NONE,
                                   ATTRIBUTETYPE_NONE);
    return component->m_TimePolicy.GetTime();
}

void CComponentManager::SetTime(SElement* element, int32_t time) {
    if (SComponentPart* component = GetComponent(element)) component->m_TimePolicy.SetTime(time);
}

int32_t CComponentManager::GetTime(SElement* element) const {
    const SComponentPart* component = GetComponent(element);
    return component ? component->m_TimePolicy.GetTime() : 0;
}

bool CComponentManager::IsPaused(SElement* element) const {
    const SComponentPart* component = GetComponent(element);
    return component && component->m_TimePolicy.IsPaused();
}

bool CComponentManager::IsForward(SElement* element) const {
    const SComponentPart* component = GetComponent(element);
    return component && component->m_TimePolicy.IsForward();
}

void CComponentManager::SetTimePolicy(SElement* element, int32_t duration, int32_t repetitions, bool pingPong,
                                      bool playThrough) {
    SComponentPart* component = GetComponent(element);
    if (!component) return;
    component->m_TimePolicy.Initialize(duration, repetitions, pingPong ? 1 : 0);
    SetFlag(element, ELEMENTFLAG_PLAYTHROUGH, playThrough);
}

void CComponentManager::SetPaused(SElement* element, bool paused) {
    if (SComponentPart* component = GetComponent(element)) component->m_TimePolicy.SetPaused(paused);
}

}  // namespace Praxa
