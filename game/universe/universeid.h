// universe/universeid.h
#pragma once
#include <cstdint>

#include "zynlib/containers/autoidmap.h"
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
// generation or a component under construction. Lock-free, callable on any thread.
Component* FindComponentByID(uint64_t id);

}  // namespace U
