// tables/componentdbxmltables.h
#pragma once
#include <cstdint>

#include "tables/nametable.h"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

// The element and attribute names of the component class libraries (ship, station, module
// set, module, room, character and prop classes), one list: an id is the name's position,
// 0 the empty, unknown name. Library files store names, but the ids are what the class
// readers compare, so the list keeps its order where it is not alphabetical ("owner" before
// "overridenpc", "welfare" before "weight"): add at the end only.
#define VESK_COMPONENT_DB_XML(ROW) \
    ROW(Actor, "actor") ROW(Allownopaint, "allownopaint") ROW(Ammo, "ammo") ROW(Arrival, "arrival") \
    ROW(Autoadvanceseed, "autoadvanceseed") ROW(Base, "base") ROW(Basket, "basket") ROW(Bookmark, "bookmark") \
    ROW(Build, "build") ROW(Capturable, "capturable") ROW(Cargo, "cargo") ROW(Category, "category") \
    ROW(Chance, "chance") ROW(Character, "character") ROW(Characters, "characters") ROW(Clothing, "clothing") \
    ROW(Comm, "comm") ROW(Comment, "comment") ROW(Compatibilities, "compatibilities") \
    ROW(Constructionplan, "constructionplan") ROW(Constructionvesselrequired, "constructionvesselrequired") \
    ROW(Context, "context") ROW(Default, "default") ROW(Defence, "defence") ROW(Description, "description") \
    ROW(Dock, "dock") ROW(Drop, "drop") ROW(Economy, "economy") ROW(Efficiency, "efficiency") \
    ROW(Engine, "engine") ROW(Engineer, "engineer") ROW(Equipmentmods, "equipmentmods") ROW(Exact, "exact") \
    ROW(Extension, "extension") ROW(Faction, "faction") ROW(Fillamount, "fillamount") \
    ROW(Fillpercent, "fillpercent") ROW(Fillvalue, "fillvalue") ROW(Flags, "flags") ROW(Group, "group") \
    ROW(Habitation, "habitation") ROW(Id, "id") ROW(Index, "index") ROW(Inventory, "inventory") \
    ROW(Level, "level") ROW(Limit, "limit") ROW(Limits, "limits") ROW(List, "list") ROW(Loadout, "loadout") \
    ROW(Macro, "macro") ROW(Macros, "macros") ROW(Maintenance, "maintenance") ROW(Max, "max") \
    ROW(Maxlimits, "maxlimits") ROW(Min, "min") ROW(Mk, "mk") ROW(Mods, "mods") ROW(Module, "module") \
    ROW(Modules, "modules") ROW(Modulesets, "modulesets") ROW(Multiple, "multiple") ROW(Name, "name") \
    ROW(Object, "object") ROW(Onjobrespawn, "onjobrespawn") ROW(Other, "other") ROW(Owner, "owner") \
    ROW(Overridenpc, "overridenpc") ROW(Page, "page") ROW(Paint, "paint") ROW(People, "people") \
    ROW(Person, "person") ROW(Pier, "pier") ROW(Pilot, "pilot") ROW(Player, "player") \
    ROW(Processing, "processing") ROW(Production, "production") ROW(Profile, "profile") ROW(Prop, "prop") \
    ROW(Props, "props") ROW(Purpose, "purpose") ROW(Quality, "quality") ROW(Quantity, "quantity") \
    ROW(Race, "race") ROW(Radar, "radar") ROW(Ref, "ref") ROW(Required, "required") \
    ROW(Respectquota, "respectquota") ROW(Role, "role") ROW(Room, "room") ROW(Rooms, "rooms") \
    ROW(Scale, "scale") ROW(Security, "security") ROW(Seed, "seed") ROW(Select, "select") \
    ROW(Selection, "selection") ROW(Sellable, "sellable") ROW(Set, "set") ROW(Shield, "shield") \
    ROW(Ship, "ship") ROW(Ships, "ships") ROW(Size, "size") ROW(Skill, "skill") ROW(Skills, "skills") \
    ROW(Stage, "stage") ROW(Station, "station") ROW(Stations, "stations") ROW(Stock, "stock") \
    ROW(Storage, "storage") ROW(Tags, "tags") ROW(Type, "type") ROW(Unit, "unit") ROW(Units, "units") \
    ROW(Useplanloadout, "useplanloadout") ROW(Variation, "variation") ROW(Venture, "venture") \
    ROW(Ware, "ware") ROW(Wares, "wares") ROW(Weapon, "weapon") ROW(Welfare, "welfare") ROW(Weight, "weight")
enum ComponentDBXML : int32_t {};
namespace ComponentDBKey {
VESK_TABLE_KEYS(VESK_COMPONENT_DB_XML)
}  // namespace ComponentDBKey
inline constexpr size_t ComponentDBXMLCount = ComponentDBKey::order::kEndOfList;
static_assert(ComponentDBXMLCount == 121);

// The element and attribute names of the component group libraries (ship, room and
// character groups, construction plan groups), one list as above.
#define VESK_COMPONENT_GROUP_DB_XML(ROW) \
    ROW(Character, "character") ROW(Characters, "characters") ROW(Constructionplan, "constructionplan") \
    ROW(Description, "description") ROW(Dummy, "dummy") ROW(Group, "group") ROW(Groups, "groups") \
    ROW(Macro, "macro") ROW(Name, "name") ROW(Select, "select") ROW(Selection, "selection") \
    ROW(Weight, "weight")
enum ComponentGroupDBXML : int32_t {};
namespace ComponentGroupDBKey {
VESK_TABLE_KEYS(VESK_COMPONENT_GROUP_DB_XML)
}  // namespace ComponentGroupDBKey
inline constexpr size_t ComponentGroupDBXMLCount = ComponentGroupDBKey::order::kEndOfList;
static_assert(ComponentGroupDBXMLCount == 13);

using ComponentDBXMLTable = ZynLib::LookupKeyName<ComponentDBXML, ComponentDBXMLCount>;
using ComponentDBXMLNameTable = Tables::NameTable<ComponentDBXML, ComponentDBXMLCount>;
using ComponentDBXMLNode = ZynLib::XMLNode;
using ComponentDBXMLFormat = ZynLib::XMLNodeBase<ComponentDBXMLNode, ComponentDBXMLTable, true, false>;
using ComponentDBXMLDoc = XMLDocBase<ComponentDBXMLFormat>;

using ComponentGroupDBXMLTable = ZynLib::LookupKeyName<ComponentGroupDBXML, ComponentGroupDBXMLCount>;
using ComponentGroupDBXMLNameTable = Tables::NameTable<ComponentGroupDBXML, ComponentGroupDBXMLCount>;
using ComponentGroupDBXMLNode = ZynLib::XMLNode;
using ComponentGroupDBXMLFormat =
    ZynLib::XMLNodeBase<ComponentGroupDBXMLNode, ComponentGroupDBXMLTable, true, false>;
using ComponentGroupDBXMLDoc = XMLDocBase<ComponentGroupDBXMLFormat>;

// The tables, built on first use (and before the game's main work starts), registered as
// their formats' one tables.
const ComponentDBXMLNameTable& GetComponentDBXMLTable();
const ComponentGroupDBXMLNameTable& GetComponentGroupDBXMLTable();

// This file's start-up initialiser: the group table first, then the class table.
void InitComponentDBXMLTables();

}  // namespace U
