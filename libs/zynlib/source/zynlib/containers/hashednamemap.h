// zynlib/containers/hashednamemap.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/core/singleton.h"
#include "zynlib/containers/smallvector.h"

namespace ZynLib {

// A sorted set of name numbers without duplicates (a tag set); four stay inline.
using NameIdList = SmallVector<uint32_t, 4>;

// The program-wide map from a name (a tag, a group name) to a small dense number, handed
// out in order of first use: 1, 2, 3, ...; 0 is the empty, invalid name. Data files, scripts
// and the code register names as they meet them, and numbers are never taken back, so
// records may keep them for the whole run. Names are told apart by their 64-bit name hash
// alone. Created by the game client's start before the libraries are read.
//
// No lock: names are registered on the thread that loads the libraries, and only read once
// the game runs.
class HashedNameMap : public Singleton<HashedNameMap> {
public:
    static constexpr uint32_t InvalidId = 0;

    HashedNameMap();

    // The number of a name; a name not seen before is added with the next number (the count
    // of names held so far). The empty name gives InvalidId and adds nothing.
    uint32_t Find(std::string_view name);
    uint32_t Find(const char* name, size_t length) { return Find(std::string_view(name, name ? length : 0)); }

    // The name of a number; empty for InvalidId and for a number never handed out.
    const std::string& GetName(uint32_t id) const;
    // The count of names held, the empty name included.
    size_t GetCount() const { return names_.size(); }

    // Splits the text at blanks (empty pieces skipped), finds or adds every piece and
    // inserts its number into the sorted set unless it is there already.
    void ParseIdList(NameIdList& ids, std::string_view text);

    // Inserts the number into the sorted set unless it is there already.
    static void InsertSorted(NameIdList& ids, uint32_t id);
    // Whether the sorted set holds the number.
    static bool Contains(const NameIdList& ids, uint32_t id);

private:
    std::map<uint64_t, uint32_t> ids_;   // by name hash
    std::vector<std::string> names_;     // by number; entry 0 is the empty name
};

}  // namespace ZynLib
