// zynlib/io/cataloglist.cpp
#include "zynlib/io/cataloglist.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/text/pathname.h"
#include "zynlib/text/stringutil.h"

namespace {

std::unique_ptr<CatalogList> s_owned;
// Read by lookups on any thread; written only at start-up and shutdown.
std::atomic<CatalogList*> s_list{nullptr};

constexpr size_t kDigestLength = 32;
// A broken index (a binary file, a bad download) would otherwise bury the start-up error
// dialog's ring in one line per fault; the rest is summed up in one message.
constexpr size_t kReportedFaultsPerIndex = 10;

// The fields of one index line, read from the right because the path may contain blanks.
struct IndexLine {
    std::string_view path;
    std::string_view size;
};

bool SplitIndexLine(std::string_view line, IndexLine& fields) {
    const size_t digestSpace = line.rfind(' ');
    if (digestSpace == std::string_view::npos || line.size() != digestSpace + 1 + kDigestLength || digestSpace == 0)
        return false;
    const size_t timeSpace = line.rfind(' ', digestSpace - 1);
    if (timeSpace == std::string_view::npos || timeSpace == 0)
        return false;
    const size_t sizeSpace = line.rfind(' ', timeSpace - 1);
    if (sizeSpace == std::string_view::npos || sizeSpace == 0)
        return false;
    fields.path = line.substr(0, sizeSpace);
    fields.size = line.substr(sizeSpace + 1, timeSpace - sizeSpace - 1);
    return true;
}

// Plain decimal that fits 32 bits signed. Anything else would wrap into a removal (0) or a
// negative size that runs the offsets of the following entries backwards.
bool ParseSize(std::string_view text, int32_t& size) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, size);
    return error == std::errc() && stop == end;
}

void AppendWithBackslashes(std::string& text, std::string_view piece) {
    const size_t from = text.size();
    text.append(piece);
    std::replace(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), '/', '\\');
}

// The version of a "<nn>_diff_v<version>.cat" name, or 0 when the text after the marker is
// not digits up to the dot.
uint32_t DiffVersion(std::string_view fileName, std::string_view marker) {
    const size_t at = fileName.find(marker);
    if (at == std::string_view::npos)
        return 0;
    const std::string_view digits = fileName.substr(at + marker.size());
    uint32_t version = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (error != std::errc() || std::string_view(stop, digits.data() + digits.size() - stop) != ".cat")
        return 0;
    return version;
}

}  // namespace

CatalogList* CatalogList::Get() { return s_list.load(std::memory_order_acquire); }

CatalogList* CatalogList::Create() {
    if (!s_owned) {
        s_owned = std::make_unique<CatalogList>();
        s_list.store(s_owned.get(), std::memory_order_release);
    }
    return s_owned.get();
}

void CatalogList::Destroy() {
    s_list.store(nullptr, std::memory_order_release);
    s_owned.reset();
}

bool CatalogList::AddNewCatalog(std::string_view base, bool inPersonalFolder, std::string_view prefix,
                                bool personalEntries, int32_t extensionIndex) {
    if (HasEntries()) {
        Debug::Error("[CatalogList::AddNewCatalog] Trying to add new catalog after catalog import");
        return false;
    }
    // Probed as the exact plain names: a language variant of an index ("01-l044.cat") must not
    // stand in for the "01.cat" that is recorded and later read.
    const auto probe = [inPersonalFolder](std::string_view name, ZynLib::FileInfo& info) {
        return ZynLib::FileIO::ProbeFile(info, name, inPersonalFolder, false, false) && info.found;
    };
    const std::string baseName(base);
    ZynLib::FileInfo index;
    ZynLib::FileInfo data;
    if (!probe(baseName + ".cat", index) || !probe(baseName + ".dat", data))
        return false;

    PendingCatalog& catalog = catalogs_.emplace_back();
    catalog.indexPath = baseName + ".cat";
    catalog.dataPath = baseName + ".dat";
    catalog.inPersonalFolder = inPersonalFolder;
    catalog.personalEntries = personalEntries;
    catalog.extensionIndex = extensionIndex;
    catalog.prefix = prefix;
    catalog.dataTime = data.time;
    catalog.dataSize = data.size;

    ZynLib::FileInfo sigIndex;
    ZynLib::FileInfo sigData;
    const bool hasSigIndex = probe(baseName + "_sig.cat", sigIndex);
    if (hasSigIndex && probe(baseName + "_sig.dat", sigData)) {
        PendingCatalog& signatures = catalogs_.emplace_back(catalog);
        signatures.indexPath = baseName + "_sig.cat";
        signatures.dataPath = baseName + "_sig.dat";
        signatures.dataTime = sigData.time;
        signatures.dataSize = sigData.size;
    } else if (extensionIndex == 0) {
        const char* kind = inPersonalFolder ? "personal catalog" : "catalog";
        if (!hasSigIndex)
            Debug::Error("CatalogList::AddNewCatalog() - Loading %s %s.cat without a corresponding signature catalog "
                         "(missing %s_sig.cat)",
                         kind, baseName.c_str(), baseName.c_str());
        else
            Debug::Error("CatalogList::AddNewCatalog() - Loading %s %s.cat without a corresponding signature catalog "
                         "(missing %s_sig.dat)",
                         kind, baseName.c_str(), baseName.c_str());
    }
    return true;
}

void CatalogList::AddNewCatalogs(std::string_view folder, bool inPersonalFolder, std::string_view namePrefix,
                                 std::string_view entryPrefix, bool personalEntries, int32_t extensionIndex,
                                 uint32_t maxDiffVersion) {
    if (HasEntries()) {
        Debug::Error("[CatalogList::AddNewCatalogs] Trying to add new catalogs after catalog import");
        return;
    }
    std::string folderPart(folder);
    if (!folderPart.empty() && folderPart.back() != '/' && folderPart.back() != '\\')
        folderPart += '\\';
    const std::string start = folderPart + std::string(namePrefix);

    std::vector<std::string> listed;
    std::vector<std::pair<uint32_t, std::string>> diffs;
    for (size_t number = 1;; ++number) {
        char digits[24];
        const int length = std::snprintf(digits, sizeof(digits), "%02zu", number);
        const std::string numbered(digits, static_cast<size_t>(length));
        if (!AddNewCatalog(start + numbered, inPersonalFolder, entryPrefix, personalEntries, extensionIndex))
            return;
        if (maxDiffVersion < 100)
            continue;

        const std::string marker = numbered + "_diff_v";
        const std::string pattern = std::string(namePrefix) + marker + "*.cat";
        ZynLib::FileSystem::ListDirectory(listed, folder, pattern, false, false, inPersonalFolder, false, true, false);
        diffs.clear();
        for (const std::string& name : listed) {
            const uint32_t version = DiffVersion(name, marker);
            if (version >= 100 && version <= maxDiffVersion)
                diffs.emplace_back(version, name.substr(0, name.size() - 4));
        }
        // The disk lists in no useful order; a later version must override an earlier one.
        std::sort(diffs.begin(), diffs.end());
        // A diff that cannot be added is logged by AddNewCatalog; the others still apply.
        for (const auto& [version, name] : diffs)
            (void)AddNewCatalog(folderPart + name, inPersonalFolder, entryPrefix, personalEntries, extensionIndex);
    }
}

void CatalogList::ImportCatalogs() {
    if (HasEntries()) {
        Debug::Error("[CatalogList::ImportCatalogs] Trying to import catalogs more than once");
        return;
    }
    for (const PendingCatalog& catalog : catalogs_) {
        // The index is always a loose file and is never checked against a signature.
        ZynLib::FileIO::RequestInfo request = ZynLib::FileIO::RequestInfo::FromName(catalog.indexPath);
        request.flags |= ZynLib::FileIO::NoCatalog;
        request.SetPersonal(catalog.inPersonalFolder);
        ZynLib::FileIO::RequestPtr handle;
        ZynLib::FileIO::LoadFile(handle, request);
        ZynLib::FileIO::ResultData result;
        const uint32_t code = ZynLib::FileIO::WaitForResult(handle, &result);
        handle.Release();
        if (code > ZynLib::FileIO::ResultSignatureFailed) {
            Debug::Error("[CatalogList::ImportCatalogs] Could not load catalog index file %s!",
                         catalog.indexPath.c_str());
            ZynLib::FreeRequestData(result);
            continue;
        }
        ImportIndex(catalog, std::string_view(static_cast<const char*>(result.data), result.data ? result.size : 0));
        ZynLib::FreeRequestData(result);
    }
}

void CatalogList::ImportIndex(const PendingCatalog& catalog, std::string_view text) {
    CatalogTree& tree = catalog.personalEntries ? personalEntries_ : gameEntries_;
    CatalogIndex& index = catalog.personalEntries ? personalIndex_ : gameIndex_;
    const char* indexPath = catalog.indexPath.c_str();
    uint64_t offset = 0;
    size_t faults = 0;
    size_t lineNumber = 1;
    std::string key;   // reused, so that only the copy into the tree allocates
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        const size_t thisLine = lineNumber;
        // A CR LF pair is one line break, so messages name the line an editor shows.
        if (end < text.size()) {
            ++lineNumber;
            if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
                ++end;
        }
        at = end + 1;
        if (line.empty())
            continue;

        IndexLine fields;
        int32_t size = 0;
        if (!SplitIndexLine(line, fields) || !ParseSize(fields.size, size) || size < -1) {
            if (faults++ < kReportedFaultsPerIndex)
                Debug::Error("[CatalogList::ImportCatalogs] Malformed line %zu in catalog index file %s, skipped",
                             thisLine, indexPath);
            continue;
        }
        if (size == -1)
            continue;
        // From here on the line is well-formed and its bytes are in the data file, so the
        // offsets of the lines after it count them even when this entry is refused.
        const uint64_t entryOffset = offset;
        offset += static_cast<uint64_t>(size);
        // A tool that extracts or lists the catalogs must never be led outside the folder.
        if (ZynLib::LeavesFolder(fields.path)) {
            if (faults++ < kReportedFaultsPerIndex)
                Debug::Error("[CatalogList::ImportCatalogs] Entry '%.*s' in line %zu of catalog index file %s "
                             "leaves the game folder, skipped",
                             static_cast<int>(fields.path.size()), fields.path.data(), thisLine, indexPath);
            continue;
        }

        key.clear();
        AppendWithBackslashes(key, catalog.prefix);
        AppendWithBackslashes(key, fields.path);
        ZynLib::ToLower(key);
        if (size == 0) {
            // Out of the index first: its key is the tree's.
            index.erase(key);
            tree.erase(key);
            continue;
        }
        if (offset > catalog.dataSize) {
            if (faults++ < kReportedFaultsPerIndex)
                Debug::Error("[CatalogList::ImportCatalogs] Entry '%s' in line %zu of catalog index file %s runs "
                             "past the end of %s (offset %llu, size %d, data file size %llu), skipped",
                             key.c_str(), thisLine, indexPath, catalog.dataPath.c_str(),
                             static_cast<unsigned long long>(entryOffset), size,
                             static_cast<unsigned long long>(catalog.dataSize));
            continue;
        }
        const auto [place, inserted] = tree.try_emplace(key);
        CatalogEntry& entry = place->second;
        if (inserted)
            index.emplace(std::string_view(place->first), &entry);
        entry.offset = entryOffset;
        entry.catalog = &catalog;
        entry.size = size;
    }
    if (faults > kReportedFaultsPerIndex)
        Debug::Error("[CatalogList::ImportCatalogs] %zu more faulty lines in catalog index file %s skipped",
                     faults - kReportedFaultsPerIndex, indexPath);
}

const CatalogEntry* CatalogList::Find(std::string_view name, bool personal) const {
    if (GetEntries(personal).empty())
        return nullptr;
    const ZynLib::CanonicalPathName key(name, false);
    return FindCanonical(key.View(), personal);
}

const CatalogEntry* CatalogList::FindCanonical(std::string_view key, bool personal) const {
    const CatalogIndex& index = personal ? personalIndex_ : gameIndex_;
    const auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}
