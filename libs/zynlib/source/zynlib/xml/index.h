// zynlib/xml/index.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/containers/hashstring.h"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace ZynLib {

// The index file format: a root "index" with "entry" children, each with a "name" (the
// key) and a "value" (the path) attribute.
enum IndexXML : int32_t {};
namespace IndexKey {
inline constexpr int32_t Index = 1;
inline constexpr int32_t Entry = 2;
inline constexpr int32_t Name = 3;
inline constexpr int32_t Value = 4;
}  // namespace IndexKey
inline constexpr size_t IndexXMLCount = 5;
using IndexXMLTable = LookupKeyName<IndexXML, IndexXMLCount>;
using IndexXMLNode = XMLNode;
using IndexXMLFormat = XMLNodeBase<IndexXMLNode, IndexXMLTable, false, false>;
using IndexXMLDoc = XMLDocBase<IndexXMLFormat>;

}  // namespace ZynLib

// Maps the short names of an index file (components, macros, mouse cursors) to file paths.
// Names ending in "*" stand for every name with that prefix (Lookup).
//
// Not thread-safe: Lookup may add entries, so lookups on one index must not overlap with
// each other or with an import, and an answered entry stays valid only until the next
// import or the next entry a lookup adds.
class Index {
public:
    struct Entry {
        uint64_t hash = ZynLib::kEmptyNameHash;   // of the lower-cased name; entries differ by it alone
        std::string name;                         // lower-cased
        std::string value;                        // lower-cased, with the importer's path prefix
        int32_t extension = 0;                    // 1-based extension the value points into, 0 for the base game
    };

    // Reads the index file (a data-file name as for any XML document) in place of the
    // current entries. Names and values are lower-cased; `pathPrefix` goes in front of every
    // non-empty value. An entry without a name is dropped; of entries with the same name
    // hash the later one's value wins. A file that fails to load or has no "index" root is
    // logged and the index keeps its entries (false).
    bool Import(const char* fileName, std::string_view pathPrefix = {});

    // The entry of a name, given in the lower case the index stores: the exact entry, else
    // the entry of the longest matching wildcard name ("abc*", ..., "*"). A wildcard entry
    // whose value ends in "*" is resolved for the name (the "*" replaced by the rest of the
    // name) and the result kept as an exact entry for the next lookup. A miss answers the
    // empty entry (empty value), never a null.
    const Entry& Lookup(const char* name, size_t length);
    const Entry& Lookup(std::string_view name) { return Lookup(name.data(), name.size()); }

    // The one program-wide empty entry that misses answer.
    static const Entry& GetEmptyEntry();

    // Sorted by ascending hash.
    const std::vector<Entry>& GetEntries() const { return entries_; }
    // The file name of the last successful import.
    const std::string& GetFileName() const { return fileName_; }

private:
    // The first entry whose hash is not below `hash`.
    std::vector<Entry>::iterator LowerBound(uint64_t hash);

    std::vector<Entry> entries_;   // sorted by hash, so lookups are binary searches
    std::string fileName_;
};
