// physics/world.cpp
#include "physics/world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>

#include "physics/physicsmanager.h"
#include "physics/physicssettings.h"
#include "physics/zyncontactlistener.h"
#include "physics/zynjobsystem.h"
#include "physics/zyntempallocator.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/smem.h"

namespace ZynPhys {

namespace {

constexpr MemType WorldCategory = MemCategory(31);
// Fewer body pairs or contact constraints than this make no usable world, even for queries.
constexpr uint32_t MinPairs = 4;
constexpr size_t BodyIdReserve = 1024;

btDefaultCollisionConstructionInfo MakeConstructionInfo(const WorldLimits& limits) {
    btDefaultCollisionConstructionInfo info;
    // Bullet keeps one collision algorithm per overlapping body pair and one manifold per
    // touching pair: the counterparts of the body-pair and contact-constraint capacities.
    // Beyond them Bullet falls back to the heap instead of dropping contacts.
    info.m_defaultMaxCollisionAlgorithmPoolSize = static_cast<int>(std::min<uint32_t>(limits.maxBodyPairs, INT32_MAX));
    info.m_defaultMaxPersistentManifoldPoolSize =
        static_cast<int>(std::min<uint32_t>(limits.maxContactConstraints, INT32_MAX));
    return info;
}

}  // namespace

// Members are built in declaration order and torn down in reverse: the filters, listeners
// and job system outlive the Bullet world that calls them.
struct World::Impl {
    Impl(World& owner, const WorldLimits& worldLimits)
        : world(&owner),
          limits(worldLimits),
          overlapFilter(broadphaseLayer, objectVsBroadPhaseFilter, objectLayerPairFilter, groupFilters),
          creationTime(ZynLib::GameClock::Instance().GetTime()),
          collisionConfiguration(MakeConstructionInfo(worldLimits)),
          dispatcher(&collisionConfiguration),
          physicsSystem(&dispatcher, &broadphase, &solver, &collisionConfiguration) {}

    World* world;
    WorldLimits limits;
    PhysicsSettings settings;
    ZynTempAllocator tempAllocator;
    ZynBroadphaseLayer broadphaseLayer;
    ZynObjectVsBroadPhaseLayerFilter objectVsBroadPhaseFilter;
    ZynObjectLayerPairFilter objectLayerPairFilter;
    std::array<ZynCollisionGroupFilter, CollisionMaskCount> groupFilters;
    ZynOverlapFilterCallback overlapFilter;
    ZynContactListener contactListener;
    ZynBodyActivationListener bodyActivationListener;
    // Bullet has no body mutex or activation listener: the world keeps both.
    ZynLib::Mutex bodyLock;
    ZynBodyActivationListener* installedActivationListener = nullptr;
    ZynJobSystem jobSystem;
    double creationTime;
    std::vector<uint32_t> bodyIds;  // scratch of the world step

    btDefaultCollisionConfiguration collisionConfiguration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld physicsSystem;
};

World::World(std::string_view name, uint32_t maxBodies, uint32_t maxBodyPairs, uint32_t maxContactConstraints)
    : name_(name) {
    const WorldLimits limits{maxBodies, std::max(maxBodyPairs, MinPairs), std::max(maxContactConstraints, MinPairs)};
    auto impl = std::make_unique<Impl>(*this, limits);

    InitialiseCollisionMaskFilters(impl->groupFilters);
    impl->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&impl->overlapFilter);
    impl->physicsSystem.setGravity(btVector3(0, 0, 0));
    impl->settings = MakeWorldPhysicsSettings();
    ApplyPhysicsSettings(impl->settings, impl->physicsSystem);

    impl->contactListener.Install(impl->physicsSystem);
    {
        ZynLib::MutexLock lock(impl->bodyLock);
        impl->installedActivationListener = &impl->bodyActivationListener;
    }
    impl->contactListener.SetPhysicsSystem(&impl->physicsSystem);
    impl->bodyIds.reserve(BodyIdReserve);

    // Registered last: a world that failed half-way was never in the list.
    impl_ = std::move(impl);
    WorldList::Create()->Add(this);
}

World::~World() {
    if (WorldList* list = WorldList::GetInstance())
        list->Remove(this);
}

WorldPtr World::Create(std::string_view name, uint32_t maxBodies, uint32_t maxBodyPairs,
                       uint32_t maxContactConstraints) {
    void* memory = SMem::Allocate(sizeof(World), WorldCategory, "ZynPhys::World", 1, 0, alignof(World));
    if (!memory) {
        Debug::Error("ZynPhys::World::Create(): out of memory for world '%.*s'", static_cast<int>(name.size()),
                     name.data());
        return WorldPtr();
    }
    return WorldPtr(std::construct_at(static_cast<World*>(memory), name, maxBodies, maxBodyPairs,
                                      maxContactConstraints));
}

void WorldDeleter::operator()(World* world) const {
    std::destroy_at(world);
    SMem::Free(world, WorldCategory);
}

btDiscreteDynamicsWorld& World::GetPhysicsSystem() { return impl_->physicsSystem; }
const WorldLimits& World::GetLimits() const { return impl_->limits; }
const PhysicsSettings& World::GetPhysicsSettings() const { return impl_->settings; }
double World::GetCreationTime() const { return impl_->creationTime; }
const ZynCollisionGroupFilter& World::GetGroupFilter(uint32_t index) const {
    if (index < impl_->groupFilters.size())
        return impl_->groupFilters[index];
    Debug::Error("ZynPhys::World::GetGroupFilter(): collision filter %u does not exist, using \"none\"", index);
    return impl_->groupFilters[static_cast<size_t>(CollisionMask::None)];
}
const ZynBroadphaseLayer& World::GetBroadphaseLayer() const { return impl_->broadphaseLayer; }
const ZynOverlapFilterCallback& World::GetOverlapFilter() const { return impl_->overlapFilter; }
ZynTempAllocator& World::GetTempAllocator() { return impl_->tempAllocator; }
ZynJobSystem& World::GetJobSystem() { return impl_->jobSystem; }
ZynContactListener& World::GetContactListener() { return impl_->contactListener; }
size_t World::GetBodyIdCapacity() const { return impl_->bodyIds.capacity(); }

bool World::HasBodyActivationListener() const {
    ZynLib::MutexLock lock(impl_->bodyLock);
    return impl_->installedActivationListener != nullptr;
}

bool World::AddBody(btRigidBody& body, const BodyFilterData& filter) {
    if (filter.filterIndex >= CollisionMaskCount) {
        Debug::Error("ZynPhys::World::AddBody(): collision filter %u does not exist, body not added to world '%s'",
                     filter.filterIndex, name_.c_str());
        return false;
    }
    btDiscreteDynamicsWorld& system = impl_->physicsSystem;
    if (static_cast<uint32_t>(system.getNumCollisionObjects()) >= impl_->limits.maxBodies) {
        Debug::Error("ZynPhys::World::AddBody(): world '%s' is full (%u bodies), body not added", name_.c_str(),
                     impl_->limits.maxBodies);
        return false;
    }
    ZynCollisionGroupFilter& groupFilter = impl_->groupFilters[filter.filterIndex];
    StoreBodyFilterData(body, filter);
    groupFilter.AddRef();
    // Bullet's own group and mask words carry the group and the filter's set, so Bullet's
    // ray and contact tests see the same groups as our broadphase filter.
    system.addRigidBody(&body, GroupWord(filter.groupId), static_cast<int>(groupFilter.GetMask()));
    return true;
}

void World::RemoveBody(btRigidBody& body) {
    btDiscreteDynamicsWorld& system = impl_->physicsSystem;
    const int index = body.getWorldArrayIndex();
    if (index < 0 || index >= system.getNumCollisionObjects() || system.getCollisionObjectArray()[index] != &body)
        return;
    system.removeRigidBody(&body);
    const auto filterIndex = static_cast<uint32_t>(body.getUserIndex2());
    if (filterIndex < CollisionMaskCount)
        impl_->groupFilters[filterIndex].Release();
}

void WorldList::Add(World* world) {
    ZynLib::MutexLock lock(lock_);
    worlds_.push_back(world);
}

void WorldList::Remove(World* world) {
    ZynLib::MutexLock lock(lock_);
    const auto at = std::find(worlds_.begin(), worlds_.end(), world);
    if (at == worlds_.end())
        return;
    *at = worlds_.back();
    worlds_.pop_back();
}

World* WorldList::Find(std::string_view name) {
    ZynLib::MutexLock lock(lock_);
    const auto at = std::find_if(worlds_.begin(), worlds_.end(), [name](World* w) { return w->GetName() == name; });
    return at == worlds_.end() ? nullptr : *at;
}

size_t WorldList::GetCount() {
    ZynLib::MutexLock lock(lock_);
    return worlds_.size();
}

namespace {

constexpr uint32_t GameWorldBodies = 65536;

}  // namespace

void EnsureGameWorlds() {
    PhysicsManager* manager = PhysicsManager::GetInstance();
    if (!manager) {
        Debug::Error("ZynPhys::EnsureGameWorlds(): physics is not initialised, no worlds made");
        return;
    }
    if (!manager->mainWorld_)
        manager->mainWorld_ = World::Create("Main", GameWorldBodies, 65536, 65536);
    if (!manager->cutsceneWorld_)
        manager->cutsceneWorld_ = World::Create("Cutscene", GameWorldBodies, 65536, 65536);
    if (!manager->navigationWorld_) {
        // Never stepped: it only answers obstacle queries, so it needs no pairs of its own.
        WorldPtr navigation = World::Create("Navigation", GameWorldBodies, 0, 0);
        ZynLib::MutexLock lock(manager->navigationLock_);
        manager->navigationWorld_ = std::move(navigation);
    }
}

void DestroyGameWorlds() {
    PhysicsManager* manager = PhysicsManager::GetInstance();
    if (!manager)
        return;
    manager->mainWorld_.reset();
    manager->cutsceneWorld_.reset();
    ZynCollisionGroupFilter::ClearPairs(manager->GetCollisionPairs());
    ZynCollisionGroupFilter::ClearPairs(manager->GetDamagePairs());
    ZynLib::MutexLock lock(manager->navigationLock_);
    manager->navigationWorld_.reset();
}

}  // namespace ZynPhys
