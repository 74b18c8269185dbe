// data/componentgroupdbs.h
#pragma once
#include "data/groupdb.h"

namespace U {

// The six component group databases: named groups of character, ship, room, prop and
// module macros and of construction-plan ids, each read from its own library right
// before the class database of its kind.
class CharacterGroupDB : public ZynLib::StringGroupDB<CharacterGroupDB>, public ZynLib::Singleton<CharacterGroupDB> {
public:
    static constexpr const char* kLibrary = "charactergroups";
    CharacterGroupDB();
};

class ShipGroupDB : public ZynLib::StringGroupDB<ShipGroupDB>, public ZynLib::Singleton<ShipGroupDB> {
public:
    static constexpr const char* kLibrary = "shipgroups";
    ShipGroupDB();
};

class RoomGroupDB : public ZynLib::StringGroupDB<RoomGroupDB>, public ZynLib::Singleton<RoomGroupDB> {
public:
    static constexpr const char* kLibrary = "roomgroups";
    RoomGroupDB();
};

class PropGroupDB : public ZynLib::StringGroupDB<PropGroupDB>, public ZynLib::Singleton<PropGroupDB> {
public:
    static constexpr const char* kLibrary = "propgroups";
    PropGroupDB();
};

class ModuleGroupDB : public ZynLib::StringGroupDB<ModuleGroupDB>, public ZynLib::Singleton<ModuleGroupDB> {
public:
    static constexpr const char* kLibrary = "modulegroups";
    ModuleGroupDB();
};

class StationGroupDB : public ZynLib::StringGroupDB<StationGroupDB>, public ZynLib::Singleton<StationGroupDB> {
public:
    static constexpr const char* kLibrary = "stationgroups";
    StationGroupDB();
};

}  // namespace U
