// universe/universeclass.cpp
#include "universe/universeclass.h"

#include <algorithm>
#include <vector>

#include "universe/componentclass.h"
#include "universe/galaxy.h"
#include "universe/macro.h"

namespace U {

namespace {
// In order of making; the last one runs.
std::vector<UniverseClass*>& Universes() {
    static std::vector<UniverseClass*> universes;
    return universes;
}
}  // namespace

UniverseClass::UniverseClass() { Init(nullptr); }

UniverseClass::UniverseClass(const UniverseSettings& settings) { Init(&settings); }

UniverseClass::~UniverseClass() {
    held_.clear();
    Shutdown();
    // The game reset: events still waiting would keep components of this universe alive.
    EventSource::ResetEvents();
    std::erase(Universes(), this);
}

UniverseClass* UniverseClass::Get() { return Universes().empty() ? nullptr : Universes().back(); }

ZynLib::CountedPtr<Component> UniverseClass::CreateTempZone() {
    if (!tempZoneMacro_ || tempZoneMacro_->GetComponentDefaultsOrFallback().isVirtual)
        return {};
    ZynLib::CountedPtr<Component> zone =
        Component::CreateFromMacro(this, nullptr, nullptr, nullptr, nullptr, tempZoneMacro_);
    if (zone && zone->IsClass(ComponentClassID::Zone))
        return zone;
    // Its children hold it: without the shutdown it would never be freed.
    if (zone)
        zone->Shutdown();
    return {};
}

void UniverseClass::Move() { EventSource::DeliverDueEvents(); }

bool UniverseClass::HoldComponent(uint64_t id) {
    Component* component = FindComponentByID(id);
    // A component on its way out cannot be held back.
    if (!component || component->GetRefState() != ZynLib::RefCountableInterlockedMutable::Counted ||
        component->GetRefCount() == 0)
        return false;
    auto [entry, added] = held_.try_emplace(component, ZynLib::CountedPtr<Component>(component), 0u);
    ++entry->second.second;
    return true;
}

bool UniverseClass::ReleaseComponent(uint64_t id) {
    Component* component = FindComponentByID(id);
    const auto found = component ? held_.find(component) : held_.end();
    if (found == held_.end())
        return false;
    if (--found->second.second == 0) {
        // Erased first: the release may end the component.
        ZynLib::CountedPtr<Component> last = std::move(found->second.first);
        held_.erase(found);
    }
    return true;
}

uint32_t UniverseClass::GetHoldCount(uint64_t id) const {
    const auto found = held_.find(FindComponentByID(id));
    return found == held_.end() ? 0 : found->second.second;
}

void UniverseClass::MoveToDisposal(Component* component) {
    orphans_.erase(component);
    disposal_.insert(component);
}

void UniverseClass::ForgetComponent(Component* component) {
    orphans_.erase(component);
    disposal_.erase(component);
}

void UniverseClass::Init(const UniverseSettings* settings) {
    if (settings) {
        ringHighwaysOff_ = !settings->ringHighways;
        linearHighwaysOff_ = !settings->linearHighways;
        regionDamageFactor_ = std::max(settings->regionDamageFactor, 0.0f);
        hiddenObjectStationFactor_ = std::max(settings->hiddenObjectStationFactor, 0.0f);
        hiddenObjectRegionFactor_ = std::max(settings->hiddenObjectRegionFactor, 0.0f);
        for (const auto& [classID, density] : settings->objectDensities)
            if (classID != ComponentClassNone && classID != ComponentClassNone + 1)
                objectDensities_[classID] = density;
    }
    tempZoneMacro_ = Macro::Find("tempzone");
    Universes().push_back(this);
}

Galaxy* UniverseClass::GetGalaxy() const { return static_cast<Galaxy*>(galaxy_.Get()); }

void UniverseClass::SetGalaxy(Galaxy* galaxy) {
    if (galaxy_.Get() == galaxy)
        return;
    ZynLib::CountedPtr<Component> old = std::move(galaxy_);
    galaxy_ = ZynLib::CountedPtr<Component>(galaxy);
    // Its children hold it: without the shutdown the old tree would never be freed.
    if (old)
        old->Shutdown();
}

void UniverseClass::Shutdown() {
    if (ZynLib::CountedPtr<Component> galaxy = std::move(galaxy_))
        galaxy->Shutdown();
}

}  // namespace U
