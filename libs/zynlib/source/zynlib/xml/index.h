// zynlib/xml/index.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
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
// The entries of the file are fixed between imports; lookups may run on any thread at
// once. An import must not overlap with lookups on the same index.
class Index {
public:
    struct Entry {
        uint64_t hash = ZynLib::kEmptyNameHash;   // of the lower-cased name; entries differ by it alone
        std::string name;                         // lower-cased
        std::string value;                        // lower-cased, with the importer's path prefix
        int32_t extension = 0;                    // 1-based extension the value points into, 0 for the base game
    };

    // What a file that cannot be read or is no index does: the component and macro indexes
    // cannot do without theirs and end the program (exit code 1065 for a file that does not
    // load, 1066 for another root); other users log it and go on.
    enum class OnFailure { Log, Exit };
    static constexpr uint32_t kExitLoadFailed = 1065;
    static constexpr uint32_t kExitNotAnIndex = 1066;

    // Pattern resolutions kept for later lookups; names come from saves and scripts, so
    // the cache is bounded and a full one resolves without keeping.
    static constexpr size_t kMaxResolved = 8192;

    Index();
    ~Index();
    Index(Index&&) noexcept;
    Index& operator=(Index&&) noexcept;

    // Reads the index file (a data-file name as for any XML document) in place of the
    // current entries. Names and values are lower-cased; `pathPrefix` goes in front of every
    // non-empty value. An entry without a name is dropped, and so is one whose path is
    // absolute or steps up with ".." (logged: index files come from extensions too). Of
    // entries with the same name hash the first keeps its place and name, the later one's
    // value wins. A file that fails to load or has no "index" root is fatal under
    // OnFailure::Exit; else it is logged and the index keeps its entries (false).
    bool Import(const char* fileName, std::string_view pathPrefix = {}, OnFailure onFailure = OnFailure::Log);

    // Takes `entries` in file order as the whole content: sorted by hash, entries of one
    // hash merged as Import merges them. Forgets every resolved pattern.
    void Assign(std::vector<Entry> entries, std::string fileName);
    // No entries, no file name.
    void Clear();

    // The entry of a name, given in the lower case the index stores: the exact entry, else
    // the entry of the longest matching wildcard name ("abc*", ..., "*"). A wildcard entry
    // whose value ends in "*" is resolved for the name (the "*" replaced by the rest of the
    // name) and the result kept for the next lookup. A rest that could leave the pattern's
    // folder (anything but a-z, 0-9 and _) is refused with a log line. A miss answers the
    // empty entry (empty value), never a null. Answers stay valid until the next import.
    // LookupWithoutKeeping keeps no resolution (for callers that keep what they find
    // themselves, so that names that find nothing do not fill the index); its answer is
    // valid until this thread's next lookup.
    const Entry& Lookup(const char* name, size_t length) { return Find(name, length, true); }
    const Entry& Lookup(std::string_view name) { return Find(name.data(), name.size(), true); }
    const Entry& LookupWithoutKeeping(std::string_view name) { return Find(name.data(), name.size(), false); }

    // The one program-wide empty entry that misses answer.
    static const Entry& GetEmptyEntry();

    // The entries of the file, sorted by ascending hash; resolved patterns are not among them.
    const std::vector<Entry>& GetEntries() const { return entries_; }
    // How many pattern resolutions are kept.
    size_t GetResolvedCount() const;
    // The file name of the last successful import.
    const std::string& GetFileName() const { return fileName_; }

private:
    struct Resolved;
    const Entry& Find(const char* name, size_t length, bool keep);

    // The first entry whose hash is not below `hash`.
    std::vector<Entry>::const_iterator LowerBound(uint64_t hash) const;
    const Entry* FindExact(uint64_t hash) const;

    std::vector<Entry> entries_;   // sorted by hash, so lookups are binary searches
    std::string fileName_;
    std::unique_ptr<Resolved> resolved_;   // behind its own lock: lookups on any thread add to it
};
