// universe/importidmap.h
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "zynlib/core/singleton.h"

namespace U {

// During a load: the identifier each object had when the game was saved, mapped to the
// identifier of the object created for it now (components and their links alike). References
// in saved data resolve through it. Filled and read on the loading thread only; whoever runs
// the load creates it before the first section and destroys it when the load has ended, so a
// later load starts from an empty map.
class ImportIDMap : public ZynLib::Singleton<ImportIDMap> {
public:
    // Enters savedID -> currentID. The first object registered for a saved identifier keeps
    // it: false (and no change) when the entry already maps to another object.
    bool Insert(uint64_t savedID, uint64_t currentID);
    // The current identifier of a saved one; 0 when none was registered.
    uint64_t Find(uint64_t savedID) const;
    size_t GetCount() const { return ids_.size(); }

private:
    std::map<uint64_t, uint64_t> ids_;
};

// "[0x" + lower-case hexadecimal digits + "]", the form saved games keep identifiers in.
std::string FormatBracketedHexID(uint64_t id);
// The number of a bracketed identifier: "[0x1f4a2]" or decimal "[16]". 0 for anything else:
// no brackets, a character that is no hexadecimal digit (but the "x" of "0x"), more than 16
// hexadecimal digits, a number that does not read whole or does not fit, or the value 0.
uint64_t ParseBracketedHexID(std::string_view text);
// ParseBracketedHexID, then the current identifier from the import map; 0 when the text is
// invalid, the saved identifier unknown or there is no map.
uint64_t ResolveBracketedHexID(std::string_view text);

}  // namespace U
