// physics/zyncontactlistener.h
#pragma once
#include <LinearMath/btScalar.h>

#include <cstdint>

class btCollisionObject;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;

namespace ZynPhys {

// A world's contact listener: Bullet calls it after every internal tick of the world, and it
// reads the contacts of that tick from the world's dispatcher. Jobs run on the stepping
// thread one at a time, so it takes no locks.
class ZynContactListener {
public:
    // Installs the listener as the tick callback of `system` (and its world user data).
    void Install(btDiscreteDynamicsWorld& system);
    void SetPhysicsSystem(btDiscreteDynamicsWorld* system) { system_ = system; }
    btDiscreteDynamicsWorld* GetPhysicsSystem() const { return system_; }

    // Body pairs that touched in the last tick.
    uint32_t GetTouchingPairCount() const { return touchingPairs_; }

private:
    static void OnTick(btDynamicsWorld* world, btScalar timeStep);

    btDiscreteDynamicsWorld* system_ = nullptr;
    uint32_t touchingPairs_ = 0;
};

// Told when a body wakes or falls asleep. Bodies never sleep in our worlds, so there is
// nothing to do; Bullet has no such listener, the world keeps it installed for the day one
// is needed.
class ZynBodyActivationListener {
public:
    void OnBodyActivated(const btCollisionObject&) {}
    void OnBodyDeactivated(const btCollisionObject&) {}
};

}  // namespace ZynPhys
