// tables/gamestartloadout.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tables/gamestartxmltable.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

inline constexpr uint32_t kInvalidLoadoutGroup = 0xFFFFFFFFu;

// What the loadout writer names from other libraries: the loadout group names by index
// and the weapon-mode enumeration.
struct LoadoutNames {
    std::span<const std::string> groups;
    // The mode's name; null or empty when the enumeration has none for the value.
    const char* (*weaponModeName)(int32_t mode) = nullptr;
};

// One equipment entry of a custom game start's loadout.
struct GameStartLoadoutEntry {
    std::string macro;        // the macro's name
    std::string path;
    uint32_t group = kInvalidLoadoutGroup;
    int32_t minimum = 1;
    int32_t maximum = 1;
    bool percent = false;
    bool optional = false;
    std::string ammunition;   // the ammunition macro's name; empty for none
    int32_t weaponMode = 0;   // 0: not set

    // Sets the entry's attributes on the node in the file's order: "macro", "path" (not
    // when it is ".."), "group" (empty for an unknown group), the count ("exact" when
    // minimum and maximum agree, else "min" and "max", each left out when it is 1),
    // "percent" and "optional" when set, "ammunition" when there is one, and "weaponmode"
    // when set (its name, or its number when the enumeration has no name for it).
    void WriteAttributes(ZynLib::XMLNode& node, const LoadoutNames& names) const;
};

}  // namespace U
