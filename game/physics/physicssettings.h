// physics/physicssettings.h
#pragma once
#include <cstdint>

class btDiscreteDynamicsWorld;

namespace ZynPhys {

// The solver and sleep settings of a world, with the values the physics design was tuned
// with. Bullet takes those it has a counterpart for (ApplyPhysicsSettings); the others are
// kept here for the parts of the layer that do the same work themselves.
struct PhysicsSettings {
    int32_t maxInFlightBodyPairs = 16384;
    int32_t stepListenersBatchSize = 8;
    int32_t stepListenerBatchesPerJob = 1;
    float baumgarte = 0.2f;
    float speculativeContactDistance = 0.02f;
    float penetrationSlop = 0.02f;
    float linearCastThreshold = 0.75f;
    float linearCastMaxPenetration = 0.25f;
    float manifoldTolerance = 1.0e-3f;
    float maxPenetrationDistance = 0.2f;
    float bodyPairCacheMaxDeltaPositionSq = 1.0e-6f;
    float bodyPairCacheCosMaxDeltaRotationDiv2 = 0.9998477f;
    float contactNormalCosMaxDeltaRotation = 0.9961947f;
    float contactPointPreserveLambdaMaxDistSq = 1.0e-4f;
    uint32_t numVelocitySteps = 10;
    uint32_t numPositionSteps = 2;
    float minVelocityForRestitution = 1.0f;
    float timeBeforeSleep = 0.5f;
    float pointVelocitySleepThreshold = 0.03f;
    bool deterministicSimulation = true;
    bool constraintWarmStart = true;
    bool useBodyPairContactCache = true;
    bool useManifoldReduction = true;
    bool useLargeIslandSplitter = true;
    bool allowSleeping = true;
    bool checkActiveEdges = true;
};

// The settings every world runs with: the defaults above, except that nothing ever sleeps.
PhysicsSettings MakeWorldPhysicsSettings();

// Hands Bullet the settings it has a counterpart for: velocity iterations, Baumgarte factor,
// slop, restitution threshold, warm starting, solver order. Sleeping is process-wide in
// Bullet; every world asks for the same, so setting it again is harmless.
void ApplyPhysicsSettings(const PhysicsSettings& settings, btDiscreteDynamicsWorld& system);

}  // namespace ZynPhys
