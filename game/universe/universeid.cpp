// universe/universeid.cpp
#include "universe/universeid.h"

#include "universe/component.h"

namespace U {

Component* FindComponentByID(uint64_t id) {
    // Only components publish their IDs (component links never do): every published object is one.
    return static_cast<Component*>(UniverseIDMap::Find(id, kUniverseIDPublished));
}

ZynLib::CountedPtr<Component> AcquireComponentByID(uint64_t id) {
    UniverseIDMap* map = UniverseIDMap::GetInstance();
    if (!map)
        return {};
    // The dying releaser unpublishes under this lock before it deletes: while we hold it, a
    // component we find is still whole, and a refused count means it is on its way out.
    ZynLib::MutexLock lock(map->GetLock());
    Component* component = static_cast<Component*>(map->Get(id, kUniverseIDPublished));
    if (!component || !component->TryAddRef())
        return {};
    return ZynLib::CountedPtr<Component>::Adopt(component);
}

Component* LookupShipByID(uint64_t id) {
    Component* component = FindComponentByID(id);
    return component && component->IsRealClass(ComponentClassID::Ship) ? component : nullptr;
}

void UnpublishComponentID(uint64_t id) {
    if (UniverseIDMap* map = UniverseIDMap::GetInstance())
        (void)map->ClearKindMarks(id, kUniverseIDPublished);
}

}  // namespace U
