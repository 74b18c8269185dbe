#include <LinearMath/btPoolAllocator.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "logcapture.h"
#include "physics/physicsmanager.h"
#include "physics/physicssettings.h"
#include "physics/world.h"
#include "physics/zyncontactlistener.h"
#include "physics/zynjobsystem.h"
#include "physics/zyntempallocator.h"
#include "zynlib/core/clock.h"

#ifdef VESK_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

namespace ZynPhys {
namespace {

class WorldTest : public testing::Test {
protected:
    void SetUp() override { Initialise(); }
    void TearDown() override {
        Shutdown();
        EXPECT_EQ(WorldList::GetInstance(), nullptr);
    }
};

// A unit sphere at the origin, dynamic or static, owned by the test.
struct SphereBody {
    explicit SphereBody(btCollisionShape& shape, bool isStatic = false)
        : body(btRigidBody::btRigidBodyConstructionInfo(isStatic ? 0 : 1, nullptr, &shape,
                                                         isStatic ? btVector3(0, 0, 0) : btVector3(1, 1, 1))) {}
    btRigidBody body;
};

BodyFilterData Filter(ObjectLayer layer, CollisionGroup group, CollisionMask mask, uint32_t subGroup) {
    return {layer, static_cast<uint32_t>(group), static_cast<uint32_t>(mask), subGroup};
}

// One step of 1/60 s: the broadphase finds the pairs our filter lets through, the
// narrowphase touches them.
int StepAndCountPairs(World& world) {
    world.GetPhysicsSystem().stepSimulation(btScalar(1.0 / 60.0), 1, btScalar(1.0 / 60.0));
    const int pairs = world.GetPhysicsSystem().getPairCache()->getNumOverlappingPairs();
    EXPECT_EQ(world.GetContactListener().GetTouchingPairCount(), static_cast<uint32_t>(pairs));
    return pairs;
}

TEST_F(WorldTest, GameWorldsAreBuiltWithTheirSizesAndSettings) {
    ZynLib::GameClock::Instance().Reset();
    ZynLib::GameClock::Instance().Advance(12.5);
    EnsureGameWorlds();
    PhysicsManager* manager = PhysicsManager::GetInstance();
    struct Case {
        World* world;
        const char* name;
        uint32_t bodies, pairs, constraints;
    } cases[] = {
        {manager->GetMainWorld(), "Main", 65536, 65536, 65536},
        {manager->GetCutsceneWorld(), "Cutscene", 65536, 65536, 65536},
        {manager->GetNavigationWorld(), "Navigation", 65536, 4, 4},  // asked for 0 and 0
    };
    ASSERT_EQ(WorldList::GetInstance()->GetCount(), 3u);
    for (const Case& c : cases) {
        ASSERT_NE(c.world, nullptr) << c.name;
        World& world = *c.world;
        EXPECT_EQ(world.GetName(), c.name);
        EXPECT_EQ(WorldList::GetInstance()->Find(c.name), &world);
        EXPECT_EQ(world.GetLimits().maxBodies, c.bodies);
        EXPECT_EQ(world.GetLimits().maxBodyPairs, c.pairs);
        EXPECT_EQ(world.GetLimits().maxContactConstraints, c.constraints);
        btDiscreteDynamicsWorld& system = world.GetPhysicsSystem();
        EXPECT_EQ(system.getDispatcher()->getInternalManifoldPool()->getMaxCount(), static_cast<int>(c.constraints));
        auto* dispatcher = static_cast<btCollisionDispatcher*>(system.getDispatcher());
        EXPECT_EQ(dispatcher->getCollisionConfiguration()->getCollisionAlgorithmPool()->getMaxCount(),
                  static_cast<int>(c.pairs));
        EXPECT_EQ(system.getPairCache()->getOverlapFilterCallback(), &world.GetOverlapFilter());

        EXPECT_EQ(system.getGravity(), btVector3(0, 0, 0));
        const btContactSolverInfo& solver = system.getSolverInfo();
        EXPECT_EQ(solver.m_numIterations, 10);
        EXPECT_FLOAT_EQ(solver.m_erp, 0.2f);
        EXPECT_FLOAT_EQ(solver.m_linearSlop, 0.02f);
        EXPECT_FLOAT_EQ(solver.m_restitutionVelocityThreshold, 1.0f);
        EXPECT_TRUE(solver.m_solverMode & SOLVER_USE_WARMSTARTING);
        EXPECT_FALSE(solver.m_solverMode & SOLVER_RANDMIZE_ORDER);
        EXPECT_TRUE(gDisableDeactivation);
        const PhysicsSettings& settings = world.GetPhysicsSettings();
        EXPECT_FALSE(settings.allowSleeping);
        EXPECT_FLOAT_EQ(settings.timeBeforeSleep, 10000.0f);
        EXPECT_EQ(settings.numPositionSteps, 2u);
        EXPECT_EQ(settings.maxInFlightBodyPairs, 16384);

        EXPECT_EQ(world.GetTempAllocator().GetSize(), 262144u);
        EXPECT_EQ(world.GetTempAllocator().GetUsed(), 0u);
        EXPECT_EQ(world.GetTempAllocator().GetGrowthStep(), 4194304);
        EXPECT_EQ(world.GetJobSystem().GetBarrierCount(), 8u);
        EXPECT_GE(world.GetBodyIdCapacity(), 1024u);
        EXPECT_TRUE(world.HasBodyActivationListener());
        EXPECT_EQ(world.GetContactListener().GetPhysicsSystem(), &system);
        EXPECT_EQ(world.GetBroadphaseLayer().GetBroadPhaseLayer(3), 2);
        EXPECT_EQ(world.GetBroadphaseLayer().GetBroadPhaseLayer(4), 1);
        EXPECT_DOUBLE_EQ(world.GetCreationTime(), 12.5);
    }
}

TEST_F(WorldTest, ModuleStartsReuseTheWorldsUntilAGameReset) {
    EnsureGameWorlds();
    PhysicsManager* manager = PhysicsManager::GetInstance();
    World* main = manager->GetMainWorld();
    EnsureGameWorlds();
    EXPECT_EQ(manager->GetMainWorld(), main);
    EXPECT_EQ(WorldList::GetInstance()->GetCount(), 3u);

    ZynCollisionGroupFilter::AddPair(1, 2, manager->GetCollisionPairs());
    ZynCollisionGroupFilter::AddPair(1, 2, manager->GetDamagePairs());
    DestroyGameWorlds();
    EXPECT_EQ(manager->GetMainWorld(), nullptr);
    EXPECT_EQ(manager->GetNavigationWorld(), nullptr);
    EXPECT_EQ(WorldList::GetInstance()->GetCount(), 0u);
    EXPECT_EQ(manager->GetCollisionPairs().GetPairCount(), 0u);
    EXPECT_EQ(manager->GetDamagePairs().GetPairCount(), 0u);

    EnsureGameWorlds();
    EXPECT_NE(manager->GetCutsceneWorld(), nullptr);
    EXPECT_EQ(WorldList::GetInstance()->GetCount(), 3u);
}

// The admitted groups of each collision mask, as bit sets.
constexpr uint32_t ExpectedMasks[CollisionMaskCount] = {
    0x0,     0x7fffe, 0x6fffe, 0x1800,  0x6eff2, 0x6fffe, 0x6f0fe, 0x6effa, 0x6fffe, 0x40e2,  0x6fffe, 0x7fffe,
    0x7bfde, 0x7afda, 0x7bfde, 0x7bfde, 0x80,    0x73fde, 0x80,    0xf40,   0x6f9fe, 0x40000, 0x20000, 0x7bfde,
    0x7bf9e, 0x6bfde, 0x7bd5e, 0x7bd1e, 0x7b9de, 0x7b99e, 0x7bcde, 0x7bc9e, 0x6fff6, 0x4000,  0x7bfde,
};

// For every mask, a body with that mask meets a second body of each group 0-18 in a world
// stepped once; Bullet's broadphase, through our filter, keeps exactly the admitted groups.
TEST_F(WorldTest, EveryMaskCollidesWithExactlyItsGroupsInBulletsBroadphase) {
    btSphereShape sphere(1);
    for (uint32_t mask = 0; mask < CollisionMaskCount; ++mask) {
        World world("MaskTable", 16, 0, 0);
        SphereBody asking(sphere);
        ASSERT_TRUE(world.AddBody(asking.body, Filter(ObjectLayerId::Moving, CollisionGroup::Default,
                                                      static_cast<CollisionMask>(mask), 1)));
        // Bullet's own words carry the same sets.
        EXPECT_EQ(static_cast<uint32_t>(asking.body.getBroadphaseHandle()->m_collisionFilterMask), ExpectedMasks[mask]);
        for (uint32_t group = 0; group < CollisionGroupCount; ++group) {
            SphereBody other(sphere);
            ASSERT_TRUE(world.AddBody(other.body, Filter(ObjectLayerId::Moving, static_cast<CollisionGroup>(group),
                                                         CollisionMask::All, 2)));
            const bool admitted = (ExpectedMasks[mask] >> group) & 1u;
            EXPECT_EQ(StepAndCountPairs(world), admitted ? 1 : 0) << "mask " << mask << " group " << group;
            world.RemoveBody(other.body);
        }
        world.RemoveBody(asking.body);
    }
}

TEST_F(WorldTest, LayersSubGroupsAndRecordedPairsDecideBeforeTheMasks) {
    btSphereShape sphere(1);
    using L = ObjectLayer;
    struct Case {
        const char* what;
        L firstLayer;
        bool firstStatic;
        CollisionMask firstMask;
        uint32_t firstSub;
        L secondLayer;
        CollisionMask secondMask;
        uint32_t secondSub;
        bool recordPair;
        int pairs;
    } cases[] = {
        {"moving bodies of two components", ObjectLayerId::Moving, false, CollisionMask::All, 1,
         ObjectLayerId::Moving, CollisionMask::All, 2, false, 1},
        {"one component", ObjectLayerId::Moving, false, CollisionMask::All, 1, ObjectLayerId::Moving,
         CollisionMask::All, 1, false, 0},
        {"recorded pair", ObjectLayerId::Moving, false, CollisionMask::All, 1, ObjectLayerId::Moving,
         CollisionMask::All, 2, true, 0},
        {"switched off", ObjectLayerId::Disabled, false, CollisionMask::All, 1, ObjectLayerId::Moving,
         CollisionMask::All, 2, false, 0},
        {"moving meets NPC never", ObjectLayerId::Moving, false, CollisionMask::All, 1, ObjectLayerId::NPC,
         CollisionMask::All, 2, false, 0},
        {"NPC meets NPC never", ObjectLayerId::NPC, false, CollisionMask::All, 1, ObjectLayerId::NPC,
         CollisionMask::All, 2, false, 0},
        // The moving body asks, so the static body's empty mask does not keep them apart.
        {"static with mask none", ObjectLayerId::Static, true, CollisionMask::None, 1, ObjectLayerId::Moving,
         CollisionMask::All, 2, false, 1},
    };
    for (const Case& c : cases) {
        World world("Layers", 16, 0, 0);
        SphereBody first(sphere, c.firstStatic);
        SphereBody second(sphere);
        if (c.recordPair)
            ZynCollisionGroupFilter::AddPair(c.firstSub, c.secondSub, PhysicsManager::GetInstance()->GetCollisionPairs());
        ASSERT_TRUE(world.AddBody(first.body, Filter(c.firstLayer, CollisionGroup::Default, c.firstMask, c.firstSub)));
        ASSERT_TRUE(world.AddBody(second.body, Filter(c.secondLayer, CollisionGroup::Default, c.secondMask, c.secondSub)));
        EXPECT_EQ(StepAndCountPairs(world), c.pairs) << c.what;
        world.RemoveBody(second.body);
        world.RemoveBody(first.body);
        ZynCollisionGroupFilter::ClearPairs(PhysicsManager::GetInstance()->GetCollisionPairs());
    }
}

TEST_F(WorldTest, AFullWorldOrAnUnknownFilterRefusesTheBody) {
    btSphereShape sphere(1);
    World cluster("Cluster", 1, 0, 0);
    SphereBody first(sphere), second(sphere);
    TestLog::Capture log;
    EXPECT_FALSE(cluster.AddBody(first.body, Filter(ObjectLayerId::Moving, CollisionGroup::Default,
                                                    static_cast<CollisionMask>(35), 1)));
    EXPECT_TRUE(log.Heard("ZynPhys::World::AddBody(): collision filter 35 does not exist"));
    EXPECT_TRUE(cluster.AddBody(first.body, Filter(ObjectLayerId::Moving, CollisionGroup::Default, CollisionMask::All, 1)));
    EXPECT_FALSE(cluster.AddBody(second.body, Filter(ObjectLayerId::Moving, CollisionGroup::Default, CollisionMask::All, 2)));
    EXPECT_TRUE(log.Heard("ZynPhys::World::AddBody(): world 'Cluster' is full (1 bodies)"));
    EXPECT_EQ(cluster.GetPhysicsSystem().getNumCollisionObjects(), 1);
    cluster.RemoveBody(first.body);
    EXPECT_EQ(cluster.GetGroupFilter(35).GetMask(), 0u);
    EXPECT_TRUE(log.Heard("ZynPhys::World::GetGroupFilter(): collision filter 35 does not exist"));
}

// A world torn down with bodies still in it, after stepping: nothing of it may stay behind.
TEST_F(WorldTest, TearDownLeavesNothingBehind) {
    btSphereShape sphere(1);
    std::vector<std::unique_ptr<SphereBody>> bodies;
    {
        WorldPtr world = World::Create("Main", 65536, 65536, 65536);
        ASSERT_NE(world, nullptr);
        for (uint32_t i = 0; i < 8; ++i) {
            bodies.push_back(std::make_unique<SphereBody>(sphere));
            ASSERT_TRUE(world->AddBody(bodies.back()->body,
                                       Filter(ObjectLayerId::Moving, CollisionGroup::Default, CollisionMask::All, i + 1)));
        }
        StepAndCountPairs(*world);
        EXPECT_EQ(world->GetGroupFilter(1).GetRefCount(), ZynCollisionGroupFilter::EmbeddedMarker + 8);
        EXPECT_EQ(WorldList::GetInstance()->Find("Main"), world.get());
    }
    EXPECT_EQ(WorldList::GetInstance()->Find("Main"), nullptr);
    bodies.clear();
#ifdef VESK_SANITIZE
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace
}  // namespace ZynPhys
