// universe/space.h
#pragma once
#include "universe/component.h"

namespace U {

// The base of the components that hold others in a region of space: the galaxy, clusters,
// sectors and zones. Spaces never change their class with their state.
class Space : public Component {
protected:
    Space(ComponentClassID classID, const Macro* macro, ComponentState state) : Component(classID, macro, state) {}
};

// A star system in the galaxy; holds sectors.
class Cluster final : public Space {
public:
    Cluster(const Macro* macro, ComponentState state) : Space(ComponentClassID::Cluster, macro, state) {}
};

// A part of a cluster; holds zones.
class Sector final : public Space {
public:
    Sector(const Macro* macro, ComponentState state) : Space(ComponentClassID::Sector, macro, state) {}
};

// A part of a sector where objects are placed.
class Zone final : public Space {
public:
    Zone(const Macro* macro, ComponentState state) : Space(ComponentClassID::Zone, macro, state) {}
};

}  // namespace U
