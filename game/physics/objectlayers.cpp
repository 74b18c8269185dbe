// physics/objectlayers.cpp
#include "physics/objectlayers.h"

namespace ZynPhys {

ZynBroadphaseLayer::ZynBroadphaseLayer()
    : table_{BroadPhaseLayerId::Static, BroadPhaseLayerId::Moving, BroadPhaseLayerId::Characters,
             BroadPhaseLayerId::Characters, BroadPhaseLayerId::Moving} {}

BroadPhaseLayer ZynBroadphaseLayer::GetBroadPhaseLayer(ObjectLayer layer) const {
    return layer < ObjectLayerId::Count ? table_[layer] : static_cast<BroadPhaseLayer>(BroadPhaseLayerId::Invalid);
}

bool ZynObjectVsBroadPhaseLayerFilter::ShouldCollide(ObjectLayer layer, BroadPhaseLayer broadPhaseLayer) const {
    switch (layer) {
    case ObjectLayerId::Static:
        // Static bodies are only ever hit by moving ones; static against static is wasted work.
        return broadPhaseLayer == BroadPhaseLayerId::Moving;
    case ObjectLayerId::Moving:
        return broadPhaseLayer == BroadPhaseLayerId::Static || broadPhaseLayer == BroadPhaseLayerId::Moving;
    case ObjectLayerId::Character:
    case ObjectLayerId::NPC:
        return broadPhaseLayer == BroadPhaseLayerId::Characters;
    default:
        return false;
    }
}

bool ZynObjectLayerPairFilter::ShouldCollide(ObjectLayer first, ObjectLayer second) const {
    if (first == ObjectLayerId::Disabled || second == ObjectLayerId::Disabled)
        return false;
    if (first == ObjectLayerId::NPC)
        return second == ObjectLayerId::Character;
    return !(first == ObjectLayerId::Static && second == ObjectLayerId::Static);
}

}  // namespace ZynPhys
