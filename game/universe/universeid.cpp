// universe/universeid.cpp
#include "universe/universeid.h"

#include "universe/component.h"

namespace U {

Component* FindComponentByID(uint64_t id) {
    // Only components publish their IDs (component links never do): every published object is one.
    return static_cast<Component*>(UniverseIDMap::Find(id, kUniverseIDPublished));
}

}  // namespace U
