// data/savelist.cpp
#include "data/savelist.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "startup/saveformat/requiredextensions.h"
#include "tables/savexmltable.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/text/stringutil.h"

namespace U {

namespace {

// The folder as the file layer takes it and as the log lines name files.
constexpr const char* kFolder = "save/";
constexpr const char* kTempKey = "temp_save";
// The most text a header read hands the parser: a small compressed file may inflate
// beyond the read limit, though never beyond this.
constexpr uint64_t kMaxText = uint64_t(1) << 30;
constexpr int kReadOptions = XML_PARSE_PEDANTIC | XML_PARSE_NOBLANKS | XML_PARSE_NONET;

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && ZynLib::EqualsNoCase(text.substr(text.size() - end.size()), end);
}

// The first error of the parser, kept for the entry rather than logged as it comes: a
// header cut by the read limit is read again, and its error then means nothing.
struct ParseErrors {
    std::string first;

    static void Collect(void* self, xmlErrorPtr error) {
        auto* errors = static_cast<ParseErrors*>(self);
        if (!error || error->level <= XML_ERR_WARNING || !errors->first.empty())
            return;
        errors->first = error->message ? error->message : "unknown error";
        while (!errors->first.empty() && (errors->first.back() == '\n' || errors->first.back() == '\r'))
            errors->first.pop_back();
        errors->first += " (line " + std::to_string(error->line) + ")";
    }
};

// What reading a header up to a limit gave.
enum class HeaderResult {
    Read,        // `info` holds the whole element
    NotFound,
    Unreadable,  // the file exists but cannot be read
    NotSaveGame,
    NoInfo,
    Cut,         // the limit ended the read inside the header
    Broken,      // not well-formed XML before the end of "info"
};

struct Header {
    HeaderResult result = HeaderResult::Broken;
    ZynLib::XMLNode::Ptr info;
    std::string error;   // the parser's first error of a broken file
};

// Reads the file `path` (below the personal folder, exactly as listed) up to `limit` bytes
// of text: the root, the children before "info" passed over, "info" whole, nothing after.
Header ReadHeader(const std::string& path, uint64_t limit) {
    Header header;
    const ZynLib::FileInfo file(path, true, false);
    if (!file.found) {
        header.result = HeaderResult::NotFound;
        return header;
    }
    // A read that stops short of the end may stop inside the header.
    const bool limited = file.size > limit;
    ZynLib::FileIO::RequestInfo request = ZynLib::FileIO::RequestInfo::FromName(path);
    request.SetPersonal(true);
    request.flags |= ZynLib::FileIO::NoCatalog;
    // The listing ignores case, so the extension may be ".GZ". A prefix of compressed data
    // inflates to at most as many bytes as were read: the limit holds for the text too.
    if (EndsWithNoCase(path, ".gz"))
        request.flags |= limited ? ZynLib::FileIO::Gzip | ZynLib::FileIO::PartialGzip : uint32_t(ZynLib::FileIO::Gzip);
    request.size = limited ? limit : 0;
    ZynLib::FileIO::RequestPtr handle;
    ZynLib::FileIO::LoadFile(handle, request);
    ZynLib::FileIO::ResultData data;
    const uint32_t result = ZynLib::FileIO::WaitForResult(handle, &data);
    if (result != ZynLib::FileIO::ResultSuccess && result != ZynLib::FileIO::ResultSignatureFailed) {
        ZynLib::FreeRequestData(data);
        header.result = result == ZynLib::FileIO::ResultNotFound         ? HeaderResult::NotFound
                        : result == ZynLib::FileIO::ResultDecompressFailed ? HeaderResult::Broken
                                                                           : HeaderResult::Unreadable;
        return header;
    }

    ParseErrors errors;
    xmlTextReaderPtr reader =
        xmlReaderForMemory(static_cast<const char*>(data.data), int(std::min<uint64_t>(data.size, kMaxText)),
                           path.c_str(), nullptr, kReadOptions);
    if (reader)
        xmlTextReaderSetStructuredErrorHandler(reader, &ParseErrors::Collect, &errors);
    {
        SaveXMLFormat::XMLReadHandler handler(reader, path, false);
        const auto fail = [&] {
            header.result = limited ? HeaderResult::Cut : HeaderResult::Broken;
            header.error = errors.first;
        };
        ZynLib::XMLNode::Ptr root;
        if (!reader || !handler.ReadQueuedNode(root, nullptr, nullptr, 0)) {
            fail();
        } else if (!root) {
            header.result = limited ? HeaderResult::Cut : HeaderResult::NotSaveGame;
        } else if (root->key != SaveKey::Savegame) {
            header.result = HeaderResult::NotSaveGame;
        } else {
            for (;;) {
                ZynLib::XMLNode::Ptr child;
                if (!handler.ReadQueuedNode(child, nullptr, nullptr, root->depth + 1)) {
                    fail();
                    break;
                }
                if (!child) {
                    header.result = HeaderResult::NoInfo;
                    break;
                }
                if (child->key == SaveKey::Info) {
                    handler.ReadTree(*child);
                    if (child->HasFailed()) {
                        fail();
                    } else {
                        header.result = HeaderResult::Read;
                        header.info = std::move(child);
                    }
                    break;
                }
                if (!handler.SkipElement(*child)) {
                    fail();
                    break;
                }
            }
        }
    }
    ZynLib::FreeRequestData(data);
    return header;
}

}  // namespace

SaveList::~SaveList() { Stop(); }

std::string SaveList::KeyOf(std::string_view fileName) {
    if (fileName.size() >= 4) {
        for (size_t at = fileName.size() - 4;; --at) {
            if (EndsWithNoCase(fileName.substr(0, at + 4), ".xml"))
                return std::string(fileName.substr(0, at));
            if (at == 0)
                break;
        }
    }
    return std::string(fileName);
}

void SaveList::TriggerUpdate() {
    ZynLib::MutexLock lock(lock_);
    if (processing_.load() != 0 || active_.load() != 0) {
        Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                     "SaveList::TriggerUpdate() - We are already processing the savegame directory. Call will be "
                     "skipped.");
        return;
    }
    processing_.exchange(1);
    stopRequested_.exchange(0);
    active_.exchange(1);
    entries_.clear();
    changed_ = true;
    QueueStep(&SaveList::ScanDirectory);
}

bool SaveList::IsLoadingComplete() const { return processing_.load() == 0 && stopRequested_.load() == 0; }

void SaveList::QueueStep(void (*step)(void*, void*)) {
    ZynLib::JobThreadManager* pool = ZynLib::JobThreadManager::Get();
    SaveList* self = this;
    if (!pool || pool->QueueJobWith(step, self, 0) == ZynLib::InvalidJobId) {
        Debug::Error("SaveList::TriggerUpdate(): No job worker pool to read the savegame directory");
        pending_.clear();
        EndChain();
    }
}

void SaveList::EndChain() {
    ZynLib::MutexLock lock(lock_);
    active_.fetch_sub(1);
    if (stopRequested_.load() == 0)
        processing_.exchange(0);
    chainEnded_.Broadcast();
}

void SaveList::ScanDirectory(void* data, void*) {
    SaveList& list = **static_cast<SaveList**>(data);
    std::vector<std::string> names;
    ZynLib::FileSystem::ListDirectory(names, "save", "*.xml", false, false, true, false, true, false);
    ZynLib::FileSystem::ListDirectory(names, "save", "*.xml.gz", false, false, true, false, false, false);
    // One file per key, the preferred extension when a key has both: the list reads the
    // file it listed, so the choice is made here.
    const bool compressed = list.compressedSaves_.load(std::memory_order_relaxed);
    std::map<std::string, std::string> byKey;
    for (std::string& name : names) {
        const std::string key = KeyOf(name);
        auto [at, added] = byKey.try_emplace(key, name);
        if (!added && EndsWithNoCase(name, ".gz") == compressed)
            at->second = std::move(name);
    }
    list.pending_.clear();
    // Taken from the end: the keys come in byte order.
    for (auto it = byKey.rbegin(); it != byKey.rend(); ++it)
        list.pending_.push_back(std::move(it->second));
    if (list.pending_.empty())
        list.EndChain();
    else
        list.QueueStep(&SaveList::ProcessNextSavegame);
}

void SaveList::ProcessNextSavegame(void* data, void*) {
    SaveList& list = **static_cast<SaveList**>(data);
    if (list.stopRequested_.load() != 0) {
        list.pending_.clear();
        list.EndChain();
        return;
    }
    const std::string file = std::move(list.pending_.back());
    list.pending_.pop_back();
    const std::string key = KeyOf(file);
    if (!list.IsListed(key)) {
        if (key == kTempKey)
            Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                         "SaveList::ProcessNextSavegame(): Skipping temp savegame file '%s%s'", kFolder,
                         key.c_str());
        else
            list.ReadSavegame(key, file);
    }
    if (list.pending_.empty())
        list.EndChain();
    else
        list.QueueStep(&SaveList::ProcessNextSavegame);
}

void SaveList::ReadSavegame(const std::string& key, const std::string& file) {
    const std::string named = std::string(kFolder) + key;
    const std::string path = std::string(kFolder) + file;
    // Most headers fit the first read; only a long one is read again, up to its limit.
    Header header = ReadHeader(path, kHeaderReadLimit);
    if (header.result == HeaderResult::Cut)
        header = ReadHeader(path, kInfoReadLimit);
    // The files that cannot be read: the log line (naming folder and key) and the entry's message.
    static constexpr struct {
        HeaderResult result;
        const char* line;
        const char* message;
    } kRefusals[] = {
        {HeaderResult::NotFound, "SaveList::ProcessNextSavegame(): File '%s' not found.", "File not found."},
        {HeaderResult::Unreadable, "SaveList::ProcessNextSavegame(): Unable to open file '%s'.",
         "Unable to open file."},
        {HeaderResult::NotSaveGame, "SaveList::ProcessNextSavegame(): File '%s' is not a savegame.",
         "File is not a savegame."},
        {HeaderResult::NoInfo, "SaveList::ProcessNextSavegame(): File '%s' has no savegame info.",
         "File has no savegame info."},
        {HeaderResult::Cut, "SaveList::ProcessNextSavegame(): File '%s' savegame info is larger than 1 MiB.",
         "File savegame info is too large."},
    };
    static_assert(kInfoReadLimit == uint64_t(1) << 20, "the line names the limit");
    for (const auto& refusal : kRefusals) {
        if (header.result == refusal.result) {
            Debug::Error(refusal.line, named.c_str());
            return AddError(key, refusal.message);
        }
    }
    if (header.result == HeaderResult::Broken) {
        const std::string message = "Error loading from XML file '" + path + "'.";
        Debug::Error("SaveList::ProcessNextSavegame(): %s %s", message.c_str(), header.error.c_str());
        return AddError(key, message);
    }

    const ZynLib::XMLNode& info = *header.info;
    const ZynLib::XMLChildRange games = info.FindChildren(SaveKey::Game);
    if (games.AtEnd()) {
        Debug::Error("SaveList::ProcessNextSavegame(): File '%s' savegame info contains no game id.", named.c_str());
        return AddError(key, "File savegame info contains no game id.");
    }
    const char* gameId = games.Current().FindAttributeValue(SaveKey::Id, "");
    if (std::string_view(gameId) != SavegameFile::ProductId) {
        Debug::Error("SaveList::ProcessNextSavegame(): File '%s' is for game with id '%s'.", named.c_str(), gameId);
        return AddError(key, std::string("File is for game with id '") + gameId + "'");
    }
    SavegameInfo entry;
    entry.fileName = key;
    std::string field;
    if (!entry.ReadFromXML(info, &field)) {
        Debug::Error("SaveList::ProcessNextSavegame(): File '%s' savegame info has an out-of-range %s.",
                     named.c_str(), field.c_str());
        return AddError(key, "File savegame info has an out-of-range " + field + ".");
    }
    if (const ExtensionDB* extensions = ExtensionDB::Get()) {
        for (std::optional<SavegamePatchList>* list : {&entry.patches, &entry.patchHistory})
            if (*list)
                for (SavegamePatch& patch : **list)
                    (void)ResolveSavegamePatch(*extensions, patch);
    }
    Add(key, std::move(entry));
}

bool SaveList::IsListed(const std::string& key) {
    ZynLib::MutexLock lock(lock_);
    return entries_.count(key) != 0;
}

void SaveList::Add(const std::string& key, SavegameInfo info) {
    ZynLib::MutexLock lock(lock_);
    entries_.insert_or_assign(key, std::move(info));
    changed_ = true;
}

void SaveList::AddError(const std::string& key, std::string message) {
    SavegameInfo entry;
    entry.fileName = key;
    entry.displayName = std::move(message);
    entry.error = true;
    Add(key, std::move(entry));
}

const SaveList::Entries& SaveList::GetEntries() {
    ZynLib::MutexLock lock(lock_);
    if (changed_) {
        readersCopy_ = entries_;
        changed_ = false;
    }
    return readersCopy_;
}

const SavegameInfo* SaveList::FindSavegame(std::string_view key) {
    const Entries& entries = GetEntries();
    const auto found = entries.find(std::string(key));
    if (found != entries.end())
        return &found->second;
    // Saved by another program since the last refresh: the next one finds it.
    if (IsLoadingComplete() && active_.load() == 0)
        TriggerUpdate();
    return nullptr;
}

const SavegameInfo* SaveList::GetLatestSavegame() {
    const SavegameInfo* latest = nullptr;
    for (const auto& [key, info] : GetEntries())
        if (!info.error && (!latest || info.date > latest->date))
            latest = &info;
    return latest;
}

void SaveList::StoreSavedGame(const std::string& key, const SavegameInfo& info) {
    SavegameInfo entry = info;
    entry.fileName = key;
    Add(key, std::move(entry));
}

void SaveList::Stop() {
    ZynLib::MutexLock lock(lock_);
    stopRequested_.exchange(1);
    processing_.exchange(0);
    // A pool that has shut down runs no step any more: nothing would end the chain.
    const ZynLib::JobThreadManager* pool = ZynLib::JobThreadManager::Get();
    while (active_.load() != 0) {
        if (!pool || !pool->IsActive()) {
            active_.store(0);
            break;
        }
        chainEnded_.Wait(lock_);
    }
}

}  // namespace U
