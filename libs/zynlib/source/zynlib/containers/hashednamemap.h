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
// out in order of first use: 1, 2, 3, ...; 0 is the empty, invalid name. Only data files and
// the code's own start-up vocabulary register names; scripts, expressions and saves look
// names up without adding them, or the table would grow for the whole session and an
// unknown name could never be told apart from a known one. Numbers are never taken back, so
// records may keep them for the whole run. A hash hit is confirmed by the text: a name that
// only shares another's hash gets no number (logged), never the other name's.
// Created by the game client's start before the libraries are read.
//
// No lock: names are registered on the thread that loads the libraries, and only read once
// the game runs.
class HashedNameMap : public Singleton<HashedNameMap> {
public:
    static constexpr uint32_t InvalidId = 0;

    HashedNameMap();

    // Registration, for data files and the start-up vocabulary: the number of a name; a name
    // not seen before is added with the next number (the count of names held so far). The
    // empty name, and a name whose hash belongs to a different name (logged), give InvalidId
    // and add nothing.
    uint32_t Find(std::string_view name);
    uint32_t Find(const char* name, size_t length) { return Find(std::string_view(name, name ? length : 0)); }
    // Lookup only, for scripts, expressions and saves: the number of a registered name, else
    // InvalidId; never adds a name.
    [[nodiscard]] uint32_t FindExisting(std::string_view name) const;

    // The name of a number; empty for InvalidId and for a number never handed out.
    const std::string& GetName(uint32_t id) const;
    // The count of names held, the empty name included.
    size_t GetCount() const { return names_.size(); }

    // Splits the text at blanks (empty pieces skipped), finds or adds every piece and
    // inserts its number into the sorted set unless it is there already.
    void ParseIdList(NameIdList& ids, std::string_view text);
    // As ParseIdList for text that may not add names: unknown pieces are left out. Returns
    // the count of pieces left out, so the caller can report them.
    [[nodiscard]] size_t ParseExistingIdList(NameIdList& ids, std::string_view text) const;

    // Inserts the number into the sorted set unless it is there already.
    static void InsertSorted(NameIdList& ids, uint32_t id);
    // Whether the sorted set holds the number.
    static bool Contains(const NameIdList& ids, uint32_t id);

private:
    // The number of the name with this hash, InvalidId when none; logs a name that shares
    // the hash of a different one on behalf of `operation`.
    uint32_t Match(uint64_t hash, std::string_view name, const char* operation) const;

    std::map<uint64_t, uint32_t> ids_;   // by name hash
    std::vector<std::string> names_;     // by number; entry 0 is the empty name
};

}  // namespace ZynLib
