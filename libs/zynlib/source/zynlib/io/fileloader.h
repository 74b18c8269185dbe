// zynlib/io/fileloader.h
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include "zynlib/io/fileio.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/semaphore.h"
#include "zynlib/core/thread.h"
#include "zynlib/core/workerthread.h"

namespace ZynLib {

// Receives the outcome of a read on the loader thread (on the submitting thread for a name
// that names no file, which completes at once).
class FileIO::LoadCallback {
public:
    // `data` (null for no data) ends with an extra zero byte and belongs to the callback
    // from now on: free it with SMem::Free. The owner's handle then reports no data.
    virtual void OnFileLoaded(uint32_t result, void* data, uint64_t size) = 0;
    // Called right after OnFileLoaded when the request carries ReleaseCallback.
    virtual void Release() = 0;

protected:
    ~LoadCallback() = default;
};

// Receives the outcome of a save on the loader thread (on the submitting thread when the
// copy of the data cannot be allocated).
class FileIO::SaveCallback {
public:
    virtual void OnFileSaved(uint32_t result, uint64_t size) = 0;
    // Called right after OnFileSaved when the request carries ReleaseCallback.
    virtual void Release() = 0;

protected:
    ~SaveCallback() = default;
};

// What a caller asks of the loader. The setters return the description for chaining.
struct FileIO::RequestInfo {
    std::string name;              // relative, unless Resolved is set
    uint32_t flags = 0;            // the request flags of FileIO
    uint64_t offset = 0;           // reads: where reading starts
    const void* source = nullptr;  // saves: the data, copied at submission
    uint64_t size = 0;             // reads: bytes wanted, 0 for the rest; saves: the data length
    LoadCallback* loadCallback = nullptr;
    SaveCallback* saveCallback = nullptr;

    // Gzip for names ending in ".gz" or ".pck".
    static RequestInfo FromName(std::string_view name);
    // FromName of the name found, Personal from the info, Verify when signature checking is on.
    static RequestInfo FromFileInfo(const FileInfo& info);
    // A save below the personal folder; `data` must stay valid until SaveFile returns.
    static RequestInfo ForSave(std::string_view name, const void* data, uint64_t size);

    RequestInfo& SetPersonal(bool on);
    RequestInfo& SetNoWake(bool on);
    RequestInfo& SetCallback(LoadCallback* callback, bool releaseAfterCall);
    RequestInfo& SetCallback(SaveCallback* callback, bool releaseAfterCall);
    // 0 no check; 1 check; 2 check, failure tolerated; 3 check when the file layer's
    // signature checking is on; 4 as 3, failure tolerated.
    RequestInfo& SetSignatureMode(uint32_t mode);
};

// The data of a finished read as the owner receives it from PollResult or WaitForResult.
// The buffer (allocated by the engine allocator, one zero byte after its end) belongs to
// the pair: take it, then free whatever is left with FreeRequestData.
struct FileIO::ResultData {
    void* data = nullptr;
    uint64_t size = 0;

    // Moves both out to the caller and leaves the pair empty.
    ResultData Take() {
        ResultData taken = *this;
        data = nullptr;
        size = 0;
        return taken;
    }
};

// Frees the pair's data buffer when one is still there and empties the pair.
void FreeRequestData(FileIO::ResultData& data);

// A counted handle of a request. Copies add a reference; the last one going releases the
// request, which the loader frees once it has completed.
class FileIO::RequestPtr {
public:
    RequestPtr() = default;
    RequestPtr(const RequestPtr& other) { Assign(other); }
    RequestPtr& operator=(const RequestPtr& other) {
        Assign(other);
        return *this;
    }
    RequestPtr(RequestPtr&& other) noexcept : request_(other.request_) { other.request_ = nullptr; }
    RequestPtr& operator=(RequestPtr&& other) noexcept;
    ~RequestPtr() { Release(); }

    // Drops this handle's reference; the handle becomes empty.
    void Release();
    // Asks the loader to drop the request (result ResultCancelled unless already done) and
    // empties the handle. A second cancel of the same request acts as Release.
    void Cancel();
    // Takes the other handle's request, adding a reference; nothing when both hold the same.
    void Assign(const RequestPtr& other);

    // The delivered data while it has not been handed over to a ResultData; null and 0
    // for an empty handle or a request still running. Valid only while the handle is held.
    void* GetData() const;
    uint64_t GetSize() const;

    bool IsEmpty() const { return request_ == nullptr; }
    Request* Get() const { return request_; }

private:
    friend class FileIO;
    friend class Loader;
    Request* request_ = nullptr;
};

// One read or write. Allocated from the engine allocator; freed by the loader once its
// owner has released it and it has completed.
struct FileIO::Request {
    Request();
    ~Request();
    static Request* Create();
    static void Destroy(Request* request);

    Semaphore done{0, 1};                  // posted once when the result is published
    std::atomic<uint32_t> releaseWord{0};  // Released / Cancelled bits from the owner's side
    std::atomic<uint32_t> result{ResultPending};
    std::atomic<void*> resultData{nullptr};  // exchanged out once by the owner
    std::atomic<uint64_t> resultSize{0};
    std::string name;  // the full path after submission
    LoadCallback* loadCallback = nullptr;
    SaveCallback* saveCallback = nullptr;
    std::atomic<uint8_t> cancelRequested{0};
    std::atomic<uint32_t> refCount{1};
    FILE* file = nullptr;
    // Owner threads read the state bits while the loader sets them.
    std::atomic<uint32_t> flags{0};
    void* dataBuffer = nullptr;
    uint64_t dataSize = 0;
    uint64_t fileOffset = 0;
    void* ioBuffer = nullptr;  // 4096-aligned, whole pages; a read's data starts at its front
    uint64_t ioBufferSize = 0;
    uint64_t alignedOffset = 0;
    uint64_t transferCount = 0;
    void* signatureData = nullptr;
    uint64_t signatureSize = 0;
    Request* mainRequest = nullptr;  // set only on a signature request
    const CatalogEntry* catalogEntry = nullptr;
    std::string tempPath;  // saves: the file written before it is renamed into place

    uint32_t Flags() const { return flags.load(std::memory_order_acquire); }
    bool Has(uint32_t bits) const { return (Flags() & bits) != 0; }
    void SetFlags(uint32_t bits) { flags.fetch_or(bits, std::memory_order_acq_rel); }
    void ClearFlags(uint32_t bits) { flags.fetch_and(~bits, std::memory_order_acq_rel); }
    // Takes the owner's release word into the flags.
    void MergeReleaseWord() { SetFlags(releaseWord.load(std::memory_order_acquire)); }
};

// The thread that performs every file request of the process, loads and saves alike.
class FileIO::Loader : public Runnable {
public:
    // Role 1 names the thread "Async File Loader", role 0 "Async File Saver".
    Loader(FileIO& fileIO, uint8_t role);
    ~Loader() override;

    void Start();
    // Sets the stop word, wakes the thread and waits for it. What was submitted before is
    // still performed; requests whose owners have released them are freed.
    void Stop();

    // Resolves the name (catalog entry, full path) and queues the request. A plain read
    // (no callback, no signature) is queued without waking the loader: its owner waits for
    // it at once and serves it on its own thread (ServeWaitedRead), or wakes the loader when
    // it polls or cannot serve it (WakeFor).
    void Submit(Request* request);
    // Performs a read whose owner is about to wait for it on the owner's own thread, which
    // spares the hop to the loader thread and back: only when the loader has not taken it
    // yet, it has no callback and no signature to wait for, and no save is pending that it
    // might have to follow. True when the read was performed here.
    bool ServeWaitedRead(Request* request);
    // Wakes the loader for a request queued without waking it; nothing for any other.
    void WakeFor(Request* request);

    int32_t Run() override;

private:
    friend class FileIO;
    void TakeIncoming();
    void IOPass();
    void ReleasePass();
    void Read(Request* request);
    void WriteRequest(Request* request);
    void HandleIOError(Request* request, int error);
    // A read that got fewer bytes than its file or catalog entry holds: logged, result 7.
    void ReportShortRead(Request* request, uint64_t delivered);
    // Closes and removes a save's temporary file, leaving the old file as it was.
    void DiscardSave(Request* request);
    void CompleteRequest(Request* request, uint32_t code);
    void RemoveFromIOQueue(Request* request);

    // The finishing step of a performed request: truncation and rename of a save;
    // signature check, inflation and the zero-terminated copy of a read (zynlib/gzipfile.cpp).
    void HandleIOSuccess(Request* request);
    void StartSignatureRequest(Request* request);
    void FinishSave(Request* request);

    FileIO& fileIO_;
    Semaphore wake_{0, 0xFFFFFFFFu};
    WorkerThread worker_{wake_};
    Mutex queueLock_;
    std::deque<Request*> incoming_;  // guarded by queueLock_
    // Saves submitted and not yet completed: raised under queueLock_ by Submit, lowered once
    // the save is done, so that a read served on its owner's thread never overtakes one.
    std::atomic<uint32_t> pendingSaves_{0};
    std::deque<Request*> owned_;     // loader thread only
    std::deque<Request*> ioQueue_;   // loader thread only
    uint8_t role_;
};

}  // namespace ZynLib
