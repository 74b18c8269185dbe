// zynlib/containers/idbasedptr.h
#pragma once
#include <cstdint>

#include "zynlib/containers/autoidmap.h"

namespace ZynLib {

// A weak reference held as an id and resolved on use, so that an object deleted meanwhile
// reads as absent. T is the class handed out; Owner the class whose map gives the ids (T or
// a base of it); RequiredKinds the kind marks a slot must carry to resolve. Not thread-safe:
// one holder, one thread.
template <class T, class Owner = T, uint32_t RequiredKinds = 0>
class IDBasedPtr {
public:
    IDBasedPtr() = default;
    explicit IDBasedPtr(uint64_t id) : id_(id) {}
    explicit IDBasedPtr(const T* object) : id_(object ? uint64_t(object->GetID()) : 0) {}

    // The object, or null; a failed resolve forgets the id, so the pointer stays empty.
    T* Get() {
        T* found = static_cast<T*>(AutoIDMap<Owner>::Find(id_, RequiredKinds));
        if (!found)
            id_ = 0;
        return found;
    }
    uint64_t GetID() const { return id_; }
    void Reset() { id_ = 0; }

private:
    uint64_t id_ = 0;
};

}  // namespace ZynLib
