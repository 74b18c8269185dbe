// physics/physicssettings.cpp
#include "physics/physicssettings.h"

#include <btBulletDynamicsCommon.h>

namespace ZynPhys {

PhysicsSettings MakeWorldPhysicsSettings() {
    PhysicsSettings settings;
    // Universe objects are moved by their controllers every frame; a sleeping body would
    // stop following them.
    settings.timeBeforeSleep = 10000.0f;
    settings.allowSleeping = false;
    return settings;
}

void ApplyPhysicsSettings(const PhysicsSettings& settings, btDiscreteDynamicsWorld& system) {
    btContactSolverInfo& info = system.getSolverInfo();
    info.m_numIterations = static_cast<int>(settings.numVelocitySteps);
    info.m_erp = settings.baumgarte;
    info.m_erp2 = settings.baumgarte;
    info.m_linearSlop = settings.penetrationSlop;
    info.m_restitutionVelocityThreshold = settings.minVelocityForRestitution;
    info.m_splitImpulse = settings.numPositionSteps > 0 ? 1 : 0;
    if (settings.constraintWarmStart)
        info.m_solverMode |= SOLVER_USE_WARMSTARTING;
    else
        info.m_solverMode &= ~SOLVER_USE_WARMSTARTING;
    if (settings.deterministicSimulation)
        info.m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
    gDisableDeactivation = !settings.allowSleeping;
    gDeactivationTime = settings.timeBeforeSleep;
}

}  // namespace ZynPhys
