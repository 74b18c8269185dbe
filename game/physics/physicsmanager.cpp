// physics/physicsmanager.cpp
#include "physics/physicsmanager.h"

#include "physics/world.h"

namespace ZynPhys {

PhysicsManager::PhysicsManager() : collisionPairs_(pairUsage_), damagePairs_(pairUsage_) {}

PhysicsManager::~PhysicsManager() = default;

void Initialise() { PhysicsManager::Create(); }

void Shutdown() {
    // The worlds' filters read the pair sets until the worlds are gone.
    DestroyGameWorlds();
    PhysicsManager::Destroy();
    // Worlds made for other purposes may outlive physics; they leave a list that still exists.
    if (WorldList* list = WorldList::GetInstance(); list && list->GetCount() == 0)
        WorldList::Destroy();
}

}  // namespace ZynPhys
