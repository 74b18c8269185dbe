// zynlib/assets/colormaptables.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "zynlib/assets/colormapxml.def"
#include "zynlib/containers/hashstring.h"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/containers/poolmap.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace ZynLib {

// The colour map format: the colour library, the player's colour file and colour profiles.
enum ColorMapXML : int32_t {};

// Key ids of the colour map format, one per name of the list: ColorMapKey::Name is the id of
// "name". Generated from the list, so a key cannot name another row than its own.
namespace ColorMapKey {
namespace order {
#define ZYN_COLORMAP_POSITION(key, name) key,
enum : int32_t { kEmptyName, ZYN_COLORMAP_XML(ZYN_COLORMAP_POSITION) kEndOfList };
#undef ZYN_COLORMAP_POSITION
}  // namespace order
#define ZYN_COLORMAP_KEY(key, name) inline constexpr int32_t key = order::key;
ZYN_COLORMAP_XML(ZYN_COLORMAP_KEY)
#undef ZYN_COLORMAP_KEY
}  // namespace ColorMapKey

// With the empty row.
inline constexpr size_t ColorMapXMLCount = ColorMapKey::order::kEndOfList;
using ColorMapXMLTable = LookupKeyName<ColorMapXML, ColorMapXMLCount>;
using ColorMapXMLNode = XMLNode;
// Nodes carry the first template flag; values are written plain.
using ColorMapXMLFormat = XMLNodeBase<ColorMapXMLNode, ColorMapXMLTable, true, false>;
using ColorMapXMLDoc = XMLDocBase<ColorMapXMLFormat>;

// The colour of an id that has none: a see-through magenta nobody would pick on purpose.
inline constexpr uint32_t kMissingColor = 0x99FF00FFu;

// One colour definition ("color" in "colors"). Colours are 32-bit ARGB.
struct ColorEntry {
    HashString id;
    uint32_t color = kMissingColor;
    uint32_t value = 0;
    uint8_t personal = 0;      // the player's colour file defines it
    uint8_t personalNew = 0;   // only the player's colour file defines it
};

// One mapping ("mapping" in "mappings"): a name the game asks for and the colour it shows.
struct ColorMappingEntry {
    HashString id;
    // The mapping's colour definition, filled by the colour map's reader.
    HashString reference;      // the colour it takes its values from; empty until read
    uint32_t numbers[2] = {0, 0};
    uint32_t color = kMissingColor;
    uint32_t glow = 0;
    uint8_t personal = 0;      // the player's colour file defines it
};

// Entries by id hash, unique. Nodes come from the table's pool: an entry keeps its address
// until it is removed, and a removed entry's node serves the next insertion.
template <class Entry>
class ColorMapTable {
public:
    // The entry of the id's hash and whether it is new. A present entry is returned as it
    // stands, never reset.
    std::pair<Entry*, bool> Insert(const HashString& id) {
        const auto [it, inserted] = tree_.try_emplace(id.GetHash());
        if (inserted)
            it->second.id = id;
        return {&it->second, inserted};
    }
    Entry* Find(uint64_t hash) {
        const auto it = tree_.find(hash);
        return it == tree_.end() ? nullptr : &it->second;
    }
    const Entry* Find(uint64_t hash) const {
        const auto it = tree_.find(hash);
        return it == tree_.end() ? nullptr : &it->second;
    }
    Entry* Find(std::string_view id) { return Find(FNV1Hash32(id)); }
    const Entry* Find(std::string_view id) const { return Find(FNV1Hash32(id)); }
    // Takes the entry out (the colour map drops entries whose values cannot be read); its
    // node goes back to the pool. False when the entry is not in this table.
    bool Unlink(const Entry& entry) {
        const auto it = tree_.find(entry.id.GetHash());
        if (it == tree_.end() || &it->second != &entry)
            return false;
        tree_.erase(it);
        return true;
    }
    void Clear() { tree_.clear(); }

    size_t Size() const { return tree_.size(); }
    bool Empty() const { return tree_.empty(); }
    // Nodes in the pool, free ones included.
    size_t Capacity() const { return tree_.capacity(); }
    // In ascending hash order; *it is a pair of hash and entry.
    auto begin() const { return tree_.begin(); }
    auto end() const { return tree_.end(); }

private:
    ZynTL::poolmap<uint64_t, Entry> tree_;
};

using ColorTable = ColorMapTable<ColorEntry>;
using ColorMappingTable = ColorMapTable<ColorMappingEntry>;

// One colour profile file that the options screen offers.
struct ColorProfileEntry {
    // From the profile's root element: its first "name" attribute, empty when it has none.
    ColorProfileEntry(std::string_view profileFileId, const ColorMapXMLNode& element);

    std::string fileId;
    std::string name;
};

}  // namespace ZynLib
