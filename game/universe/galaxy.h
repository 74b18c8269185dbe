// universe/galaxy.h
#pragma once
#include "universe/space.h"

namespace U {

// The root of the running universe: holds the clusters. The universe object owns it.
class Galaxy final : public Space {
public:
    Galaxy(const Macro* macro, ComponentState state) : Space(ComponentClassID::Galaxy, macro, state) {}
};

}  // namespace U
