// tables/gamestartloadout.cpp
#include "tables/gamestartloadout.h"

namespace U {

void GameStartLoadoutEntry::WriteAttributes(ZynLib::XMLNode& node, const LoadoutNames& names) const {
    node.SetAttribute(GameStartKey::Macro, macro);
    if (path != "..")
        node.SetAttribute(GameStartKey::Path, path);
    node.SetAttribute(GameStartKey::Group, group < names.groups.size() ? names.groups[group] : std::string());
    if (minimum == maximum) {
        if (minimum != 1)
            node.SetAttribute(GameStartKey::Exact, minimum);
    } else {
        if (minimum != 1)
            node.SetAttribute(GameStartKey::Min, minimum);
        if (maximum != 1)
            node.SetAttribute(GameStartKey::Max, maximum);
    }
    if (percent)
        node.SetAttribute(GameStartKey::Percent, "1");
    if (optional)
        node.SetAttribute(GameStartKey::Optional, "1");
    if (!ammunition.empty())
        node.SetAttribute(GameStartKey::Ammunition, ammunition);
    if (weaponMode != 0) {
        const char* name = names.weaponModeName ? names.weaponModeName(weaponMode) : nullptr;
        if (name && *name)
            node.SetAttribute(GameStartKey::WeaponMode, name);
        else
            node.SetAttribute(GameStartKey::WeaponMode, weaponMode);
    }
}

}  // namespace U
