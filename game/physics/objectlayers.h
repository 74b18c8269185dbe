// physics/objectlayers.h
#pragma once
#include <cstdint>

namespace ZynPhys {

// What kind of body a body is, decided before any shape is looked at. Stored with every
// body; the names are the engine's.
using ObjectLayer = uint16_t;
namespace ObjectLayerId {
enum : ObjectLayer {
    Static = 0,     // bodies that never move
    Moving = 1,     // every other body without the NPC flag
    Character = 2,  // no body: the layer the walking character queries in
    NPC = 3,        // non-player characters and the mesh bodies that walkers meet
    Disabled = 4,   // bodies whose collision is switched off for a while
    Count = 5
};
}  // namespace ObjectLayerId

// Coarse families of object layers. Bullet's broadphase has no such layers, so the mapping
// and the tests against it are ours and run inside the overlap filter.
using BroadPhaseLayer = uint8_t;
namespace BroadPhaseLayerId {
enum : BroadPhaseLayer { Static = 0, Moving = 1, Characters = 2, Count = 3, Invalid = 0xFF };
}  // namespace BroadPhaseLayerId

// Maps object layers to broad-phase layers: {0, 1, 2, 2, 1}.
class ZynBroadphaseLayer {
public:
    ZynBroadphaseLayer();

    uint32_t GetNumBroadPhaseLayers() const { return BroadPhaseLayerId::Count; }
    // The broad-phase layer of layers 0-4; Invalid for any larger layer.
    BroadPhaseLayer GetBroadPhaseLayer(ObjectLayer layer) const;

private:
    BroadPhaseLayer table_[ObjectLayerId::Count];
};

// Whether bodies of an object layer are tested against a broad-phase layer at all.
class ZynObjectVsBroadPhaseLayerFilter {
public:
    bool ShouldCollide(ObjectLayer layer, BroadPhaseLayer broadPhaseLayer) const;
};

// Whether two object layers collide. Not symmetric for NPC: the first argument is the layer
// of the body or query that does the testing; together with the broad-phase test above the
// rule between two bodies is symmetric.
class ZynObjectLayerPairFilter {
public:
    bool ShouldCollide(ObjectLayer first, ObjectLayer second) const;
};

}  // namespace ZynPhys
