// physics/world.h
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "physics/collisiongroups.h"
#include "physics/objectlayers.h"
#include "physics/zyncollisiongroupfilter.h"
#include "physics/zynoverlapfilter.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/singleton.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace ZynPhys {

class ZynContactListener;
class ZynJobSystem;
class ZynTempAllocator;
struct PhysicsSettings;

struct WorldDeleter;

// The capacities a world was asked for, and those it runs with.
struct WorldLimits {
    uint32_t maxBodies = 0;
    uint32_t maxBodyPairs = 0;
    uint32_t maxContactConstraints = 0;
};

// One independent physics simulation (a Bullet dynamics world) with the engine's job system,
// scratch memory, layer tables, contact listener and collision-mask filters.
class World {
public:
    // Body pairs and contact constraints below 4 are raised to 4. Bullet's body-pair and
    // contact pools are sized from them; the body count is enforced by AddBody. The world is
    // complete when the constructor returns and is then in the list of worlds.
    World(std::string_view name, uint32_t maxBodies, uint32_t maxBodyPairs, uint32_t maxContactConstraints);
    // Leaves the list of worlds first, then frees everything it holds.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A world allocated in the physics memory category.
    static std::unique_ptr<World, WorldDeleter> Create(std::string_view name, uint32_t maxBodies,
                                                       uint32_t maxBodyPairs, uint32_t maxContactConstraints);

    const std::string& GetName() const { return name_; }
    btDiscreteDynamicsWorld& GetPhysicsSystem();
    const WorldLimits& GetLimits() const;
    const PhysicsSettings& GetPhysicsSettings() const;
    // The game time at construction.
    double GetCreationTime() const;

    // The filter of a CollisionMask value. An index past 34 is logged and answered with the
    // filter that admits nothing.
    const ZynCollisionGroupFilter& GetGroupFilter(uint32_t index) const;
    const ZynBroadphaseLayer& GetBroadphaseLayer() const;
    const ZynOverlapFilterCallback& GetOverlapFilter() const;
    ZynTempAllocator& GetTempAllocator();
    ZynJobSystem& GetJobSystem();
    ZynContactListener& GetContactListener();
    bool HasBodyActivationListener() const;
    size_t GetBodyIdCapacity() const;

    // Puts a body into the world with its layer, group, filter (a CollisionMask value) and
    // sub-group. Refused with a logged error when the world is full or the filter index is
    // not 0-34. The body stays the caller's and must be removed before it is destroyed.
    bool AddBody(btRigidBody& body, const BodyFilterData& filter);
    void RemoveBody(btRigidBody& body);

private:
    struct Impl;

    std::string name_;
    std::unique_ptr<Impl> impl_;
};

// Frees a world made by World::Create.
struct WorldDeleter {
    void operator()(World* world) const;
};
using WorldPtr = std::unique_ptr<World, WorldDeleter>;

// Every existing world, guarded by its own lock. Worlds enter and leave it themselves.
class WorldList : public ZynLib::Singleton<WorldList> {
public:
    void Add(World* world);
    // The last world takes the freed place.
    void Remove(World* world);
    // The first world of that name, or null.
    World* Find(std::string_view name);
    size_t GetCount();
    ZynLib::Mutex& GetLock() { return lock_; }

private:
    ZynLib::Mutex lock_;
    std::vector<World*> worlds_;
};

// Module start: makes "Main", "Cutscene" and "Navigation", in that order, each only if it does
// not exist yet. Needs the physics manager (ZynPhys::Initialise).
void EnsureGameWorlds();
// Game reset: destroys "Main", then "Cutscene", empties the pair sets, and destroys
// "Navigation" under its own lock. The next module start builds them anew.
void DestroyGameWorlds();

}  // namespace ZynPhys
