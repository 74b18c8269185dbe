// Fuzzes the catalog index reader against a data file size. The first four bytes are the
// data file's size (little-endian), the fifth chooses the entry prefix and tree; the rest
// is the index text. Every entry that survives must lie inside the data file and inside
// the game folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zynlib/io/cataloglist.h"
#include "zynlib/core/debuglog.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool HasParentStep(std::string_view key) {
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = key.find('\\', start);
        if (end == std::string_view::npos)
            end = key.size();
        if (key.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logReady = [] {
        Debug::CreateLogger();
        Debug::GetLogger()->GetPlatformListener().enabled = false;
        return true;
    }();
    (void)logReady;
    if (size < 5)
        return 0;

    PendingCatalog catalog;
    catalog.indexPath = "fuzz.cat";
    catalog.dataPath = "fuzz.dat";
    catalog.dataSize = uint64_t(data[0]) | uint64_t(data[1]) << 8 | uint64_t(data[2]) << 16 | uint64_t(data[3]) << 24;
    catalog.prefix = (data[4] & 1) ? "extensions\\Mod/" : "";
    const std::string_view keyPrefix = (data[4] & 1) ? "extensions\\mod\\" : "";
    catalog.personalEntries = (data[4] & 2) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 5), size - 5);

    CatalogList list;
    list.ImportIndex(catalog, text);
    // A second catalog over the same text exercises overriding and removal.
    list.ImportIndex(catalog, text);

    Check(list.GetEntries(!catalog.personalEntries).empty());
    for (const auto& [key, entry] : list.GetEntries(catalog.personalEntries)) {
        Check(entry.catalog == &catalog);
        Check(entry.size > 0);
        Check(entry.offset + static_cast<uint64_t>(entry.size) <= catalog.dataSize);
        Check(key.size() > keyPrefix.size() && key.compare(0, keyPrefix.size(), keyPrefix) == 0);
        Check(key.find('/') == std::string::npos && key.find(':') == std::string::npos);
        Check(!HasParentStep(key));
        for (const char c : key)
            Check(c < 'A' || c > 'Z');
        Check(list.FindCanonical(key, catalog.personalEntries) == &entry);
    }
    return 0;
}
