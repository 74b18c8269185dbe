// data/savelist.h
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "startup/saveformat/savegamedocument.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/singleton.h"

namespace U {

// The savegames in the personal folder's "save" folder with the facts the start menu and
// the load dialog show of each. A refresh lists the folder on the job-worker pool and reads
// only the "info" header of each file, one file per job, so that the game thread never
// reads a savegame for the list and never waits for one. Lives for the whole run.
class SaveList : public ZynLib::Singleton<SaveList> {
public:
    // Key (the file name without ".xml" or ".xml.gz") to its info, in byte order.
    using Entries = std::map<std::string, SavegameInfo>;

    // The most of a file read for its header at first, and the most read for an "info"
    // element that does not fit that.
    static constexpr uint64_t kHeaderReadLimit = 4096;
    static constexpr uint64_t kInfoReadLimit = uint64_t(1) << 20;

    SaveList() = default;
    // Ends a running refresh first.
    ~SaveList();

    // Which file a key is read from when both its ".xml" and ".xml.gz" are there: the
    // compressed one when compressed saves are on (the default).
    void SetCompressedSaves(bool compressed) { compressedSaves_.store(compressed, std::memory_order_relaxed); }

    // Starts a refresh on the job-worker pool unless one runs (logged then). The entries
    // are emptied and fill one by one as the files are read.
    void TriggerUpdate();
    // True when no refresh runs and none is being stopped.
    bool IsLoadingComplete() const;

    // The readers' copy of the entries, rebuilt when they changed since the last call.
    // Game thread only; valid until the next call.
    const Entries& GetEntries();
    // The entry of the key (an error entry counts), or null. A key that is not listed starts
    // a refresh (when none runs) and answers null without waiting: the caller asks again once
    // the list is complete. A load goes by the entry's own file name, never the caller's text.
    const SavegameInfo* FindSavegame(std::string_view key);
    // The entry with the greatest date among those without error, the first in key order on
    // a tie; null when there is none. Reads what is listed now: while a refresh runs, the
    // files it has not reached yet are not among them.
    const SavegameInfo* GetLatestSavegame();
    // After a save: the entry of the key becomes a copy of `info`.
    void StoreSavedGame(const std::string& key, const SavegameInfo& info);
    // Ends a running refresh and returns once its chain has ended. Not for the game thread
    // while the pool is busy with long jobs: it blocks until the running job has finished.
    void Stop();

    // The key of a listed file name: the name cut at its last ".xml" (of any case); a name
    // without one stays whole.
    static std::string KeyOf(std::string_view fileName);

    // The two job steps of a refresh; `data` holds the list.
    static void ScanDirectory(void* data, void* scratch);
    static void ProcessNextSavegame(void* data, void* scratch);

private:
    // Queues the next step, or ends the chain when the pool refuses it.
    void QueueStep(void (*step)(void*, void*));
    void EndChain();
    bool IsListed(const std::string& key);
    void Add(const std::string& key, SavegameInfo info);
    // The entry of a file that cannot be read: its key, the message and the error flag.
    void AddError(const std::string& key, std::string message);
    // Reads the listed file `file` and adds its entry.
    void ReadSavegame(const std::string& key, const std::string& file);

    ZynLib::Mutex lock_;                  // the entries, the changed flag, the readers' copy
    ZynLib::ConditionVariable chainEnded_;
    Entries entries_;
    Entries readersCopy_;
    bool changed_ = true;
    std::vector<std::string> pending_;    // listed file names to read, taken from the end; the chain's own
    std::atomic<int32_t> active_{0};      // running refresh chains, 0 or 1
    std::atomic<int32_t> stopRequested_{0};
    std::atomic<int32_t> processing_{0};
    std::atomic<bool> compressedSaves_{true};
};

}  // namespace U
