// data/componentgroupdbs.cpp
#include "data/componentgroupdbs.h"

namespace U {

namespace {

// The roles of the component group format's names; character and station groups differ
// from the others in a few of them.
ZynLib::GroupKindKeys ComponentGroupKeys() {
    using namespace ComponentGroupDBKey;
    ZynLib::GroupKindKeys keys;
    keys.root = Groups;
    keys.group = Group;
    keys.key = Name;
    keys.nameText = Dummy;
    keys.description = Description;
    keys.leaf = Macro;
    keys.reference = Group;
    keys.entry = Select;
    keys.selection = Selection;
    keys.weight = Weight;
    keys.order = Dummy;
    return keys;
}

ZynLib::GroupKindKeys CharacterGroupKeys() {
    ZynLib::GroupKindKeys keys = ComponentGroupKeys();
    keys.root = ComponentGroupDBKey::Characters;
    keys.group = ComponentGroupDBKey::Character;
    keys.reference = ComponentGroupDBKey::Character;
    keys.description = ComponentGroupDBKey::Dummy;
    return keys;
}

ZynLib::GroupKindKeys StationGroupKeys() {
    ZynLib::GroupKindKeys keys = ComponentGroupKeys();
    keys.leaf = ComponentGroupDBKey::Constructionplan;
    return keys;
}

}  // namespace

CharacterGroupDB::CharacterGroupDB() : StringGroupDB(CharacterGroupKeys()) {}
ShipGroupDB::ShipGroupDB() : StringGroupDB(ComponentGroupKeys()) {}
RoomGroupDB::RoomGroupDB() : StringGroupDB(ComponentGroupKeys()) {}
PropGroupDB::PropGroupDB() : StringGroupDB(ComponentGroupKeys()) {}
ModuleGroupDB::ModuleGroupDB() : StringGroupDB(ComponentGroupKeys()) {}
StationGroupDB::StationGroupDB() : StringGroupDB(StationGroupKeys()) {}

}  // namespace U
