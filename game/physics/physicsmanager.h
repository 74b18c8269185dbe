// physics/physicsmanager.h
#pragma once
#include <cstdint>

#include "physics/subgrouppairset.h"
#include "physics/world.h"
#include "zynlib/core/singleton.h"
#include "zynlib/core/usagecounter.h"

namespace ZynPhys {

// The physics layer's process-wide state: the pairs of components that must not collide or
// damage each other, and the collision steps each world step runs. Made once by
// ZynPhys::Initialise at client start; destroyed by ZynPhys::Shutdown.
class PhysicsManager : public ZynLib::Singleton<PhysicsManager> {
public:
    PhysicsManager();
    ~PhysicsManager();

    SubGroupPairSet& GetCollisionPairs() { return collisionPairs_; }
    const SubGroupPairSet& GetCollisionPairs() const { return collisionPairs_; }
    SubGroupPairSet& GetDamagePairs() { return damagePairs_; }
    // Readers of both pair sets; its gate is the writers' lock.
    ZynLib::UsageCounter& GetPairUsage() { return pairUsage_; }

    int32_t GetCollisionSteps() const { return collisionSteps_; }

    // The worlds of a running game (EnsureGameWorlds); empty before the first module start
    // and after a game reset.
    World* GetMainWorld() const { return mainWorld_.get(); }
    World* GetCutsceneWorld() const { return cutsceneWorld_.get(); }
    World* GetNavigationWorld() const { return navigationWorld_.get(); }

private:
    ZynLib::UsageCounter pairUsage_;  // declared first: the sets hold on to it
    SubGroupPairSet collisionPairs_;
    SubGroupPairSet damagePairs_;
    int32_t collisionSteps_ = 1;

    friend void EnsureGameWorlds();
    friend void DestroyGameWorlds();
    WorldPtr mainWorld_;
    WorldPtr cutsceneWorld_;
    WorldPtr navigationWorld_;
    // AI navigation queries the navigation world from its own threads.
    ZynLib::Mutex navigationLock_;
};

// Physics start-up, once at client start: makes the manager when there is none.
void Initialise();
// Destroys the game worlds that still exist, then the manager.
void Shutdown();

}  // namespace ZynPhys
