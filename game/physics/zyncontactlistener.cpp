// physics/zyncontactlistener.cpp
#include "physics/zyncontactlistener.h"

#include <btBulletDynamicsCommon.h>

namespace ZynPhys {

void ZynContactListener::Install(btDiscreteDynamicsWorld& system) {
    system.setInternalTickCallback(&ZynContactListener::OnTick, this, false);
}

void ZynContactListener::OnTick(btDynamicsWorld* world, btScalar) {
    auto* self = static_cast<ZynContactListener*>(world->getWorldUserInfo());
    if (!self)
        return;
    btDispatcher* dispatcher = world->getDispatcher();
    uint32_t touching = 0;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        if (dispatcher->getManifoldByIndexInternal(i)->getNumContacts() > 0)
            ++touching;
    }
    self->touchingPairs_ = touching;
}

}  // namespace ZynPhys
