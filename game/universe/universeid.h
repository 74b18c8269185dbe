// universe/universeid.h
#pragma once
#include <cstdint>

#include "zynlib/containers/autoidmap.h"
#include "zynlib/containers/idbasedptr.h"
#include "zynlib/core/refcountable.h"
#include "zynlib/core/smem.h"

namespace U {

class Component;

// The base of every object that carries a universe ID: a 64-bit value, the slot number + 1
// in bits 0-24 (0: no object) and the slot's generation in bits 25-40. The ID is the one
// reference to a component that stays safe across frames, threads, events and saved games:
// whoever keeps a component for later keeps its ID and resolves it on use.
class UniverseID : public ZynLib::ExportableIDBase<UniverseID, MemCategory(3), unsigned long long> {
public:
    using IDMapForm = ZynLib::UniverseIDForm;

protected:
    UniverseID() = default;
};

// The one program-wide map of universe IDs. The game client creates it at start-up; the
// first ID handed out creates it when it does not exist yet.
using UniverseIDMap = ZynLib::AutoIDMap<UniverseID>;

// The slot mark set once a component's constructor has finished (the published flag): only
// published IDs resolve through FindComponentByID.
inline constexpr uint32_t kUniverseIDPublished = 0x4;

// The live, fully constructed component of an ID; null for 0, a free slot, a stale
// generation, an ID with any of bits 41-63 set, a component under construction or one
// whose last reference is gone. Lock-free; the answer is only safe to use on the game
// thread, where the tree holds components alive. Other threads use AcquireComponentByID.
Component* FindComponentByID(uint64_t id);
// A component kept by its ID and resolved on use exactly as FindComponentByID (game thread).
using ComponentIDPtr = ZynLib::IDBasedPtr<Component, UniverseID, kUniverseIDPublished>;

// FindComponentByID with a counted reference taken, for threads other than the game
// thread: empty when the component is not found or already dying. Takes the ID map's lock
// for the instant between finding and counting, so the component cannot be deleted between.
ZynLib::CountedPtr<Component> AcquireComponentByID(uint64_t id);
// FindComponentByID, narrowed to components whose real class is a ship (so a wreck still
// resolves).
Component* LookupShipByID(uint64_t id);
// Takes a component out of FindComponentByID when its count reaches dying, so that no one
// finds it while its derived destructors run; its ID stays taken until the ID base goes.
void UnpublishComponentID(uint64_t id);

}  // namespace U
