// uiruntime/Kernel/componentmanager.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/elementmanager.h"

namespace Praxa {

// The component operations: slide changes and each component's own clock.
class CComponentManager : public CElementManager {
public:
    using CElementManager::CElementManager;

    // The element when it is a component; null (reported) for a plain element.
    SComponentPart* GetComponent(SElement* element) const;
    // Slide 0 is the master slide and never a target. False (logged) when the change cannot happen.
    bool GotoSlide(SElement* component, uint32_t slideIndex, bool addToExitList);
    bool GotoSlide(SElement* component, uint32_t slideNameHash);
    void BackSlide(SElement* component);
    void NextSlide(SElement* component, int32_t step);
    void PreviousSlide(SElement* component, int32_t step);
    uint32_t GetSlideCount(SElement* component) const;
    uint32_t GetCurrentSlideIndex(SElement* component) const;
    uint32_t GetFirstSlideIndex(SElement* component) const;
    bool OwnsSlide(SElement* component, uint32_t slideIndex) const;
    // Advances the component's clock; the result is the clock of its children.
    int32_t UpdateTime(SElement* component, int32_t clock);
    void SetTime(SElement* component, int32_t time);
    int32_t GetTime(SElement* component) const;
    bool IsPaused(SElement* component) const;
    bool IsForward(SElement* component) const;
    void SetTimePolicy(SElement* component, int32_t duration, int32_t repetitions, bool pingPong, bool playThrough);
    void SetPaused(SElement* component, bool paused);
};

}  // namespace Praxa
